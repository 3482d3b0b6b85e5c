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

TEST(DockPlacement, ADockedWindowFollowsToItsSnappedPlace) {
    const WindowBox main{300, 250, 663, 431};
    struct Case {
        const char* name;
        int offsetX, offsetY;
        WindowBox expected;
    } cases[] = {
        {"beside, as opened", 668, 0, {968, 250, 297, 391}},
        // A drop 18 px off the docked place leaves that offset; it follows snapped.
        {"dropped 18 px right of beside", 686, 0, {968, 250, 297, 391}},
        {"dropped 12 px below the top", 668, 12, {968, 250, 297, 391}},
        {"below, left edges aligned", -10, 436, {300, 686, 297, 391}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(followPlacement(main, c.offsetX, c.offsetY, 297, 391), c.expected);
    }
}

TEST(DockPlacement, ARefusedPlaceGivesWayToTheOtherSideOfTheMainWindow) {
    const WindowBox main{617, 250, 663, 431}; // at the right edge of a 1280 px screen
    struct Case {
        const char* name;
        WindowBox wanted, expected;
    } cases[] = {
        {"right becomes left", {1285, 250, 297, 391}, {315, 250, 297, 391}},
        {"left becomes right", {315, 250, 297, 391}, {1285, 250, 297, 391}},
        {"below becomes above", {617, 686, 297, 391}, {617, -146, 297, 391}},
        {"above becomes below", {617, -146, 297, 391}, {617, 686, 297, 391}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowBox other = otherSide(c.wanted, main);
        EXPECT_EQ(other, c.expected);
        EXPECT_FALSE(covers(other, main));
    }
}

TEST(DockPlacement, CoversMeansSharingAPixel) {
    const WindowBox main{100, 100, 200, 100};
    struct Case {
        const char* name;
        WindowBox other;
        bool covers;
    } cases[] = {
        {"5 px beside", {305, 100, 50, 50}, false},
        {"edge to edge", {300, 100, 50, 50}, false},
        {"one pixel over the right edge", {299, 100, 50, 50}, true},
        {"one pixel over the top edge", {150, 51, 50, 50}, true},
        {"inside", {150, 120, 20, 20}, true},
        {"above", {100, 40, 200, 60}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(covers(c.other, main), c.covers);
        EXPECT_EQ(covers(main, c.other), c.covers);
    }
}

} // namespace
} // namespace lyrics
