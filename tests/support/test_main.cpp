// The main of every test executable: a QApplication on Qt's offscreen platform (or on
// xcb, against the X server that `make test` started, for tests that need one) and a
// private runtime folder, then GoogleTest.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
#ifdef TOVRIK_TEST_NEEDS_X
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "this test needs an X server: run it through `make test`\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
#else
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QTemporaryDir runtimeDir;
    QFile::setPermissions(runtimeDir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
    // A session bus that is not there, unless the environment names one: without an
    // address, libdbus runs dbus-launch from the process that asks for the bus (Qt's
    // accessibility asks at the first label on X). That fork of a process with threads
    // can leave the child hanging before its exec under a sanitizer's runtime, and the
    // asking process waits for it for ever. The programs the tests start inherit it.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                "unix:path=" + QDir(runtimeDir.path()).filePath("no-session-bus").toUtf8());
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
