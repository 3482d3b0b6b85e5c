#pragma once
// The lyric timeline: the start time of each lyric entry and its text (times and
// lines), the word times of karaoke lines, or the lines of lyrics without any time
// tag. Everything lives in one immutable snapshot that is replaced whole, so a reader on
// any thread always sees arrays of equal length from the same parse.

#include "text/text.h"

#include <memory>
#include <optional>

namespace lyrics {

// One word of a karaoke line: it starts `offset` milliseconds after its entry's time, at
// byte `byte` of the entry's text, and runs to the next word (or the end of the text).
struct WordTime {
    int offset;
    int byte;
    bool operator==(const WordTime&) const = default;
};
using WordTimes = Array<WordTime>; // ascending in both offset and byte

struct LyricTimeline {
    Array<int> times;  // milliseconds, ascending
    Array<Text> lines; // parallel to times
    // Parallel to times when at least one entry has word times, else empty; an entry
    // without word times has an empty list.
    Array<WordTimes> words;
    // Lyrics without any time tag, shown as they stand; only when times is empty.
    Array<Text> plainLines;
    // The lyric file they were read from; empty for lyrics from elsewhere.
    Text source;
    // The same lyrics, wherever they were read from.
    bool operator==(const LyricTimeline& other) const {
        return times == other.times && lines == other.lines && words == other.words &&
               plainLines == other.plainLines;
    }

    // Something to show: timed entries or plain lines.
    bool empty() const { return times.empty() && plainLines.empty(); }
};

// How much of a karaoke line is sung: the bytes before `wordStart` are, the word that
// runs from `wordStart` to `wordEnd` is `fraction` (0..1) through.
struct KaraokeProgress {
    int wordStart = 0;
    int wordEnd = 0;
    double fraction = 0;
    bool operator==(const KaraokeProgress&) const = default;
};

// Progress of entry `k` (1-based) at `position`, or nothing when the entry has no word
// times. A word runs until the next one starts; the last word, which has no end time,
// is sung at once when it starts.
std::optional<KaraokeProgress> karaokeProgress(const LyricTimeline& timeline, int k, int position);

// When karaoke entry `k` next changes after `position` (at or after the entry's time):
// the next word starts in `waitMs` milliseconds, and the word being sung until then
// lasts `sungWordMs` (0 before the first word). Nothing when the entry has no word
// times or its last word has begun.
struct NextWord {
    int waitMs;
    int sungWordMs;
};
std::optional<NextWord> nextKaraokeWord(const LyricTimeline& timeline, int k, int position);

// The current timeline; never null (empty before the first lyric file).
std::shared_ptr<const LyricTimeline> lyricTimeline();
void publishLyricTimeline(LyricTimeline timeline);
// Back to the empty timeline (start-up, clean-up).
void clearLyricTimeline();

} // namespace lyrics
