#include "lyrics/lyric_display.h"

#include "lyrics/lyric_line_look.h"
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

void setPlainLine(const LabelRef& label, const Array<Text>& plain, int line) {
    if (label)
        setCaption(label, line <= plain.count() ? plain[line] : kNoLine);
}

} // namespace

void setupLyricLabels(int lyricColour, int highlightColour, const Array<LabelRef>& above,
                      const LabelRef& current, const Array<LabelRef>& below) {
    g_labelsAbove = above;
    g_labelsBelow = below;
    g_currentLineLabel = current;
    applyLyricColours(lyricColour, highlightColour);
    // The switch selects the program's own drawing of the line: shadowed, and filled
    // as it is sung.
    forEachLyricLabel([](TransparentLabel& label) {
        label.setTextColourSwitch(1);
        LyricLineLook::of(&label);
    });
}

void applyLyricColours(int lyricColour, int highlightColour) {
    forEachOrdinaryLabel(
        [lyricColour](TransparentLabel& label) { label.setTextColour(lyricColour); });
    if (g_currentLineLabel) {
        g_currentLineLabel->setTextColour(highlightColour);
        LyricLineLook::of(g_currentLineLabel).setUnsungColour(toQColor(lyricColour));
    }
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

// How much of the current line is sung: nothing of plain lyrics, which have no current
// line; nothing is said of a line without word times, which is drawn whole.
std::optional<KaraokeProgress> progressAt(const LyricTimeline& timeline, int k, int position) {
    if (timeline.times.empty())
        return KaraokeProgress{};
    return karaokeProgress(timeline, k, position);
}

// Shows the entry at `position` of this snapshot, whose times and lines belong
// together; returns it, or -1 when there is nothing to show or no open lyrics window.
// The current line of a karaoke song follows the position at every call.
int drawEntryAt(const LyricTimeline& timeline, int position, bool force) {
    if (timeline.empty() || !g_currentLineLabel)
        return -1;
    const int k = entryAt(timeline, position);
    if (k != g_shownLine || force) {
        showLyricLines(timeline, k);
        g_shownLine = k;
    }
    LyricLineLook::of(g_currentLineLabel).setProgress(progressAt(timeline, k, position));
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
    if (timeline.times.empty() && !timeline.plainLines.empty()) {
        // Plain lyrics stand still: their first lines, top to bottom.
        const Array<Text>& plain = timeline.plainLines;
        for (int i = 1; i <= g_labelsAbove.count(); ++i)
            setPlainLine(g_labelsAbove[i], plain, g_labelsAbove.count() + 1 - i);
        setPlainLine(g_currentLineLabel, plain, g_labelsAbove.count() + 1);
        for (int j = 1; j <= g_labelsBelow.count(); ++j)
            setPlainLine(g_labelsBelow[j], plain, g_labelsAbove.count() + 1 + j);
        return;
    }
    for (int i = 1; i <= g_labelsAbove.count(); ++i)
        setLine(g_labelsAbove[i], timeline, k - i);
    setLine(g_currentLineLabel, timeline, k);
    for (int j = 1; j <= g_labelsBelow.count(); ++j)
        setLine(g_labelsBelow[j], timeline, k + j);
}
