// Program entry: the application object on the X11 platform, then start-up.

#include "shell/files.h"
#include "startup.h"

#include <QApplication>
#include <cfenv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

int main(int argc, char** argv) {
    std::fesetenv(FE_DFL_ENV);
    // The program runs all night with a new lyric search thread at every song and
    // libmpv's threads beside them; glibc would give many of them a malloc arena of
    // their own, each keeping megabytes of freed memory. Two arenas keep the footprint
    // flat at no measurable cost for a program this size.
    mallopt(M_ARENA_MAX, 2);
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
