#include "lyrics/lrc.h"

#include <gtest/gtest.h>

namespace {

struct Entry {
    int time;
    Text line;
};

LyricTimeline timelineOf(std::initializer_list<Entry> entries) {
    LyricTimeline timeline;
    for (const Entry& e : entries) {
        timeline.times.add(e.time);
        timeline.lines.add(e.line);
    }
    return timeline;
}

TEST(TimeTagToMs, ShapesOfTags) {
    struct Case {
        Text tag;
        int ms;
    } cases[] = {
        {"00:12.50", 12500},
        {"01:30.50", 90500},
        {"00:01.005", 1004}, // each product is a double, the sum is truncated
        {"12.5", 12500},     // no ":": the whole tag is seconds
        {"01:02:03", 1000},  // three parts: the whole tag's number is 1
        {"ti:Title", 0},
        {"offset:500", 500000},
        {"", 0},
        {"12:", 12000},       // the empty piece after a trailing ":" does not count
        {":05", 5000},        // an empty first piece does
        {"-01:30", -30000},   // the sign belongs to the minutes only
        {"００:１２", 12000}, // full-width digits are read as digits
        {" 01:05.9", 65900},
        {"99999999999", 2147483647}, // saturates instead of overflowing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(timeTagToMs(c.tag), c.ms);
    }
}

TEST(BuildTimeline, ExchangeSortOrderForEqualTimes) {
    Array<Text> texts{"first", "second", "third", "fourth"};
    struct Case {
        const char* name;
        Array<TimelineRecord> records;
        LyricTimeline expected;
    } cases[] = {
        {"5, 5, 3",
         {{5, 1}, {5, 2}, {3, 3}},
         timelineOf({{3, "third"}, {5, "second"}, {5, "first"}})},
        {"already sorted",
         {{1, 1}, {2, 2}, {2, 3}},
         timelineOf({{1, "first"}, {2, "second"}, {2, "third"}})},
        {"7, 7, 7, 1",
         {{7, 1}, {7, 2}, {7, 3}, {1, 4}},
         timelineOf({{1, "fourth"}, {7, "second"}, {7, "third"}, {7, "first"}})},
        {"one line under two tags", {{9, 2}, {4, 2}}, timelineOf({{4, "second"}, {9, "second"}})},
        {"no records", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(buildTimeline(c.records, texts), c.expected);
    }
}

TEST(ParseLrc, TextsToTimelines) {
    struct Case {
        const char* name;
        Text text;
        bool found;
        LyricTimeline expected;
    } cases[] = {
        {"one line", "[00:12.50]abc", true, timelineOf({{12500, "abc"}})},
        {"two tags, one text", "[00:12.00][01:30.50]refrain", true,
         timelineOf({{12000, "refrain"}, {90500, "refrain"}})},
        {"metadata is an entry too", "[ti:Title]\r\n[offset:500]\r\n[00:01]a", true,
         timelineOf({{0, ""}, {1000, "a"}, {500000, ""}})},
        {"CR LF lines", "[00:02]b\r\n[00:01]a\r\n", true, timelineOf({{1000, "a"}, {2000, "b"}})},
        {"LF lines keep their line feed", "[00:01]a\n[00:02]b\n", true,
         timelineOf({{1000, "a\n"}, {2000, "b\n"}})},
        {"text before the first tag is dropped", "title\r\n[00:01]a", true,
         timelineOf({{1000, "a"}})},
        {"a [ without ] drops the rest", "[00:01]a[b", true, timelineOf({{1000, "a"}})},
        {"a [ starts a further entry", "[00:01]a[00:02]b", true,
         timelineOf({{1000, "a"}, {2000, "b"}})},
        {"a ] splits off one more tag", "[00:01]a]b", true, timelineOf({{0, "b"}, {1000, "b"}})},
        {"ASCII and full-width spaces are trimmed, nothing else", "[00:01]　 歌词\t 　", true,
         timelineOf({{1000, "歌词\t"}})},
        {"equal times in exchange-sort order", "[00:05]a[00:05]b[00:03]c", true,
         timelineOf({{3000, "c"}, {5000, "b"}, {5000, "a"}})},
        {"a ] that is a trail byte is no bracket", "[00:01]x\x81]y", true,
         timelineOf({{1000, "x\x81]y"}})},
        {"a tag-only line ending in a trail-byte ]", "[00:01]\x81]", true,
         timelineOf({{1000, "\x81]"}})},
        {"a [ that is a trail byte ends no line", "[00:01]a\x81[00:02]b", true,
         timelineOf({{1000, "b"}, {2000, "b"}})},
        {"no ] at all", "no tags [here", false, {}},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LyricTimeline timeline = timelineOf({{1, "left over from before"}});
        EXPECT_EQ(parseLrc(c.text, timeline), c.found);
        EXPECT_EQ(timeline, c.expected);
    }
}

} // namespace
