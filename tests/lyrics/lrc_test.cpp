#include "lyrics/lrc.h"

#include <climits>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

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
        {"01:02:", 62000},           // two pieces: the empty one after the last ":" is none
        {"01::", 60000},             // "01" and an empty piece between the two ":"
        {":", 0},
        {"1:2:3:", 1000},
        {"00:12.", 12000},
        {"00:.5", 500},
        {"00:1.2.3", 1200}, // the number stops at the second "."
        {"00:1e1", 10000},  // an exponent belongs to the number
        {"00:0.0000000000000000012", 0},
        {"00:0000000000000000012.5", 12500}, // more digits than a double holds exactly
        {"00:12.345678901234567", 12345},
        {"00:1\x81:2", 1000}, // a ":" that is a trail byte splits nothing
        {"00:5\x81", 5000},   // a lone lead byte at the end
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

// The parser and the sort as the player first wrote them: text operations over the whole
// text, and the plain exchange sort. The faster ones must give the same results.
// Up to `maxAtoms` - 1 atoms drawn at random, joined.
template <std::size_t N>
Text randomText(std::mt19937& random, const char* const (&atoms)[N], unsigned maxAtoms) {
    Text text;
    for (unsigned i = random() % maxAtoms; i > 0; --i)
        text += atoms[random() % N];
    return text;
}

int referenceTagToMs(const Text& tag) {
    Array<Text> parts = SplitText(tag, ":");
    double ms = parts.count() == 2 ? ToNumber(parts[1]) * 60000.0 + ToNumber(parts[2]) * 1000.0
                                   : ToNumber(tag) * 1000.0;
    return ToInteger(ms);
}

LyricTimeline referenceTimeline(Array<TimelineRecord> records, const Array<Text>& texts) {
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

std::pair<bool, LyricTimeline> referenceParse(const Text& text) {
    if (text.empty())
        return {false, {}};
    Text lines = ReplaceText(ReplaceText(text, "][", "]"), "[", "\r\n");
    Array<Text> texts;
    Array<TimelineRecord> records;
    for (Text piece : SplitText(lines, "\r\n")) {
        if (FindText(piece, "]") < 0)
            continue;
        if (piece.back() == ']')
            piece += ' ';
        Array<Text> parts = SplitText(piece, "]");
        texts.add(TrimSpaces(parts[parts.count()]));
        for (int i = 1; i < parts.count(); ++i)
            records.add({referenceTagToMs(parts[i]), texts.count()});
    }
    return {!texts.empty(), referenceTimeline(records, texts)};
}

// Records whose line numbers are their file positions, so the timeline's texts show
// exactly where each record went.
TEST(BuildTimeline, SameOrderAsThePlainExchangeSortOnRandomTimes) {
    std::mt19937 random(20261213);
    struct Shape {
        int runs;
        int maxLength;
        int maxTime; // few distinct times give long runs of equal ones
    } shapes[] = {
        {20000, 12, 1}, {20000, 12, 3}, {20000, 16, 8},   {300, 300, 2},
        {300, 300, 20}, {30, 2000, 5},  {30, 2000, 3000},
    };
    for (const Shape& shape : shapes) {
        for (int run = 0; run < shape.runs; ++run) {
            const int n = static_cast<int>(random() % (shape.maxLength + 1));
            Array<Text> texts;
            Array<TimelineRecord> records;
            for (int i = 1; i <= n; ++i) {
                texts.add(ToText(i));
                records.add({static_cast<int>(random() % (shape.maxTime + 1)), i});
            }
            LyricTimeline expected = referenceTimeline(records, texts);
            ASSERT_EQ(buildTimeline(records, texts), expected)
                << n << " records, times 0.." << shape.maxTime << ", run " << run;
        }
    }
}

TEST(BuildTimeline, SameOrderAsThePlainExchangeSortOnShapedTimes) {
    const int n = 600;
    struct Case {
        const char* name;
        int (*time)(int i);
    } cases[] = {
        {"falling", [](int i) { return n - i; }},
        {"rising", [](int i) { return i; }},
        {"all equal", [](int) { return 7; }},
        {"saw teeth", [](int i) { return i % 10; }},
        {"falling pairs", [](int i) { return (n - i) / 2; }},
        {"one smaller record last", [](int i) { return i == n ? 0 : 1; }},
        {"negative and extreme",
         [](int i) { return i % 3 == 0 ? INT_MIN : (i % 3 == 1 ? INT_MAX : -i % 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Array<Text> texts;
        Array<TimelineRecord> records;
        for (int i = 1; i <= n; ++i) {
            texts.add(ToText(i));
            records.add({c.time(i), i});
        }
        EXPECT_EQ(buildTimeline(records, texts), referenceTimeline(records, texts));
    }
}

// Random texts over the bytes the parser reacts to: brackets, line breaks, the pieces
// of time tags, spaces of both widths, and lead bytes that turn the next byte into the
// second half of a character.
TEST(ParseLrc, SameTimelineAsTheTextOperationsOnRandomTexts) {
    static const char* const atoms[] = {
        "[", "]",  "][",   "\r\n", "\r",   "\n",   ":", ".",  "0", "1", "5", "12", "59.99",
        " ", "　", "\x81", "\xA1", "\xA3", "\xB0", "a", "歌", "-", "+", "e", "\t", "[00:01.50]",
    };
    std::mt19937 random(1213);
    for (int run = 0; run < 30000; ++run) {
        const Text text = randomText(random, atoms, 40);
        auto [found, expected] = referenceParse(text);
        LyricTimeline timeline;
        ASSERT_EQ(parseLrc(text, timeline), found) << "text: " << text;
        ASSERT_EQ(timeline, expected) << "text: " << text;
    }
}

TEST(TimeTagToMs, SameAsTheTextOperationsOnRandomTags) {
    static const char* const atoms[] = {
        ":", ".", "0", "1", "7",    "9",        "00", "59", " ",        "-",
        "+", "e", "E", "x", "\x81", "\xA3\xB1", "１", "．", "99999999",
    };
    std::mt19937 random(31);
    for (int run = 0; run < 50000; ++run) {
        const Text tag = randomText(random, atoms, 10);
        ASSERT_EQ(timeTagToMs(tag), referenceTagToMs(tag)) << "tag: " << tag;
    }
}

} // namespace
