// A small X client for the input tests, run as a process of its own: it shows a window
// at the given place, takes the input focus and prints the first button or key that
// reaches it, then exits.
//   input_probe LEFT TOP WIDTH HEIGHT [LIMIT_MS]
// Prints "ready" once the window is on screen, then "button N at X,Y" (root position)
// or "key NAME"; "timeout" when nothing came within LIMIT_MS (30 seconds by default).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <poll.h>

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: input_probe LEFT TOP WIDTH HEIGHT [LIMIT_MS]\n");
        return 2;
    }
    const int limitMs = argc == 6 ? std::atoi(argv[5]) : 30000;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "input_probe: no X display\n");
        return 1;
    }
    // Closed on every return: an open display at exit is a leak to the sanitizer runs.
    const std::unique_ptr<Display, int (*)(Display*)> owned(display, XCloseDisplay);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True; // placed exactly, with or without a window manager
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    attributes.event_mask = ButtonPressMask | KeyPressMask | StructureNotifyMask;
    Window window =
        XCreateWindow(display, DefaultRootWindow(display), std::atoi(argv[1]), std::atoi(argv[2]),
                      std::atoi(argv[3]), std::atoi(argv[4]), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify)
            break;
    }
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (int waited = 0; waited < limitMs;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ButtonPress) {
                std::printf("button %u at %d,%d\n", event.xbutton.button, event.xbutton.x_root,
                            event.xbutton.y_root);
                std::fflush(stdout);
                return 0;
            }
            if (event.type == KeyPress) {
                const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
                std::printf("key %s\n", name ? name : "?");
                std::fflush(stdout);
                return 0;
            }
        }
        poll(&connection, 1, 100);
        waited += 100;
    }
    std::printf("timeout\n");
    return 1;
}
