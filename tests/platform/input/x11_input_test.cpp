// The X11 input layer against a real X server: the pointer goes where it is placed,
// and buttons and keys reach the window of another process.

#include "platform/input/probe_window.h"
#include "platform/input/x11_input.h"

#include <gtest/gtest.h>

namespace {

class X11InputTest : public testing::Test {
  protected:
    X11Input layer;
};

TEST_F(X11InputTest, PlacedPointerReadsBackAndStaysOnTheDesktop) {
    ASSERT_TRUE(layer.connected());
    const ScreenPoint desktop = layer.screenSize();
    ASSERT_GT(desktop.x, 100);
    ASSERT_GT(desktop.y, 100);
    struct Case {
        int x, y;
        ScreenPoint expected;
    };
    const Case cases[] = {
        {17, 33, {17, 33}},
        {0, 0, {0, 0}},
        {desktop.x - 1, desktop.y - 1, {desktop.x - 1, desktop.y - 1}},
        {-40, 50, {0, 50}},
        {60, -1, {60, 0}},
        {99999, 99999, {desktop.x - 1, desktop.y - 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        layer.placePointer(c.x, c.y);
        EXPECT_EQ(layer.pointer(), c.expected);
        // A second connection sees the same pointer: the motion reached the server.
        EXPECT_EQ(X11Input().pointer(), c.expected);
    }
}

TEST_F(X11InputTest, ButtonsReachTheWindowUnderThePointer) {
    struct Case {
        MouseButton button;
        const char* expected;
    };
    const Case cases[] = {{MouseButton::Left, "button 1 at 220,165"},
                          {MouseButton::Right, "button 3 at 220,165"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ProbeWindow probe(200, 150, 40, 30);
        ASSERT_TRUE(probe.ready()) << probe.startAnswer();
        layer.placePointer(220, 165);
        layer.button(c.button, true);
        layer.button(c.button, false);
        EXPECT_EQ(probe.report(), c.expected);
    }
}

TEST_F(X11InputTest, KeysReachTheFocusedWindowByVirtualKey) {
    struct Case {
        int virtualKey;
        const char* expected;
    };
    const Case cases[] = {{0x1B, "key Escape"},
                          {0x41, "key a"},
                          {0x35, "key 5"},
                          {0x0D, "key Return"},
                          {0x70, "key F1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ProbeWindow probe(300, 200, 30, 30);
        ASSERT_TRUE(probe.ready()) << probe.startAnswer();
        layer.key(c.virtualKey, true);
        layer.key(c.virtualKey, false);
        EXPECT_EQ(probe.report(), c.expected);
    }
}

} // namespace
