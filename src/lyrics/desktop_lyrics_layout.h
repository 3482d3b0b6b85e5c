#pragma once
// What the desktop lyrics bar shows and where it stands: the current line and the next,
// how far the current one is sung, its place on the screens, and its box while the user
// drags an edge. Pure, no Qt.

#include "lyrics/docking.h"
#include "lyrics/timeline.h"

#include <optional>

namespace lyrics {

// The two lines of the bar, top and bottom.
struct BarLines {
    Text current;
    Text next;
    bool sung = false; // the current line fills as it is sung
    bool operator==(const BarLines&) const = default;
};

// The bar's lines at entry `k` (0 = before the first): the entry and the one after it;
// before the first entry the song's `title` over the first line; the first two lines of
// lyrics without times; the title alone when there is nothing to show.
BarLines barLines(const LyricTimeline& timeline, int k, const Text& title);

// How far entry `k` is sung at `position`: word by word on a karaoke line, else the
// whole line from its time to the next entry's (the last line, which has no end, is sung
// at once). Nothing where no line is current.
std::optional<KaraokeProgress> barProgress(const LyricTimeline& timeline, int k, int position);
// When that fill next changes: as nextKaraokeWord on a karaoke line; on any other line
// the fill runs across the whole line, which counts as one word lasting until the next
// entry. Nothing when the fill stands still.
std::optional<NextWord> nextBarFill(const LyricTimeline& timeline, int k, int position);

// The smallest bar, and the font sizes it takes.
inline constexpr int kBarMinWidth = 200;
inline constexpr int kBarMinHeight = 60;
inline constexpr int kBarMinFontSize = 12;
inline constexpr int kBarMaxFontSize = 96;
int clampedFontSize(int size);

// Where the bar stands on `screens` (the first one is the primary screen): its saved
// place (`left`, `top`) and size, brought wholly onto the screen it overlaps most (a
// screen since removed, a smaller one) and no larger than that screen; without a saved
// place, centred near the bottom of the primary screen.
WindowBox barPlace(std::optional<int> left, std::optional<int> top, int width, int height,
                   const Array<WindowBox>& screens);

// The edges the user drags (both zero: the whole bar moves).
struct BarEdges {
    int horizontal = 0; // -1 the left edge, 1 the right one
    int vertical = 0;   // -1 the top edge, 1 the bottom one
    bool operator==(const BarEdges&) const = default;
};
// The edges a press at (x, y) inside a bar of `width` x `height` takes hold of: within
// `grip` pixels of an edge.
BarEdges edgesAt(int x, int y, int width, int height, int grip);
// The bar's box after the pointer moved (dx, dy) since the press on `edges` of `start`;
// never smaller than the smallest bar, the opposite edge standing still.
WindowBox draggedBox(const WindowBox& start, BarEdges edges, int dx, int dy);

} // namespace lyrics
