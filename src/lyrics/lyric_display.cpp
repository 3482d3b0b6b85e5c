#include "lyrics/lyric_display.h"

#include "shell/controls.h"

#include <algorithm>

namespace {

const Text kNoLine = " ";

// The ten labels around the current line that still exist.
template <class Fn> void forEachOrdinaryLabel(Fn fn) {
    for (const Array<LabelRef>* labels : {&g_labelsAbove, &g_labelsBelow})
        for (const LabelRef& label : *labels)
            if (label)
                fn(*label);
}

template <class Fn> void forEachLyricLabel(Fn fn) {
    forEachOrdinaryLabel(fn);
    if (g_currentLineLabel)
        fn(*g_currentLineLabel);
}

void setLine(const LabelRef& label, const LyricTimeline& timeline, int entry) {
    if (!label)
        return;
    bool inTimeline = entry >= 1 && entry <= timeline.lines.count();
    setCaption(label, inTimeline ? timeline.lines[entry] : kNoLine);
}

} // namespace

void setupLyricLabels(int lyricColour, int highlightColour, const Array<LabelRef>& above,
                      const LabelRef& current, const Array<LabelRef>& below) {
    g_labelsAbove = above;
    g_labelsBelow = below;
    g_currentLineLabel = current;
    applyLyricColours(lyricColour, highlightColour);
    forEachLyricLabel([](TransparentLabel& label) { label.setTextColourSwitch(1); });
}

void applyLyricColours(int lyricColour, int highlightColour) {
    forEachOrdinaryLabel(
        [lyricColour](TransparentLabel& label) { label.setTextColour(lyricColour); });
    if (g_currentLineLabel)
        g_currentLineLabel->setTextColour(highlightColour);
}

void clearLyricLabels() {
    forEachLyricLabel([](TransparentLabel& label) { setCaption(&label, {}); });
}

namespace {

// The last entry at or before `position`, 0 before the first (the times ascend).
int entryAt(const LyricTimeline& timeline, int position) {
    const auto after = std::upper_bound(timeline.times.begin(), timeline.times.end(), position);
    return static_cast<int>(after - timeline.times.begin());
}

// Shows the entry at `position` of this snapshot, whose times and lines belong
// together; returns it, or -1 when there is no timeline or no open lyrics window.
int drawEntryAt(const LyricTimeline& timeline, int position, bool force) {
    if (timeline.times.empty() || !g_currentLineLabel)
        return -1;
    const int k = entryAt(timeline, position);
    if (k != g_shownLine || force) {
        showLyricLines(timeline, k);
        g_shownLine = k;
    }
    return k;
}

} // namespace

bool updateLyricDisplay(int position, bool force) {
    return drawEntryAt(*lyricTimeline(), position, force) >= 0;
}

int updateLyricDisplayAndTimeNext(int position) {
    std::shared_ptr<const LyricTimeline> timeline = lyricTimeline();
    const int k = drawEntryAt(*timeline, position, false);
    return k >= 0 && k < timeline->times.count() ? timeline->times[k + 1] - position : -1;
}

void showLyricLines(const LyricTimeline& timeline, int k) {
    for (int i = 1; i <= g_labelsAbove.count(); ++i)
        setLine(g_labelsAbove[i], timeline, k - i);
    setLine(g_currentLineLabel, timeline, k);
    for (int j = 1; j <= g_labelsBelow.count(); ++j)
        setLine(g_labelsBelow[j], timeline, k + j);
}
