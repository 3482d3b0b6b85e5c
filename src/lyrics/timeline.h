#pragma once
// The lyric timeline: the start time of each lyric entry and its text (g_lyricTimes and
// g_lyricLines). Both arrays live in one immutable snapshot that is replaced whole, so a
// reader on any thread always sees two arrays of equal length from the same parse.

#include "shell/text.h"

#include <memory>

struct LyricTimeline {
    Array<int> times;  // milliseconds, ascending
    Array<Text> lines; // parallel to times
    bool operator==(const LyricTimeline&) const = default;
};

// The current timeline; never null (empty before the first lyric file).
std::shared_ptr<const LyricTimeline> lyricTimeline();
void publishLyricTimeline(LyricTimeline timeline);
// Back to the empty timeline (start-up, clean-up).
void clearLyricTimeline();
