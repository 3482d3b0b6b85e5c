// Program entry: the application object on the X11 platform, then start-up.

#include "startup.h"
#include "text/files.h"

#include <QApplication>
#include <cfenv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

int main(int argc, char** argv) {
    std::fesetenv(FE_DFL_ENV);
    // Large blocks always come from and go back to the system. glibc otherwise raises this
    // threshold after the first large block is freed; from then on large buffers (the
    // media library's, while songs open and play) stay in the heap once freed, and over
    // a night resident memory grows in steps of megabytes.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Docking and input simulation need global screen coordinates: X11, also through
    // XWayland under a Wayland session.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (std::string_view(std::getenv("QT_QPA_PLATFORM")) == "xcb" && !std::getenv("DISPLAY")) {
        std::fprintf(stderr, "tovrik: no X display (DISPLAY is not set); start it on a desktop, "
                             "or headless with: xvfb-run -a tovrik\n");
        return 1;
    }
    QApplication app(argc, argv);
    // The media library refuses to start under a locale whose decimal point is not ".".
    std::setlocale(LC_NUMERIC, "C");
    SetCommandLine(argc, argv);
    return runProgram();
}
