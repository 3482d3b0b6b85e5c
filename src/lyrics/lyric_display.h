#pragma once
// The eleven lyric lines of the lyrics window: five above the current line, the current
// line in the highlight colour (filled word by word on a karaoke line), five below; or
// the first eleven lines of plain lyrics, standing still and without a highlight.
// User-interface thread only.

#include "lyrics/timeline.h"
#include "shell/controls.h"

#include <QPointer>

class FormTimer;

namespace lyrics {

class LyricLineLook;

// Names one label of the lyrics window; empty once that window has closed.
using LabelRef = QPointer<TransparentLabel>;

// The labels the lines are drawn on.
struct LyricLabels {
    Array<LabelRef> above; // nearest first
    Array<LabelRef> below; // nearest first
    LabelRef current;
};

// Takes the labels (nearest first) and colours them.
void setupLyricLabels(int lyricColour, int highlightColour, const Array<LabelRef>& above,
                      const LabelRef& current, const Array<LabelRef>& below);
void applyLyricColours(int lyricColour, int highlightColour);
// Empties all eleven captions.
void clearLyricLabels();
// Shows the last entry at or before `position` (ms); redraws only when that entry
// changed unless `force`, and moves the fill of a karaoke line. False when there is
// nothing to show or nowhere to show it (no lyrics window, no bar shown).
bool updateLyricDisplay(int position, bool force);
// updateLyricDisplay(position, false) that also gives the milliseconds from `position`
// until what the lines show next changes, from the same timeline: the next entry
// starts, or on a karaoke line the next word starts or the fill moves on by a pixel (at
// most one step every kFillStepMs, and every frame of the screen), the bar's fill
// included. -1 when nothing more changes or nothing is drawn. `onTime`, when given, tells
// whether that change is due at that moment (an entry or a word starts) rather than the
// fill's next step, which may come a little later.
int updateLyricDisplayAndTimeNext(int position, bool* onTime = nullptr);
// The shortest step between two moves of a karaoke line's fill: 30 steps a second still
// look smooth, at half the paints of one a frame of a 60 Hz screen.
inline constexpr int kFillStepMs = 33;
// When what a view of the lines shows next changes: in `ms` milliseconds, -1 for never;
// `onTime` when the change is due at that moment (an entry or a word starts), not when
// it is the fill's next step.
struct NextChange {
    int ms = -1;
    bool onTime = true;
};
// When a karaoke line's fill, drawn by `look` and standing at `word`, next changes: the
// next word starts, or the fill moves on by a pixel, at most once every kFillStepMs and
// once a frame of the screen.
NextChange nextFillChange(const NextWord& word, const LyricLineLook& look);
// Entry k (0 = before the first entry) in the middle, its neighbours around it, " "
// where the timeline has no entry; plain lyrics from the top.
void showLyricLines(const LyricTimeline& timeline, int k);

// A view of the lines besides the lyrics window's labels (the desktop lyrics bar), told
// what to show at every update of the labels, also while the lyrics window is closed.
class LyricLinesView {
  public:
    virtual ~LyricLinesView() = default;
    // Entry `k` of `timeline` (0 = before the first) at `position`; returns when what the
    // view shows next changes.
    virtual NextChange showEntry(const LyricTimeline& timeline, int k, int position) = 0;
    // No lines are drawn (a search started or found nothing).
    virtual void showNoLines() = 0;
    // Wakes the lines for their next change while the view is shown, in place of the
    // lyrics window's timer, so that they go on while that window is closed.
    virtual FormTimer& lyricTimer() = 0;
};
// The view shown now, nullptr for none.
void setLyricLinesView(LyricLinesView* view);
LyricLinesView* lyricLinesView();

const LyricLabels& lyricLabels();
// Index of the lyric line last drawn.
int shownLyricLine();
// Back to no labels and no line drawn.
void resetLyricDisplay();

} // namespace lyrics
