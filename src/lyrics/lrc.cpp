#include "lyrics/lrc.h"

#include <utility>
#include <vector>

int timeTagToMs(const Text& tag) {
    Array<Text> parts = SplitText(tag, ":");
    // Each product is a double on its own and only their sum is truncated: 00:01.005
    // gives 1004, as it always has.
    double ms = parts.count() == 2 ? ToNumber(parts[1]) * 60000.0 + ToNumber(parts[2]) * 1000.0
                                   : ToNumber(tag) * 1000.0;
    return ToInteger(ms); // truncates; a tag such as [99999999999] saturates
}

LyricTimeline buildTimeline(Array<TimelineRecord> records, const Array<Text>& texts) {
    std::vector<TimelineRecord> r(records.begin(), records.end());
    LyricTimeline timeline;
    for (std::size_t i = 0; i < r.size(); ++i) {
        for (std::size_t j = i + 1; j < r.size(); ++j)
            if (r[j].time < r[i].time)
                std::swap(r[i], r[j]);
        timeline.times.add(r[i].time);
        timeline.lines.add(texts[r[i].line]);
    }
    return timeline;
}

bool parseLrc(const Text& text, LyricTimeline& timeline) {
    timeline = {};
    if (text.empty())
        return false;
    // "[a][b]text" becomes "[a]b]text": both tags end up before the one text.
    Text lines = ReplaceText(ReplaceText(text, "][", "]"), "[", "\r\n");

    Array<Text> texts;
    Array<TimelineRecord> records;
    for (Text piece : SplitText(lines, "\r\n")) {
        if (FindText(piece, "]") < 0)
            continue;
        // A tag-only line keeps an empty text instead of losing its last tag.
        if (piece.back() == ']')
            piece += ' ';
        Array<Text> parts = SplitText(piece, "]");
        texts.add(TrimSpaces(parts[parts.count()]));
        for (int i = 1; i < parts.count(); ++i)
            records.add({timeTagToMs(parts[i]), texts.count()});
    }
    timeline = buildTimeline(std::move(records), texts);
    return !texts.empty();
}
