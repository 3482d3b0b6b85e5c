// Asking the window manager for the window under a point, on real desktops (run by
// under-desktop): the window of another process there becomes the active one and takes
// the keys, also from beneath a window of this process; where no other window stands,
// or no window manager takes the request, nothing changes.

#include "platform/input/x11_input.h"

#include <QProcess>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// Xlib's macros must come after Qt and GoogleTest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// xev as another program's window: its keys, as it reports them.
class Xev {
  public:
    Xev(const char* geometry) {
        // Its lines as it writes them, not when a pipe's buffer fills.
        process_.start(u"stdbuf"_qs, {u"-oL"_qs, u"xev"_qs, u"-geometry"_qs,
                                      QString::fromLatin1(geometry), u"-event"_qs, u"keyboard"_qs});
        // Without the line the window stays 0, which the tests check.
        static_cast<void>(
            QTest::qWaitFor([&] { return said().contains("Outer window is"); }, 20000));
        // "Outer window is 0x..., inner window is 0x...": the outer one is the client.
        const QByteArray outer =
            said_.mid(said_.indexOf("Outer window is") + 16).split(',').first();
        window_ = outer.trimmed().toULong(nullptr, 0);
    }
    ~Xev() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    unsigned long window() const { return window_; }
    const QByteArray& said() {
        said_ += process_.readAllStandardOutput();
        return said_;
    }

  private:
    QProcess process_;
    QByteArray said_;
    unsigned long window_ = 0;
};

class WindowActivationTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(display);
        ASSERT_TRUE(layer.connected());
    }
    // The window manager's active window; 0 when it names none, or there is none.
    unsigned long active() const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display.get(), DefaultRootWindow(display.get()),
                           XInternAtom(display.get(), "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data);
        const unsigned long window =
            data && count == 1 ? static_cast<unsigned long>(*reinterpret_cast<long*>(data)) : 0;
        if (data)
            XFree(data);
        return window;
    }
    bool managed() const { return qgetenv("UNDER_DESKTOP") != "bare"; }

    const std::unique_ptr<Display, int (*)(Display*)> display{XOpenDisplay(nullptr), XCloseDisplay};
    X11Input layer;
};

TEST_F(WindowActivationTest, TheOtherProgramsWindowUnderThePointBecomesActiveAndTakesTheKeys) {
    Xev left("300x200+0+0");
    Xev right("300x200+500+0");
    ASSERT_NE(left.window(), 0u);
    ASSERT_NE(right.window(), 0u);
    if (managed()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return active() == right.window(); }, 20000))
            << "the window shown last is active";
    }
    // A window of this process stands over the left one: it is passed over.
    QWidget own;
    own.setGeometry(0, 0, 400, 300);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own, 20000));
    // A window manager makes it active, in its own time: only then is the desktop still.
    if (managed()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return active() == own.winId(); }, 20000));
    }
    const unsigned long before = active();

    // Nothing at all stands here.
    layer.activateWindowAt(1000, 900);
    EXPECT_EQ(active(), before);

    layer.activateWindowAt(150, 150);

    if (!managed()) {
        EXPECT_EQ(active(), before) << "no window manager: nothing asked";
        return;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return active() == left.window(); }, 10000));
    layer.key(0x1B, true);
    layer.key(0x1B, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return left.said().contains("KeyPress"); }, 10000))
        << "the key went elsewhere";
    EXPECT_FALSE(right.said().contains("KeyPress"));
}

} // namespace
