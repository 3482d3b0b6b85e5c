#include "platform/input/hotkey.h"

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

struct ModifierName {
    std::string_view name;
    unsigned int mask;
};
// Lower-case names; the first of each mask is the one hotkeyName writes.
constexpr ModifierName kModifiers[] = {{"ctrl", ControlMask},
                                       {"control", ControlMask},
                                       {"shift", ShiftMask},
                                       {"alt", Mod1Mask},
                                       {"super", Mod4Mask}};
constexpr std::string_view kWrittenModifiers[] = {"Ctrl", "Shift", "Alt", "Super"};
constexpr unsigned int kWrittenMasks[] = {ControlMask, ShiftMask, Mod1Mask, Mod4Mask};

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// The keysym of a key name, with the case of function keys and letters free.
unsigned long keysymOfName(std::string_view name) {
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int number = 0;
        const auto [end, error] =
            std::from_chars(name.data() + 1, name.data() + name.size(), number);
        if (error == std::errc() && end == name.data() + name.size())
            return number >= 1 && number <= 35 ? XK_F1 + (number - 1) : NoSymbol;
    }
    // One letter: the key that types it, which X names by its lower-case keysym.
    const std::string exact = name.size() == 1 ? lower(name) : std::string(name);
    if (KeySym keysym = XStringToKeysym(exact.c_str()); keysym != NoSymbol)
        return keysym;
    // "pause", "PAUSE": X's names start with a capital.
    std::string capitalised = lower(name);
    capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
    return XStringToKeysym(capitalised.c_str());
}

} // namespace

std::optional<HotkeyKey> parseHotkey(std::string_view text) {
    HotkeyKey key;
    for (;;) {
        const std::size_t plus = text.find('+');
        if (plus == std::string_view::npos)
            break;
        const std::string modifier = lower(trimmed(text.substr(0, plus)));
        const auto known = std::find_if(std::begin(kModifiers), std::end(kModifiers),
                                        [&](const ModifierName& m) { return m.name == modifier; });
        if (known == std::end(kModifiers) || (key.modifiers & known->mask) != 0)
            return std::nullopt;
        key.modifiers |= known->mask;
        text.remove_prefix(plus + 1);
    }
    const std::string_view name = trimmed(text);
    if (name.empty())
        return std::nullopt;
    key.keysym = keysymOfName(name);
    if (key.keysym == NoSymbol)
        return std::nullopt;
    return key;
}

std::string hotkeyName(const HotkeyKey& key) {
    std::string name;
    for (std::size_t i = 0; i < std::size(kWrittenMasks); ++i)
        if (key.modifiers & kWrittenMasks[i])
            name.append(kWrittenModifiers[i]).push_back('+');
    const char* keyName = XKeysymToString(key.keysym);
    return name + (keyName ? keyName : "");
}

std::array<unsigned int, 4> grabVariants(unsigned int modifiers, unsigned int numLockMask) {
    return {modifiers, modifiers | LockMask, modifiers | numLockMask,
            modifiers | LockMask | numLockMask};
}

bool hotkeyStateMatches(unsigned int state, unsigned int modifiers, unsigned int numLockMask) {
    // The low eight bits are the keyboard modifiers; above them the pointer buttons.
    constexpr unsigned int kKeyboardModifiers = 0xFF;
    return (state & kKeyboardModifiers & ~(LockMask | numLockMask)) == modifiers;
}

std::string hotkeyProblem(HotkeyResult result, std::string_view setting) {
    const std::optional<HotkeyKey> parsed = parseHotkey(setting);
    const std::string name = parsed ? hotkeyName(*parsed) : std::string(setting);
    switch (result) {
    case HotkeyResult::Taken:
        return "热键" + name + "已被其他程序占用";
    case HotkeyResult::UnknownKey:
        return "无法识别的热键“" + name + "”";
    case HotkeyResult::Grabbed:
    case HotkeyResult::NoDisplay:
        break;
    }
    return {};
}
