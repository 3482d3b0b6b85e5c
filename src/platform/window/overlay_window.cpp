#include "platform/window/overlay_window.h"

#include "platform/input/x11_errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <memory>
#include <string>

namespace {

using DisplayHandle = std::unique_ptr<Display, int (*)(Display*)>;

DisplayHandle openDisplay() {
    return DisplayHandle(XOpenDisplay(nullptr), XCloseDisplay);
}

} // namespace

bool markOverlayWindow(unsigned long window) {
    const DisplayHandle display = openDisplay();
    if (!display)
        return false;
    // In the order of preference: a window manager takes the first type it knows.
    const char* const names[] = {"_KDE_NET_WM_WINDOW_TYPE_ON_SCREEN_DISPLAY",
                                 "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_UTILITY"};
    Atom types[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
        types[i] = XInternAtom(display.get(), names[i], False);
    XChangeProperty(display.get(), window, XInternAtom(display.get(), "_NET_WM_WINDOW_TYPE", False),
                    XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(types),
                    static_cast<int>(std::size(types)));
    // The server has the type before the program's own connection maps the window.
    XSync(display.get(), False);
    return true;
}

bool setClickThrough(unsigned long window, bool through) {
    const DisplayHandle display = openDisplay();
    if (!display)
        return false;
    Display* d = display.get();
    // A window manager's holder may be gone by the time it is asked: nothing to shape.
    const XErrorsCaught caught(d, [](int) { return true; });
    for (Window w = window, root = 0, parent = 0;; w = parent) {
        if (through)
            XShapeCombineRectangles(d, w, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        else
            XShapeCombineMask(d, w, ShapeInput, 0, 0, None, ShapeSet); // the whole window
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count))
            break;
        XFree(children);
        if (parent == root || parent == 0)
            break;
    }
    XSync(d, False);
    return true;
}

bool compositingManagerRunning() {
    const DisplayHandle display = openDisplay();
    if (!display)
        return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display.get()));
    return XGetSelectionOwner(display.get(), XInternAtom(display.get(), name.c_str(), False)) !=
           None;
}
