// What the desktop lyrics bar shows at a position, how its fill moves, where it stands
// on the screens and how a drag of an edge sizes it.

#include "lyrics/desktop_lyrics_layout.h"

#include <gtest/gtest.h>

namespace lyrics {
namespace {

// Three lines at 1 s, 4 s and 9 s; the second is sung word by word ("ab" at +0, "cd" at
// +1000 ms, "ef" at +3000 ms), the others are not.
LyricTimeline song() {
    LyricTimeline timeline;
    timeline.times = {1000, 4000, 9000};
    timeline.lines = {"first line", "abcdef", "last"};
    timeline.words = {{}, {{0, 0}, {1000, 2}, {3000, 4}}, {}};
    return timeline;
}

TEST(DesktopLyricsLayoutTest, TheLinesAreTheCurrentEntryAndTheNext) {
    LyricTimeline plain;
    plain.plainLines = {"one", "two", "three"};
    LyricTimeline onePlain;
    onePlain.plainLines = {"only"};
    struct Case {
        const char* what;
        LyricTimeline timeline;
        int k;
        BarLines expected;
    };
    const Case cases[] = {
        {"before the first line: the title over it", song(), 0, {"Title", "first line", false}},
        {"a line and the next", song(), 1, {"first line", "abcdef", true}},
        {"the last line has nothing after it", song(), 3, {"last", "", true}},
        {"plain lyrics: their first two lines, unfilled", plain, 0, {"one", "two", false}},
        {"one plain line", onePlain, 0, {"only", "", false}},
        {"no lyrics: the title", LyricTimeline{}, 0, {"Title", "", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(barLines(c.timeline, c.k, "Title"), c.expected);
    }
}

TEST(DesktopLyricsLayoutTest, ALineWithoutWordTimesFillsUntilTheNextLine) {
    const LyricTimeline timeline = song();
    struct Case {
        const char* what;
        int k, position;
        std::optional<KaraokeProgress> progress;
        std::optional<int> nextWait; // of nextBarFill
    };
    const Case cases[] = {
        {"at its start", 1, 1000, KaraokeProgress{0, 10, 0.0}, 3000},
        {"a third of the way to the next line", 1, 2000, KaraokeProgress{0, 10, 1.0 / 3}, 2000},
        // A position read a little late still belongs to the line it was taken for.
        {"past the next line's time", 1, 4500, KaraokeProgress{0, 10, 1.0}, std::nullopt},
        {"the last line, which has no end", 3, 9500, KaraokeProgress{0, 4, 1.0}, std::nullopt},
        {"before the first line", 0, 500, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<KaraokeProgress> progress = barProgress(timeline, c.k, c.position);
        ASSERT_EQ(progress.has_value(), c.progress.has_value());
        if (progress) {
            EXPECT_EQ(progress->wordStart, c.progress->wordStart);
            EXPECT_EQ(progress->wordEnd, c.progress->wordEnd);
            EXPECT_NEAR(progress->fraction, c.progress->fraction, 1e-9);
        }
        const std::optional<NextWord> next = nextBarFill(timeline, c.k, c.position);
        ASSERT_EQ(next.has_value(), c.nextWait.has_value());
        if (next) {
            EXPECT_EQ(next->waitMs, *c.nextWait);
            EXPECT_EQ(next->sungWordMs, 3000); // the whole line is the one word
        }
    }
}

TEST(DesktopLyricsLayoutTest, AKaraokeLineFillsWordByWord) {
    const LyricTimeline timeline = song();
    // Half-way through "cd", which runs from +1000 to +3000 ms.
    EXPECT_EQ(barProgress(timeline, 2, 6000), (KaraokeProgress{2, 4, 0.5}));
    const std::optional<NextWord> next = nextBarFill(timeline, 2, 6000);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->waitMs, 1000);
    EXPECT_EQ(next->sungWordMs, 2000);
}

TEST(DesktopLyricsLayoutTest, TheBarStandsWhollyOnAScreen) {
    const Array<WindowBox> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        std::optional<int> left, top;
        int width, height;
        WindowBox expected;
    };
    const Case cases[] = {
        {"never placed: centred low on the primary screen", {}, {}, 800, 120, {560, 852, 800, 120}},
        {"where it was left", 100, 200, 800, 120, {100, 200, 800, 120}},
        {"on the second screen", 2000, 500, 800, 120, {2000, 500, 800, 120}},
        {"half off the right of the second screen: pulled in",
         2900,
         500,
         800,
         120,
         {2400, 500, 800, 120}},
        {"on a screen since removed: onto the primary one",
         5000,
         3000,
         800,
         120,
         {1120, 960, 800, 120}},
        {"wider than its screen: as wide as it", 1950, 10, 1500, 120, {1920, 10, 1280, 120}},
        {"smaller than the smallest bar: the smallest",
         10,
         10,
         20,
         5,
         {10, 10, kBarMinWidth, kBarMinHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(barPlace(c.left, c.top, c.width, c.height, screens), c.expected);
    }
}

TEST(DesktopLyricsLayoutTest, ADragMovesTheBarOrTheEdgesItTookHoldOf) {
    const WindowBox start{100, 100, 400, 100};
    struct Case {
        const char* what;
        int x, y; // the press, inside the bar
        int dx, dy;
        WindowBox expected;
    };
    const Case cases[] = {
        {"the middle moves the whole bar", 200, 50, 30, -40, {130, 60, 400, 100}},
        {"the right edge widens it", 396, 50, 50, 20, {100, 100, 450, 100}},
        {"the left edge keeps the right one still", 2, 50, 50, 0, {150, 100, 350, 100}},
        {"the bottom-right corner sizes both ways", 399, 99, -20, 30, {100, 100, 380, 130}},
        {"the top edge, past the smallest height",
         200,
         1,
         0,
         90,
         {100, 200 - kBarMinHeight, 400, kBarMinHeight}},
        {"the left edge, past the smallest width",
         0,
         50,
         390,
         0,
         {500 - kBarMinWidth, 100, kBarMinWidth, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BarEdges edges = edgesAt(c.x, c.y, start.width, start.height, 8);
        EXPECT_EQ(draggedBox(start, edges, c.dx, c.dy), c.expected);
    }
}

TEST(DesktopLyricsLayoutTest, TheFontSizeStaysWithinItsRange) {
    EXPECT_EQ(clampedFontSize(4), kBarMinFontSize);
    EXPECT_EQ(clampedFontSize(28), 28);
    EXPECT_EQ(clampedFontSize(500), kBarMaxFontSize);
}

} // namespace
} // namespace lyrics
