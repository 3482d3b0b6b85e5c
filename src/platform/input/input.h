#pragma once
// Pointer and keyboard input of the desktop the program runs on: reading and placing
// the pointer, pressing mouse buttons and keys. The program installs the X11 layer
// (x11_input.h); tests install a recording double.

#include <string>

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

enum class MouseButton { Left, Right };

class Input {
  public:
    virtual ~Input() = default;
    // The pointer's position in screen pixels; (0, 0) when it cannot be read.
    virtual ScreenPoint pointer() = 0;
    // Size of the desktop in pixels; positions run from 0 to size - 1. 0 x 0 when
    // there is no desktop.
    virtual ScreenPoint screenSize() = 0;
    // Places the pointer; the window system keeps it on the desktop.
    virtual void placePointer(int x, int y) = 0;
    virtual void button(MouseButton button, bool down) = 0;
    // A key by its virtual-key code (0x1B = Escape, 0x41 = A, ...).
    virtual void key(int virtualKey, bool down) = 0;
    // Asks the window manager to bring forward the top-level window of another program
    // that stands at (x, y), and to give it the keyboard, as a pager asks. A click does
    // that itself under most X11 window managers, but not under a Wayland compositor
    // (XWayland) nor without a window manager: there the keys the script sends after
    // its click would go elsewhere. The program's own windows are passed over. Nothing
    // is asked without a window manager that takes such requests, or where no other
    // program's window stands.
    virtual void activateWindowAt(int x, int y) = 0;
};

// The installed input; the X11 layer unless a test installed another.
Input& input();
// nullptr restores the X11 layer.
void setInput(Input* input);

// The general input operations.
int CursorX();
int CursorY();
// Puts the pointer at (x, y), then clicks there: kind 0 left click, 1 left double
// click, 2 right click, 3 right double click; any other kind is a left click.
void MouseClick(int x, int y, int kind = 0);

// A key for PressKey: a virtual-key code, or a text whose first character names the
// key that types it (0 when no key types it).
struct KeyName {
    KeyName(int virtualKey) : code(virtualKey) {}
    KeyName(const std::string& text);
    KeyName(const char* text) : KeyName(std::string(text)) {}
    int code;
};
// Presses key1, key2, key3 down in that order, then releases them in the same order;
// a key 0 is skipped.
void PressKey(KeyName key1, KeyName key2 = 0, KeyName key3 = 0);
