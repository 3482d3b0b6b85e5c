#include "platform/window/overlay_window.h"

#include "platform/input/x11_errors.h"

#include <QSocketNotifier>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <string>

namespace {

using DisplayHandle = std::unique_ptr<Display, int (*)(Display*)>;

DisplayHandle openDisplay() {
    return DisplayHandle(XOpenDisplay(nullptr), XCloseDisplay);
}

bool overlap(const XWindowAttributes& a, const XWindowAttributes& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

} // namespace

void KeepAbove::CloseDisplay::operator()(Display* display) const {
    XCloseDisplay(display);
}

KeepAbove::KeepAbove(unsigned long window) : display_(XOpenDisplay(nullptr)), window_(window) {
    if (!display_)
        return;
    // Every change of the stacking of the top-level windows.
    XSelectInput(display_.get(), DefaultRootWindow(display_.get()), SubstructureNotifyMask);
    XFlush(display_.get());
    notifier_ =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display_.get()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

KeepAbove::~KeepAbove() = default;

void KeepAbove::readEvents() {
    Display* d = display_.get();
    bool restacked = false;
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        restacked |= event.type == ConfigureNotify || event.type == MapNotify ||
                     event.type == CirculateNotify;
    }
    if (restacked)
        raiseIfCovered();
}

void KeepAbove::raiseIfCovered() {
    Display* d = display_.get();
    // A window may go between the question and the answer: it covers nothing then.
    const XErrorsCaught caught(d, [](int) { return true; });
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return;
    const std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
    XWindowAttributes own{};
    unsigned int i = 0;
    while (i < count && children[i] != window_)
        ++i;
    if (i == count || !XGetWindowAttributes(d, window_, &own) || own.map_state != IsViewable)
        return;
    // Children come bottom first. Menus and tooltips (override-redirect, like the window
    // itself) may stand over it; a managed window may not.
    for (++i; i < count; ++i) {
        XWindowAttributes other{};
        if (XGetWindowAttributes(d, children[i], &other) && other.map_state == IsViewable &&
            !other.override_redirect && overlap(own, other)) {
            XRaiseWindow(d, window_);
            XFlush(d);
            return;
        }
    }
}

bool setClickThrough(unsigned long window, bool through) {
    const DisplayHandle display = openDisplay();
    if (!display)
        return false;
    // A window that is gone lets nothing through and takes nothing.
    const XErrorsCaught caught(display.get(), [](int) { return true; });
    if (through)
        XShapeCombineRectangles(display.get(), window, ShapeInput, 0, 0, nullptr, 0, ShapeSet,
                                Unsorted);
    else
        XShapeCombineMask(display.get(), window, ShapeInput, 0, 0, None, ShapeSet); // all of it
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
