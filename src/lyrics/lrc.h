#pragma once
// LRC lyric text to timeline. Each line of the text may start with time tags
// ([mm:ss.xx], also [h:mm:ss.xx] and seconds alone, [ss.xx]; several of them, blanks
// between), which all carry the line's text; ID tags
// ([ti:...], [ar:...], any [letters:text]) are metadata and make no entry; [offset:N]
// moves every time N milliseconds earlier. Time tags inside a line (<mm:ss.xx>, or
// [mm:ss.xx] after the first text) are the times of its words. A text without any time
// tag is plain lyrics. Pure: no globals, no Qt.

#include "lyrics/timeline.h"
#include "text/text.h"

namespace lyrics {

// One time tag of one lyric line.
struct TimelineRecord {
    int time; // milliseconds
    int line; // 1-based index into the line texts
    bool operator==(const TimelineRecord&) const = default;
};

// Longest shown text of one line, in characters; the rest of a longer line is cut off.
constexpr int kMaxLyricLineChars = 1000;

// "mm:ss.xx" (also "mm:ss:xx") as minutes and seconds; any other shape as the whole
// tag's number of seconds. Fractions are truncated to whole milliseconds.
int timeTagToMs(const Text& tag);

// Orders the records by time exactly as the lyric player's exchange sort does, whose
// order for equal times lyric files rely on (times 5, 5, 3 in file order end as 3, the
// second 5, the first 5), in O(n log n), and pairs each time with its line text and,
// when `words` is not empty (it is then parallel to `texts`), with its word times.
LyricTimeline buildTimeline(Array<TimelineRecord> records, const Array<Text>& texts,
                            const Array<WordTimes>& words = {});

// Replaces `timeline` by the timeline of `text` (GBK), or by its plain lines when it
// holds no time tag. True when there is something to show.
[[nodiscard]] bool parseLrc(const Text& text, LyricTimeline& timeline);

} // namespace lyrics
