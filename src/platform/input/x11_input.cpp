#include "platform/input/x11_input.h"

#include "platform/input/keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <algorithm>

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
