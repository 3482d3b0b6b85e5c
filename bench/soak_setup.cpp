// Prepares the running program for the soak run the way a user would, with real
// pointer and key input on the X server: types the three calibrated positions into the
// panel's edit boxes, chooses 列表循环 in the mode menu, clicks 启动 and checks that the
// AFK script's first move reached the start-button position. Also reads the main
// window's title, which names the song that plays.
//
//   soak_setup start PID X Y     calibrate to (X, Y), (X + 20, Y), (X + 40, Y) and start
//   soak_setup title PID         print the main window's title (UTF-8)
//
// Built by bench/soak with Xlib and XTest only; needs no Qt.

#include "process_probes.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The viewable window of process `pid` with the main window's size (its title changes
// with the songs); 0 when there is none.
Window findMainWindow(Display* display, long pid) {
    std::function<Window(Window)> search = [&](Window parent) -> Window {
        Window root = 0, grandparent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, parent, &root, &grandparent, &children, &count);
        std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
        for (unsigned int i = 0; i < count; ++i) {
            const std::string owner =
                windowProperty(display, children[i], "_NET_WM_PID", XA_CARDINAL);
            XWindowAttributes attributes{};
            if (owner.size() == sizeof(long) &&
                *reinterpret_cast<const long*>(owner.data()) == pid &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable && attributes.width == 663 &&
                attributes.height == 431)
                return children[i];
            if (Window framed = search(children[i]))
                return framed;
        }
        return 0;
    };
    return search(DefaultRootWindow(display));
}

class Desktop {
  public:
    Desktop(Display* display, Window window) : display_(display) {
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &originX_,
                              &originY_, &child);
    }

    // A left click at (x, y) of the main window's client area.
    void click(int x, int y) const {
        XTestFakeMotionEvent(display_, -1, originX_ + x, originY_ + y, CurrentTime);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
        pause(200);
    }

    void key(KeySym symbol, bool down) const {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down, CurrentTime);
        XSync(display_, False);
    }

    void tap(KeySym symbol) const {
        key(symbol, true);
        key(symbol, false);
        pause(100);
    }

    // Replaces the text of the edit box under client point (x, y) with `number`.
    void typeInto(int x, int y, int number) const {
        click(x, y);
        key(XK_Control_L, true);
        tap(XK_a);
        key(XK_Control_L, false);
        for (char digit : std::to_string(number))
            tap(XK_0 + (digit - '0'));
    }

    bool pointerAt(int x, int y) const {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY,
                      &windowX, &windowY, &mask);
        return rootX == x && rootY == y;
    }

  private:
    Display* display_;
    int originX_ = 0, originY_ = 0;
};

int start(Display* display, Window window, int x, int y) {
    const Desktop desktop(display, window);
    // Centres of the position boxes, in the main window's client area: the start-button
    // row (测试_x, 测试_y), the exit-button row (测试_a, 测试_b), the confirm-button row
    // (qr_c, qr_d).
    const struct {
        int boxX, boxY, rowY;
    } rows[] = {{156, 229, 95}, {156, 228, 136}, {156, 228, 168}};
    for (int row = 0; row < 3; ++row) {
        desktop.typeInto(rows[row].boxX, rows[row].rowY, x + 20 * row);
        desktop.typeInto(rows[row].boxY, rows[row].rowY, y);
    }
    // 模式选择 pops up the mode menu; its second item is 列表循环.
    desktop.click(568, 176);
    pause(300);
    desktop.tap(XK_Down);
    desktop.tap(XK_Down);
    desktop.tap(XK_Return);
    pause(300);
    desktop.click(80, 364); // 启动
    // No window manager: focus follows the pointer again, so the script's Escape goes to
    // the desktop under the calibrated positions, as it would go to the game.
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    pause(500);
    if (!desktop.pointerAt(x, y)) {
        std::fprintf(stderr, "soak_setup: the click on 启动 did not start a run\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool starting = argc == 5 && std::strcmp(argv[1], "start") == 0;
    if (!starting && !(argc == 3 && std::strcmp(argv[1], "title") == 0)) {
        std::fprintf(stderr, "usage: soak_setup start PID X Y | soak_setup title PID\n");
        return 2;
    }
    DisplayPtr display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) {
        std::fprintf(stderr, "soak_setup: no X server\n");
        return 1;
    }
    const long pid = std::atol(argv[2]);
    Window window = 0;
    for (int tries = 0; tries < 300 && !(window = findMainWindow(display.get(), pid)); ++tries)
        pause(100);
    if (!window) {
        std::fprintf(stderr, "soak_setup: the program's main window did not appear\n");
        return 1;
    }
    if (!starting) {
        const Atom utf8 = XInternAtom(display.get(), "UTF8_STRING", False);
        std::printf("%s\n", windowProperty(display.get(), window, "_NET_WM_NAME", utf8).c_str());
        return 0;
    }
    return start(display.get(), window, std::atoi(argv[3]), std::atoi(argv[4]));
}
