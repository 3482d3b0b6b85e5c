#include "platform/input/keys.h"

#include <X11/keysym.h>
#include <cstring>
#include <utility>

namespace {

constexpr std::pair<int, unsigned long> kNamedKeys[] = {
    {0x08, XK_BackSpace},    {0x09, XK_Tab},         {0x0C, XK_Clear},
    {0x0D, XK_Return},       {0x10, XK_Shift_L},     {0x11, XK_Control_L},
    {0x12, XK_Alt_L},        {0x13, XK_Pause},       {0x14, XK_Caps_Lock},
    {0x1B, XK_Escape},       {0x20, XK_space},       {0x21, XK_Prior},
    {0x22, XK_Next},         {0x23, XK_End},         {0x24, XK_Home},
    {0x25, XK_Left},         {0x26, XK_Up},          {0x27, XK_Right},
    {0x28, XK_Down},         {0x2C, XK_Print},       {0x2D, XK_Insert},
    {0x2E, XK_Delete},       {0x5B, XK_Super_L},     {0x5C, XK_Super_R},
    {0x5D, XK_Menu},         {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},
    {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract}, {0x6E, XK_KP_Decimal},
    {0x6F, XK_KP_Divide},    {0x90, XK_Num_Lock},    {0x91, XK_Scroll_Lock},
    {0xA0, XK_Shift_L},      {0xA1, XK_Shift_R},     {0xA2, XK_Control_L},
    {0xA3, XK_Control_R},    {0xA4, XK_Alt_L},       {0xA5, XK_Alt_R},
    {0xBA, XK_semicolon},    {0xBB, XK_equal},       {0xBC, XK_comma},
    {0xBD, XK_minus},        {0xBE, XK_period},      {0xBF, XK_slash},
    {0xC0, XK_grave},        {0xDB, XK_bracketleft}, {0xDC, XK_backslash},
    {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

// The punctuation of a US keyboard: each unshifted character, its shifted partner and
// the key that types both.
struct PunctuationKey {
    char plain;
    char shifted;
    int virtualKey;
};
constexpr PunctuationKey kPunctuation[] = {
    {';', ':', 0xBA},  {'=', '+', 0xBB}, {',', '<', 0xBC},  {'-', '_', 0xBD},
    {'.', '>', 0xBE},  {'/', '?', 0xBF}, {'`', '~', 0xC0},  {'[', '{', 0xDB},
    {'\\', '|', 0xDC}, {']', '}', 0xDD}, {'\'', '"', 0xDE},
};
// Shift + digit row.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

} // namespace

unsigned long keysymOfVirtualKey(int virtualKey) {
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return XK_KP_0 + (virtualKey - 0x60);
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return XK_F1 + (virtualKey - 0x70);
    for (const auto& [code, keysym] : kNamedKeys)
        if (code == virtualKey)
            return keysym;
    return 0; // NoSymbol
}

int virtualKeyOfCharacter(unsigned char character) {
    if (character >= '0' && character <= '9')
        return character;
    if (character >= 'A' && character <= 'Z')
        return character;
    if (character >= 'a' && character <= 'z')
        return character - 'a' + 'A';
    switch (character) {
    case ' ':
        return 0x20;
    case '\t':
        return 0x09;
    case '\r':
    case '\n':
        return 0x0D;
    case 0x08:
        return 0x08;
    case 0x1B:
        return 0x1B;
    }
    if (character != 0)
        if (const char* digit = std::strchr(kShiftedDigits, character))
            return '0' + static_cast<int>(digit - kShiftedDigits);
    for (const auto& key : kPunctuation)
        if (character == static_cast<unsigned char>(key.plain) ||
            character == static_cast<unsigned char>(key.shifted))
            return key.virtualKey;
    return 0;
}
