#pragma once
// What every parsed timeline promises, whatever the text it came from.

#include "fuzz_check.h"
#include "lyrics/timeline.h"

inline void requireWellFormed(const LyricTimeline& timeline) {
    require(timeline.times.count() == timeline.lines.count(), "one text per time");
    for (int i = 2; i <= timeline.times.count(); ++i)
        require(timeline.times[i - 1] <= timeline.times[i], "times ascend");
}
