#include "platform/input/input.h"

#include "platform/input/keys.h"
#include "platform/input/x11_input.h"

namespace {

Input* installed = nullptr;

Input& x11Input() {
    static X11Input real;
    return real;
}

void click(MouseButton button) {
    input().button(button, true);
    input().button(button, false);
}

} // namespace

Input& input() {
    return installed ? *installed : x11Input();
}

void setInput(Input* input) {
    installed = input;
}

int CursorX() {
    return input().pointer().x;
}

int CursorY() {
    return input().pointer().y;
}

void MouseClick(int x, int y, int kind) {
    input().placePointer(x, y);
    MouseButton button = kind == 2 || kind == 3 ? MouseButton::Right : MouseButton::Left;
    click(button);
    if (kind == 1 || kind == 3)
        click(button);
}

KeyName::KeyName(const std::string& text)
    : code(text.empty() ? 0 : virtualKeyOfCharacter(static_cast<unsigned char>(text[0]))) {}

void PressKey(KeyName key1, KeyName key2, KeyName key3) {
    const int keys[] = {key1.code, key2.code, key3.code};
    for (int key : keys)
        if (key != 0)
            input().key(key, true);
    for (int key : keys)
        if (key != 0)
            input().key(key, false);
}
