#include "lyrics/lyric_display.h"

#include "lyrics/lyric_line_look.h"
#include "lyrics/lyric_shift.h"
#include "shell/controls.h"
#include "shell/qt_text.h"

#include <QLoggingCategory>
#include <algorithm>

namespace lyrics {

namespace {

// Every timed line as it is drawn, with its time and the position it was drawn at: off
// unless asked for (QT_LOGGING_RULES="tovrik.lyrics.lines.info=true"), for a long run
// to tell that no line was lost or late.
Q_LOGGING_CATEGORY(shownLines, "tovrik.lyrics.lines", QtWarningMsg)

// The caption of a label without a line: a blank, not an empty text.
const Text kBlankLine = " ";

LyricLabels labels;
int shownLine = 0; // index of the lyric line last drawn
LyricLinesView* linesView = nullptr;

// The ten labels around the current line that still exist.
template <class Fn> void forEachOrdinaryLabel(Fn fn) {
    for (const Array<LabelRef>* side : {&labels.above, &labels.below})
        for (const LabelRef& label : *side)
            if (label)
                fn(*label);
}

template <class Fn> void forEachLyricLabel(Fn fn) {
    forEachOrdinaryLabel(fn);
    if (labels.current)
        fn(*labels.current);
}

void setLine(const LabelRef& label, const LyricTimeline& timeline, int entry) {
    if (!label)
        return;
    bool inTimeline = entry >= 1 && entry <= timeline.lines.count();
    setCaption(label, inTimeline ? timeline.lines[entry] : kBlankLine);
}

void setPlainLine(const LabelRef& label, const Array<Text>& plain, int line) {
    if (label)
        setCaption(label, line <= plain.count() ? plain[line] : kBlankLine);
}

} // namespace

const LyricLabels& lyricLabels() {
    return labels;
}

int shownLyricLine() {
    return shownLine;
}

void setLyricLinesView(LyricLinesView* view) {
    linesView = view;
}

LyricLinesView* lyricLinesView() {
    return linesView;
}

void resetLyricDisplay() {
    labels = {};
    shownLine = 0;
}

void setupLyricLabels(int lyricColour, int highlightColour, const Array<LabelRef>& above,
                      const LabelRef& current, const Array<LabelRef>& below) {
    labels.above = above;
    labels.below = below;
    labels.current = current;
    applyLyricColours(lyricColour, highlightColour);
    // The switch selects the program's own drawing of the line: shadowed, the current
    // line outlined, and filled as it is sung.
    forEachLyricLabel([](TransparentLabel& label) {
        label.setTextColourSwitch(1);
        LyricLineLook::of(&label);
    });
    if (labels.current)
        LyricLineLook::of(labels.current).setOutlined(true);
}

void applyLyricColours(int lyricColour, int highlightColour) {
    forEachOrdinaryLabel(
        [lyricColour](TransparentLabel& label) { label.setTextColour(lyricColour); });
    if (labels.current) {
        labels.current->setTextColour(highlightColour);
        LyricLineLook::of(labels.current).setUnsungColour(toQColor(lyricColour));
    }
}

void clearLyricLabels() {
    forEachLyricLabel([](TransparentLabel& label) { setCaption(&label, {}); });
    if (linesView)
        linesView->showNoLines();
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

struct Drawn {
    int entry = -1;       // -1: nothing to show, or nowhere to show it
    NextChange view = {}; // the view's next change
};

// Shows the entry at `position` of this snapshot, whose times and lines belong
// together, on the labels and the view. The current line of a karaoke song follows the
// position at every call.
Drawn drawEntryAt(const LyricTimeline& timeline, int position, bool force) {
    if (timeline.empty() || (!labels.current && !linesView))
        return {};
    const int k = entryAt(timeline, position);
    const NextChange view = linesView ? linesView->showEntry(timeline, k, position) : NextChange{};
    if (!labels.current)
        return {k, view};
    if (k != shownLine || force) {
        showLyricLines(timeline, k);
        if (k != shownLine && k >= 1)
            qCInfo(shownLines).noquote() << "line" << k << "due" << timeline.times[k] << "drawn at"
                                         << position << toQt(timeline.lines[k]);
        shownLine = k;
    }
    LyricLineLook::of(labels.current).setProgress(progressAt(timeline, k, position));
    return {k, view};
}

// The sooner of two changes, -1 meaning none; of two at the same time, the one due then.
NextChange sooner(const NextChange& a, const NextChange& b) {
    if (a.ms < 0)
        return b;
    if (b.ms < 0 || a.ms < b.ms)
        return a;
    if (b.ms < a.ms)
        return b;
    return {a.ms, a.onTime || b.onTime};
}

} // namespace

NextChange nextFillChange(const NextWord& word, const LyricLineLook& look) {
    const double pixels = look.sungWordWidth();
    if (word.sungWordMs > 0 && pixels >= 1) {
        // A pixel at a time, and no more often than the screen shows a new frame.
        const int step = std::max(
            {kFillStepMs, look.frameIntervalMs(), static_cast<int>(word.sungWordMs / pixels)});
        if (step < word.waitMs)
            return {step, false};
    }
    return {word.waitMs, true};
}

bool updateLyricDisplay(int position, bool force) {
    std::shared_ptr<const LyricTimeline> timeline = lyricTimeline();
    return drawEntryAt(*timeline, shiftedPosition(*timeline, position), force).entry >= 0;
}

int updateLyricDisplayAndTimeNext(int songPosition, bool* onTime) {
    std::shared_ptr<const LyricTimeline> timeline = lyricTimeline();
    const int position = shiftedPosition(*timeline, songPosition);
    const Drawn drawn = drawEntryAt(*timeline, position, false);
    const int k = drawn.entry;
    if (k < 0)
        return -1;
    NextChange next = drawn.view;
    if (k < timeline->times.count())
        next = sooner(next, {timeline->times[k + 1] - position, true});
    if (labels.current) {
        if (const std::optional<NextWord> word = nextKaraokeWord(*timeline, k, position))
            next = sooner(next, nextFillChange(*word, LyricLineLook::of(labels.current)));
    }
    if (onTime)
        *onTime = next.onTime;
    return next.ms;
}

void showLyricLines(const LyricTimeline& timeline, int k) {
    if (timeline.times.empty() && !timeline.plainLines.empty()) {
        // Plain lyrics stand still: their first lines, top to bottom.
        const Array<Text>& plain = timeline.plainLines;
        for (int i = 1; i <= labels.above.count(); ++i)
            setPlainLine(labels.above[i], plain, labels.above.count() + 1 - i);
        setPlainLine(labels.current, plain, labels.above.count() + 1);
        for (int j = 1; j <= labels.below.count(); ++j)
            setPlainLine(labels.below[j], plain, labels.above.count() + 1 + j);
        return;
    }
    for (int i = 1; i <= labels.above.count(); ++i)
        setLine(labels.above[i], timeline, k - i);
    setLine(labels.current, timeline, k);
    for (int j = 1; j <= labels.below.count(); ++j)
        setLine(labels.below[j], timeline, k + j);
}

} // namespace lyrics
