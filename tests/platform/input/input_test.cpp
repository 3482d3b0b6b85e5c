// The general input operations over an installed input layer, and the virtual-key
// names behind them.

#include "platform/input/input.h"
#include "platform/input/keys.h"
#include "platform/input/recording_input.h"
#include "platform/input/x11_input.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> texts(const std::vector<InputRecord>& records) {
    std::vector<std::string> result;
    for (const InputRecord& record : records)
        result.push_back(record.what);
    return result;
}

class InputOperationsTest : public testing::Test {
  protected:
    void SetUp() override { setInput(&recorder); }
    void TearDown() override { setInput(nullptr); }
    RecordingInput recorder;
};

TEST_F(InputOperationsTest, CursorReadsTheInstalledLayer) {
    recorder.userMoves(321, 45);
    EXPECT_EQ(CursorX(), 321);
    EXPECT_EQ(CursorY(), 45);
}

TEST_F(InputOperationsTest, MouseClickPlacesThePointerThenPressesAndReleasesByKind) {
    struct Case {
        int kind;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"place 10,20", "down left", "up left"}},
        {1, {"place 10,20", "down left", "up left", "down left", "up left"}},
        {2, {"place 10,20", "down right", "up right"}},
        {3, {"place 10,20", "down right", "up right", "down right", "up right"}},
        {4, {"place 10,20", "down left", "up left"}},
        {-1, {"place 10,20", "down left", "up left"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        recorder.records.clear();
        MouseClick(10, 20, c.kind);
        EXPECT_EQ(texts(recorder.records), c.expected);
    }
}

TEST_F(InputOperationsTest, PressKeyPressesInOrderThenReleasesInOrderSkippingZero) {
    struct Case {
        const char* name;
        std::function<void()> press;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"escape", [] { PressKey(0x1B); }, {"key down 0x1B", "key up 0x1B"}},
        {"three keys",
         [] { PressKey(0x11, 0x10, 0x41); },
         {"key down 0x11", "key down 0x10", "key down 0x41", "key up 0x11", "key up 0x10",
          "key up 0x41"}},
        {"zero in the middle",
         [] { PressKey(0x12, 0, 0x73); },
         {"key down 0x12", "key down 0x73", "key up 0x12", "key up 0x73"}},
        {"key as text: its first character",
         [] { PressKey(0x11, "v"); },
         {"key down 0x11", "key down 0x56", "key up 0x11", "key up 0x56"}},
        {"text without a key", [] { PressKey("中文"); }, {}},
        {"empty text", [] { PressKey(std::string()); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.records.clear();
        c.press();
        EXPECT_EQ(texts(recorder.records), c.expected);
    }
}

TEST(VirtualKeys, MapToTheKeysOfTheDisplay) {
    struct Case {
        int virtualKey;
        unsigned long keysym;
    };
    const Case cases[] = {
        {0x1B, XK_Escape},
        {0x0D, XK_Return},
        {0x20, XK_space},
        {0x41, XK_a},
        {0x5A, XK_z},
        {0x30, XK_0},
        {0x39, XK_9},
        {0x60, XK_KP_0},
        {0x69, XK_KP_9},
        {0x70, XK_F1},
        {0x87, XK_F24},
        {0x25, XK_Left},
        {0x2E, XK_Delete},
        {0xA1, XK_Shift_R},
        {0xBA, XK_semicolon},
        {0xDE, XK_apostrophe},
        // Codes without a key: mouse buttons, unassigned, out of range.
        {0x01, 0},
        {0x07, 0},
        {0x3A, 0},
        {0xFF, 0},
        {-1, 0},
        {0x141, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.virtualKey);
        EXPECT_EQ(keysymOfVirtualKey(c.virtualKey), c.keysym);
    }
}

TEST(VirtualKeys, OfACharacterAreTheKeysThatTypeItWithOrWithoutShift) {
    struct Case {
        unsigned char character;
        int virtualKey;
    };
    const Case cases[] = {
        {'a', 0x41},
        {'A', 0x41},
        {'z', 0x5A},
        {'5', 0x35},
        {'%', 0x35},
        {')', 0x30},
        {' ', 0x20},
        {';', 0xBA},
        {':', 0xBA},
        {'/', 0xBF},
        {'?', 0xBF},
        {'"', 0xDE},
        {'\\', 0xDC},
        {'|', 0xDC},
        {'\r', 0x0D},
        {0x1B, 0x1B},
        // No key types a control byte or the lead byte of a Chinese character.
        {0, 0},
        {0x01, 0},
        {0x7F, 0},
        {0xD6, 0},
        {0x80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.character));
        EXPECT_EQ(virtualKeyOfCharacter(c.character), c.virtualKey);
    }
}

TEST(X11InputWithoutADisplay, DoesNothingAndReadsTheOrigin) {
    X11Input layer(":4242");
    EXPECT_FALSE(layer.connected());
    layer.placePointer(50, 60);
    layer.button(MouseButton::Left, true);
    layer.button(MouseButton::Left, false);
    layer.key(0x1B, true);
    layer.key(0x1B, false);
    EXPECT_EQ(layer.pointer(), (ScreenPoint{0, 0}));
    EXPECT_EQ(layer.screenSize(), (ScreenPoint{0, 0}));
}

} // namespace
