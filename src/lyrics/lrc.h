#pragma once
// LRC lyric text to timeline. This is not a strict LRC grammar: it works by replacing
// and splitting text, so every bracketed tag (metadata such as [ti:...] included) is a
// timed entry and every "[" ends a line. Pure: no globals, no Qt.

#include "lyrics/timeline.h"
#include "shell/text.h"

// One time tag of one lyric line.
struct TimelineRecord {
    int time; // milliseconds
    int line; // 1-based index into the line texts
    bool operator==(const TimelineRecord&) const = default;
};

// "mm:ss.xx" as minutes and seconds; any other shape as the whole tag's number of seconds.
int timeTagToMs(const Text& tag);

// Orders the records by time exactly as the lyric player's exchange sort does, whose
// order for equal times lyric files rely on (times 5, 5, 3 in file order end as 3, the
// second 5, the first 5), in O(n log n), and pairs each time with its line text.
LyricTimeline buildTimeline(Array<TimelineRecord> records, const Array<Text>& texts);

// Replaces `timeline` by the timeline of `text` (GBK). True if at least one tagged line
// was found; an empty text or one without any "]" gives an empty timeline and false.
bool parseLrc(const Text& text, LyricTimeline& timeline);
