#include "lyrics/desktop_lyrics_layout.h"

#include <algorithm>

namespace lyrics {

namespace {

const Text& lineOr(const Array<Text>& lines, int i, const Text& otherwise) {
    return i >= 1 && i <= lines.count() ? lines[i] : otherwise;
}

bool hasWordTimes(const LyricTimeline& timeline, int k) {
    return k >= 1 && k <= timeline.words.count() && !timeline.words[k].empty();
}

long long overlap(const WindowBox& a, const WindowBox& b) {
    const long long w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    const long long h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// `start` to `start + length` moved inside `low`..`high`, its length kept where it fits.
int within(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

} // namespace

BarLines barLines(const LyricTimeline& timeline, int k, const Text& title) {
    if (timeline.times.empty()) {
        if (timeline.plainLines.empty())
            return {title, {}, false};
        return {timeline.plainLines[1], lineOr(timeline.plainLines, 2, {}), false};
    }
    if (k < 1)
        return {title, timeline.lines[1], false};
    return {timeline.lines[k], lineOr(timeline.lines, k + 1, {}), true};
}

std::optional<KaraokeProgress> barProgress(const LyricTimeline& timeline, int k, int position) {
    if (k < 1 || k > timeline.times.count())
        return std::nullopt;
    if (hasWordTimes(timeline, k))
        return karaokeProgress(timeline, k, position);
    const int end = static_cast<int>(timeline.lines[k].size());
    if (k == timeline.times.count())
        return KaraokeProgress{0, end, 1.0};
    const int from = timeline.times[k];
    const int to = timeline.times[k + 1];
    const double fraction = to > from ? static_cast<double>(position - from) / (to - from) : 1.0;
    return KaraokeProgress{0, end, std::clamp(fraction, 0.0, 1.0)};
}

std::optional<NextWord> nextBarFill(const LyricTimeline& timeline, int k, int position) {
    if (k < 1 || k >= timeline.times.count())
        return std::nullopt;
    if (hasWordTimes(timeline, k))
        return nextKaraokeWord(timeline, k, position);
    const int to = timeline.times[k + 1];
    if (position >= to)
        return std::nullopt;
    return NextWord{to - position, to - timeline.times[k]};
}

int clampedFontSize(int size) {
    return std::clamp(size, kBarMinFontSize, kBarMaxFontSize);
}

WindowBox barPlace(std::optional<int> left, std::optional<int> top, int width, int height,
                   const Array<WindowBox>& screens) {
    WindowBox box{left.value_or(0), top.value_or(0), std::max(width, kBarMinWidth),
                  std::max(height, kBarMinHeight)};
    if (screens.empty())
        return box;
    const WindowBox* screen = &screens[1];
    if (left && top) {
        for (const WindowBox& other : screens)
            if (overlap(box, other) > overlap(box, *screen))
                screen = &other;
    } else {
        box.left = screen->left + (screen->width - box.width) / 2;
        box.top = screen->top + screen->height - box.height - screen->height / 10;
    }
    box.width = std::min(box.width, screen->width);
    box.height = std::min(box.height, screen->height);
    box.left = within(box.left, box.width, screen->left, screen->left + screen->width);
    box.top = within(box.top, box.height, screen->top, screen->top + screen->height);
    return box;
}

BarEdges edgesAt(int x, int y, int width, int height, int grip) {
    BarEdges edges;
    if (x < grip)
        edges.horizontal = -1;
    else if (x >= width - grip)
        edges.horizontal = 1;
    if (y < grip)
        edges.vertical = -1;
    else if (y >= height - grip)
        edges.vertical = 1;
    return edges;
}

WindowBox draggedBox(const WindowBox& start, BarEdges edges, int dx, int dy) {
    if (edges == BarEdges{})
        return {start.left + dx, start.top + dy, start.width, start.height};
    WindowBox box = start;
    if (edges.horizontal > 0)
        box.width = std::max(kBarMinWidth, start.width + dx);
    if (edges.horizontal < 0) {
        box.width = std::max(kBarMinWidth, start.width - dx);
        box.left = start.left + start.width - box.width;
    }
    if (edges.vertical > 0)
        box.height = std::max(kBarMinHeight, start.height + dy);
    if (edges.vertical < 0) {
        box.height = std::max(kBarMinHeight, start.height - dy);
        box.top = start.top + start.height - box.height;
    }
    return box;
}

} // namespace lyrics
