#pragma once
// What every parsed timeline promises, whatever the text it came from.

#include "fuzz_check.h"
#include "lyrics/lrc.h"
#include "lyrics/timeline.h"
#include <climits>

inline void requireWellFormed(const lyrics::LyricTimeline& timeline) {
    require(timeline.times.count() == timeline.lines.count(), "one text per time");
    require(timeline.words.empty() || timeline.words.count() == timeline.times.count(),
            "word times for every entry or none");
    require(timeline.times.empty() || timeline.plainLines.empty(), "timed or plain, not both");
    for (int i = 1; i <= timeline.times.count(); ++i) {
        require(timeline.times[i] >= 0, "no time before 0");
        require(i == 1 || timeline.times[i - 1] <= timeline.times[i], "times ascend");
    }
    for (const Array<Text>* lines : {&timeline.lines, &timeline.plainLines})
        for (const Text& line : *lines) {
            require(line.find_first_of("\r\n") == Text::npos, "no line end in a shown text");
            require(line.size() <= 2 * lyrics::kMaxLyricLineChars, "long lines cut");
        }
    for (int i = 1; i <= timeline.words.count(); ++i) {
        const lyrics::WordTimes& words = timeline.words[i];
        for (int w = 1; w <= words.count(); ++w) {
            require(words[w].byte >= 0 && words[w].byte <= TextLength(timeline.lines[i]),
                    "words inside their text");
            require(w == 1 || (words[w - 1].offset <= words[w].offset &&
                               words[w - 1].byte <= words[w].byte),
                    "words in order");
        }
        const int time = timeline.times[i];
        for (int position : {time - 1, time, time > INT_MAX - 700 ? INT_MAX : time + 700})
            if (auto progress = lyrics::karaokeProgress(timeline, i, position))
                require(progress->wordStart <= progress->wordEnd && progress->fraction >= 0 &&
                            progress->fraction <= 1,
                        "progress inside its word");
    }
}
