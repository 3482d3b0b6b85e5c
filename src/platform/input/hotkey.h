#pragma once
// A global key: its presses reach the program whichever window has the focus, as the
// stop key of the unattended script does while the game is in front. The program uses
// the X11 layer (x11_hotkey.h); tests use a recording double.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The key a hotkey setting names: an X keysym and the modifiers held with it (X
// modifier masks: Shift 1, Control 4, Alt 8, Super 64).
struct HotkeyKey {
    unsigned long keysym = 0;
    unsigned int modifiers = 0;
    bool operator==(const HotkeyKey&) const = default;
};

// The stop key when the options name none.
inline constexpr std::string_view kDefaultHotkey = "F8";

// Reads a hotkey setting: modifier names (Ctrl or Control, Shift, Alt, Super), each
// followed by '+', then a key: F1 to F35, a letter or digit, or an X key name (Pause,
// Scroll_Lock, Insert, ...). Case and spaces around the parts do not matter. Nothing
// when the text names no key, a modifier twice, or an unknown modifier.
std::optional<HotkeyKey> parseHotkey(std::string_view text);
// The setting that names `key`, as parseHotkey reads it ("Ctrl+F8"); for a tooltip.
std::string hotkeyName(const HotkeyKey& key);

// The modifier states a grab covers: the key's own modifiers with and without CapsLock
// and NumLock (`numLockMask`, the modifier bit NumLock sets), so the key works
// whichever of the two is on.
std::array<unsigned int, 4> grabVariants(unsigned int modifiers, unsigned int numLockMask);
// Whether a key event's modifier `state` is the hotkey's `modifiers`, apart from
// CapsLock and NumLock and the pointer buttons.
bool hotkeyStateMatches(unsigned int state, unsigned int modifiers, unsigned int numLockMask);

enum class HotkeyResult {
    Grabbed,    // presses now call the callback
    Taken,      // another program holds the key (or one of its lock variants)
    UnknownKey, // the setting names no key, or the keyboard has no such key
    NoDisplay,  // no window system to grab it from
};

// What the user is told (GBK) when the key the setting `setting` names could not be
// grabbed, as "热键F8已被其他程序占用"; empty when it was, or when there is no window
// system to grab it from.
std::string hotkeyProblem(HotkeyResult result, std::string_view setting);

class Hotkey {
  public:
    virtual ~Hotkey() = default;
    // Grabs the key the setting `name` names for the whole desktop, in place of any key
    // grabbed before. Each press then calls `onPress` on the user-interface thread, from
    // its event loop; a key held down calls it once. When the grab fails nothing stays
    // grabbed, the earlier key included. `onPress` may grab or release, but must not
    // destroy this hotkey.
    [[nodiscard]] virtual HotkeyResult grab(std::string_view name,
                                            std::function<void()> onPress) = 0;
    // Gives the key back to the desktop; its presses no longer call anything.
    virtual void release() = 0;
};
