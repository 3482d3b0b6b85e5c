// Time from starting a program to the first paint of its window on the X server, and
// the processor time the program used until then.
//
//   startup_probe [-n COUNT] TITLE PROGRAM [ARGUMENT...]
//
// Watches the root window for the program's top-level windows (its _NET_WM_PID, a name
// beginning with TITLE, which may be empty) and takes a window as painted once a block
// of pixels at its centre differs from what the screen showed before the program
// started: Qt leaves a window's background to the program, so the server draws nothing
// there itself. With -n, waits until COUNT such windows have painted (1 without).
// Prints "WALL_MS CPU_MS" and ends the program. Needs an X server without a window
// manager (xvfb-run) and no other window appearing meanwhile.

#include "process_probes.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using ImagePtr = std::unique_ptr<XImage, int (*)(XImage*)>;
constexpr int kBlock = 16;

// XDestroyImage is a macro: this gives it an address.
int destroyImage(XImage* image) {
    return XDestroyImage(image);
}

ImagePtr grab(Display* display, Window window, int x, int y, int width, int height) {
    return {XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap), destroyImage};
}

bool isProgramWindow(Display* display, Window window, pid_t pid, const std::string& title) {
    const std::string owner = windowProperty(display, window, "_NET_WM_PID", XA_CARDINAL);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    return owner.size() == sizeof(long) &&
           *reinterpret_cast<const long*>(owner.data()) == static_cast<long>(pid) &&
           windowProperty(display, window, "_NET_WM_NAME", utf8).starts_with(title);
}

bool samePixels(XImage* a, int ax, int ay, XImage* b) {
    for (int y = 0; y < kBlock; ++y)
        for (int x = 0; x < kBlock; ++x)
            if (XGetPixel(a, ax + x, ay + y) != XGetPixel(b, x, y))
                return false;
    return true;
}

// A mapped window of the program and the block at its centre that shows its paint.
struct Watched {
    Window window;
    int x, y; // the block, in window coordinates
    bool painted = false;
};

Watched watch(Display* display, Window window, XImage* screen) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    Window child = 0;
    int rx = 0, ry = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rx, &ry, &child);
    const int cx = attributes.width / 2 - kBlock / 2;
    const int cy = attributes.height / 2 - kBlock / 2;
    return {window, std::max(0, std::min(cx + rx, screen->width - kBlock)) - rx,
            std::max(0, std::min(cy + ry, screen->height - kBlock)) - ry};
}

bool hasPainted(Display* display, const Watched& watched, XImage* screen) {
    Window child = 0;
    int rx = 0, ry = 0;
    XTranslateCoordinates(display, watched.window, DefaultRootWindow(display), 0, 0, &rx, &ry,
                          &child);
    ImagePtr block = grab(display, watched.window, watched.x, watched.y, kBlock, kBlock);
    return block && !samePixels(screen, rx + watched.x, ry + watched.y, block.get());
}

// Waits for `count` windows of the program to be mapped and painted. Returns the moment
// the last of them painted, or nothing within 60 seconds.
bool waitForPaint(Display* display, pid_t pid, const std::string& title, std::size_t count,
                  XImage* screen, Clock::time_point& painted) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::vector<Watched> windows;
    while (Clock::now() < deadline) {
        while (windows.size() < count && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify &&
                isProgramWindow(display, event.xmap.window, pid, title)) {
                windows.push_back(watch(display, event.xmap.window, screen));
                if (windows.size() == count)
                    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
            }
        }
        std::size_t done = 0;
        for (Watched& watched : windows) {
            if (!watched.painted && hasPainted(display, watched, screen))
                watched.painted = true;
            done += watched.painted ? 1 : 0;
        }
        if (done == count) {
            painted = Clock::now();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t count = 1;
    if (argc > 2 && std::strcmp(argv[1], "-n") == 0) {
        count = static_cast<std::size_t>(std::max(1, std::atoi(argv[2])));
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_probe [-n COUNT] TITLE PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) {
        std::fprintf(stderr, "startup_probe: no X display (run it under xvfb-run)\n");
        return 1;
    }
    Display* d = display.get();
    const Window root = DefaultRootWindow(d);
    ImagePtr screen =
        grab(d, root, 0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    const auto started = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::fprintf(stderr, "startup_probe: cannot start %s\n", argv[2]);
        return 1;
    }
    Clock::time_point painted;
    const bool seen = waitForPaint(d, pid, argv[1], count, screen.get(), painted);
    const double cpu = processCpuSeconds(pid) * 1000.0;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!seen) {
        std::fprintf(stderr, "startup_probe: no painted window of %s within 60 s\n", argv[2]);
        return 1;
    }
    std::printf("%.1f %.1f\n", std::chrono::duration<double, std::milli>(painted - started).count(),
                cpu);
    return 0;
}
