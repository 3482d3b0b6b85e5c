#include "platform/input/x11_input.h"

#include "platform/input/keys.h"
#include "platform/input/x11_errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <unistd.h>
#include <vector>

void X11Input::CloseDisplay::operator()(Display* display) const {
    XCloseDisplay(display);
}

X11Input::X11Input(const char* displayName) : display_(XOpenDisplay(displayName)) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display_ && !XTestQueryExtension(display_.get(), &eventBase, &errorBase, &major, &minor))
        display_.reset();
}

ScreenPoint X11Input::pointer() {
    if (!display_)
        return {};
    Display* display = display_.get();
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    // The pointer may be on another screen of the display: the root position is
    // still the one the server reports.
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX,
                  &windowY, &mask);
    return {rootX, rootY};
}

ScreenPoint X11Input::screenSize() {
    if (!display_)
        return {};
    Display* display = display_.get();
    int screen = DefaultScreen(display);
    return {DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

void X11Input::placePointer(int x, int y) {
    if (!display_)
        return;
    // The protocol carries 16-bit coordinates: a far-off position would wrap round to
    // somewhere on the desktop, so keep it on the desktop here, as the server would.
    const ScreenPoint desktop = screenSize();
    x = std::clamp(x, 0, desktop.x - 1);
    y = std::clamp(y, 0, desktop.y - 1);
    Display* display = display_.get();
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

void X11Input::button(MouseButton button, bool down) {
    if (!display_)
        return;
    unsigned int number = button == MouseButton::Left ? Button1 : Button3;
    XTestFakeButtonEvent(display_.get(), number, down ? True : False, CurrentTime);
    XSync(display_.get(), False);
}

void X11Input::key(int virtualKey, bool down) {
    if (!display_)
        return;
    KeySym keysym = keysymOfVirtualKey(virtualKey);
    if (keysym == NoSymbol)
        return;
    // A key the current layout lacks has no keycode: nothing to press.
    KeyCode keycode = XKeysymToKeycode(display_.get(), keysym);
    if (keycode == 0)
        return;
    XTestFakeKeyEvent(display_.get(), keycode, down ? True : False, CurrentTime);
    XSync(display_.get(), False);
}

namespace {

constexpr int kActivationWaitMs = 500;

// One property of `window` as longs (format 32), empty when it is not set.
std::vector<long> longsOf(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        const long* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

bool hasProperty(Display* display, Window window, Atom property) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &actualType,
                       &format, &count, &after, &data);
    if (data)
        XFree(data);
    return actualType != None;
}

// The client window a window manager manages inside `frame` (the frame itself when the
// manager does not reparent): the first window down the tree that carries WM_STATE.
Window clientIn(Display* display, Window frame, Atom wmState) {
    if (hasProperty(display, frame, wmState))
        return frame;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, frame, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = clientIn(display, children[i], wmState);
    if (children)
        XFree(children);
    return found;
}

} // namespace

unsigned long X11Input::othersWindowAt(int x, int y) {
    Display* display = display_.get();
    const Window rootWindow = DefaultRootWindow(display);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, rootWindow, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    // The children of the root come bottom first: look from the top down.
    for (unsigned int i = count; i-- > 0 && !found;) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable ||
            a.override_redirect || x < a.x || y < a.y || x >= a.x + a.width + 2 * a.border_width ||
            y >= a.y + a.height + 2 * a.border_width)
            continue;
        const Window client = clientIn(display, children[i], wmState);
        if (!client)
            continue;
        const std::vector<long> pid = longsOf(display, client, pidAtom, XA_CARDINAL);
        if (pid.size() == 1 && pid[0] == static_cast<long>(getpid()))
            continue; // ours: the window beneath is the one meant
        found = client;
    }
    if (children)
        XFree(children);
    return found;
}

unsigned long X11Input::serverTime() {
    Display* display = display_.get();
    if (!stampWindow_) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        stampWindow_ = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0,
                                     InputOnly, CopyFromParent, CWEventMask, &attributes);
    }
    // Appending nothing to a property is an event that carries the server's time.
    const Atom stamp = XInternAtom(display, "_TOVRIK_TIME_STAMP", False);
    XChangeProperty(display, stampWindow_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event{};
    XWindowEvent(display, stampWindow_, PropertyChangeMask, &event);
    return event.xproperty.time;
}

void X11Input::activateWindowAt(int x, int y) {
    if (!display_)
        return;
    Display* display = display_.get();
    const Window rootWindow = DefaultRootWindow(display);
    const Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    // Only a window manager that says it takes the request is asked.
    const std::vector<long> supported =
        longsOf(display, rootWindow, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM);
    if (std::find(supported.begin(), supported.end(), static_cast<long>(activeWindow)) ==
        supported.end())
        return;
    Window target = 0;
    {
        // Other programs' windows may vanish while they are looked at: the errors that
        // brings are expected on this connection while it looks.
        const XErrorsCaught vanishedWindows(display, [](int) { return true; });
        target = othersWindowAt(x, y);
    }
    if (!target)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = activeWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // the request comes from a pager: the user asked for it
    event.xclient.data.l[1] = static_cast<long>(serverTime());
    event.xclient.data.l[2] = 0;
    XSendEvent(display, rootWindow, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display, False);
    // The click that follows must find the window in front: give the window manager a
    // moment to act (it says so on the root window), but never wait on one that does
    // not (a compositor that only marks the window as wanting attention).
    for (int waited = 0; waited < kActivationWaitMs; waited += 10) {
        const std::vector<long> active = longsOf(display, rootWindow, activeWindow, XA_WINDOW);
        if (active.size() == 1 && static_cast<Window>(active[0]) == target)
            return;
        usleep(10000);
    }
}
