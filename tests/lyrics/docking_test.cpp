#include "lyrics/docking.h"

#include <gtest/gtest.h>

namespace lyrics {
namespace {

TEST(DockPlacement, SnapsWithinTwentyPixels) {
    const WindowBox main{100, 200, 400, 300}; // beside: left 505, below: top 505
    struct Case {
        const char* name;
        int left, top;
        DockPlacement expected;
    } cases[] = {
        {"docked right", 505, 200, {505, 200, 405, 0, true}},
        {"18 px right of docked: snaps", 523, 200, {505, 200, 423, 0, true}},
        {"18 px left of docked: snaps", 487, 210, {505, 200, 387, 10, true}},
        {"20 px: still snaps", 525, 180, {505, 200, 425, -20, true}},
        {"21 px, top aligned: only the top snaps", 526, 215, {526, 200, 426, 15, true}},
        {"left of the main window", -325, 230, {-305, 230, -425, 30, true}},
        {"below, left edges aligned", 90, 515, {100, 505, -10, 315, true}},
        {"above", 100, -110, {100, -105, 0, -310, true}},
        {"30 px away from every snap position", 535, 230, {535, 230, 435, 30, false}},
        {"far away", 1500, 900, {1500, 900, 1400, 700, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dockPlacement({c.left, c.top, 297, 391}, main), c.expected);
    }
}

TEST(DockPlacement, SnappedPositionStaysPut) {
    const WindowBox main{0, 0, 663, 431};
    DockPlacement first = dockPlacement({680, 12, 297, 391}, main);
    DockPlacement again = dockPlacement({first.left, first.top, 297, 391}, main);
    EXPECT_EQ(again.left, first.left);
    EXPECT_EQ(again.top, first.top);
    EXPECT_TRUE(again.docked);
}

} // namespace
} // namespace lyrics
