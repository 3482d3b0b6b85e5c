// The hotkey's logic without a window system: reading the setting, and which modifier
// states a grab covers and accepts.

#include "platform/input/hotkey.h"

#include <gtest/gtest.h>

// Xlib's macros clash with GoogleTest's names: after it.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

TEST(HotkeyTest, SettingsNameKeysWithTheirModifiers) {
    struct Case {
        const char* text;
        std::optional<HotkeyKey> expected;
    };
    const Case cases[] = {
        {"F8", HotkeyKey{XK_F8, 0}},
        {"f8", HotkeyKey{XK_F8, 0}},
        {"  F12 ", HotkeyKey{XK_F12, 0}},
        {"F35", HotkeyKey{XK_F35, 0}},
        {"F36", std::nullopt},
        {"F0", std::nullopt},
        {"Pause", HotkeyKey{XK_Pause, 0}},
        {"pause", HotkeyKey{XK_Pause, 0}},
        {"Scroll_Lock", HotkeyKey{XK_Scroll_Lock, 0}},
        {"Find", HotkeyKey{XK_Find, 0}},
        {"a", HotkeyKey{XK_a, 0}},
        {"A", HotkeyKey{XK_a, 0}},
        {"7", HotkeyKey{XK_7, 0}},
        {"Ctrl+F8", HotkeyKey{XK_F8, ControlMask}},
        {"control + shift + f9", HotkeyKey{XK_F9, ControlMask | ShiftMask}},
        {"Alt+Super+x", HotkeyKey{XK_x, Mod1Mask | Mod4Mask}},
        {"Ctrl+Control+F8", std::nullopt},
        {"Hyper+F8", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"+F8", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"NoSuchKey", std::nullopt},
        {"停止", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<HotkeyKey> key = parseHotkey(c.text);
        ASSERT_EQ(key.has_value(), c.expected.has_value());
        if (key) {
            EXPECT_EQ(key->keysym, c.expected->keysym);
            EXPECT_EQ(key->modifiers, c.expected->modifiers);
        }
    }
    EXPECT_EQ(parseHotkey(kDefaultHotkey), (HotkeyKey{XK_F8, 0}));
}

TEST(HotkeyTest, TheWrittenNameReadsBackAsTheSameKey) {
    const char* settings[] = {"f8", "ctrl+shift+F1", "super + alt + pause", "control+q"};
    const char* written[] = {"F8", "Ctrl+Shift+F1", "Alt+Super+Pause", "Ctrl+q"};
    for (std::size_t i = 0; i < std::size(settings); ++i) {
        SCOPED_TRACE(settings[i]);
        const std::optional<HotkeyKey> key = parseHotkey(settings[i]);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(hotkeyName(*key), written[i]);
        EXPECT_EQ(parseHotkey(hotkeyName(*key)), key);
    }
}

TEST(HotkeyTest, AGrabCoversTheLockVariantsOfItsOwnModifiers) {
    const auto plain = grabVariants(0, Mod2Mask);
    EXPECT_EQ(plain, (std::array<unsigned int, 4>{0, LockMask, Mod2Mask, LockMask | Mod2Mask}));
    // NumLock on another modifier bit than usual.
    const auto control = grabVariants(ControlMask, Mod3Mask);
    EXPECT_EQ(control, (std::array<unsigned int, 4>{ControlMask, ControlMask | LockMask,
                                                    ControlMask | Mod3Mask,
                                                    ControlMask | LockMask | Mod3Mask}));
}

TEST(HotkeyTest, APressMatchesWhateverTheLocksAndButtonsButNotOtherModifiers) {
    struct Case {
        unsigned int state, modifiers;
        bool matches;
    };
    const Case cases[] = {
        {0, 0, true},
        {LockMask, 0, true},
        {Mod2Mask, 0, true},
        {LockMask | Mod2Mask, 0, true},
        {Button1Mask, 0, true},
        {ShiftMask, 0, false},
        {ControlMask | LockMask, ControlMask, true},
        {ControlMask | ShiftMask, ControlMask, false},
        {0, ControlMask, false},
        {Mod3Mask, 0, false}, // not NumLock on this keyboard
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", modifiers " << c.modifiers);
        EXPECT_EQ(hotkeyStateMatches(c.state, c.modifiers, Mod2Mask), c.matches);
    }
}

} // namespace
