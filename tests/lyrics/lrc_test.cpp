#include "lyrics/lrc.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

namespace lyrics {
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
        {"01:02:03", 62030}, // mm:ss:xx: hundredths after a colon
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
        {"1:2:3:", 62300},
        {"1:2:3:4", 1000}, // four parts: the whole tag's number is 1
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

// A text and the timeline it gives.
struct ParseCase {
    const char* name;
    Text text;
    LyricTimeline expected;
};

// Each text replaces whatever timeline stood before.
template <std::size_t N> void expectTimelines(const ParseCase (&cases)[N]) {
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        LyricTimeline timeline = timelineOf({{1, "left over from before"}});
        EXPECT_EQ(parseLrc(c.text, timeline), !c.expected.empty());
        EXPECT_EQ(timeline, c.expected);
    }
}

// A timeline of entries without word times.
TEST(ParseLrc, TextsToTimelines) {
    const ParseCase cases[] = {
        {"one line", "[00:12.50]abc", timelineOf({{12500, "abc"}})},
        {"two tags, one text", "[00:12.00][01:30.50]refrain",
         timelineOf({{12000, "refrain"}, {90500, "refrain"}})},
        {"tags separated by blanks", "[00:01.00] [00:02.00]\t[00:03.00]text",
         timelineOf({{1000, "text"}, {2000, "text"}, {3000, "text"}})},
        {"ID tags make no entry",
         "[ti:Title]\r\n[ar:Someone]\r\n[length: 03:25]\r\n[la:zh]\r\n[00:01]a",
         timelineOf({{1000, "a"}})},
        {"a positive offset shows lines earlier, never before 0",
         "[offset:500]\n[00:01.00]a\n[00:00.20]b", timelineOf({{0, "b"}, {500, "a"}})},
        {"a negative offset shows them later, wherever it stands", "[00:01]a\n[offset:-250]",
         timelineOf({{1250, "a"}})},
        {"an offset before a time tag on one line", "[OFFSET:+100][00:01]a",
         timelineOf({{900, "a"}})},
        {"mm:ss:xx", "[01:02:03]x", timelineOf({{62030, "x"}})},
        {"CR LF, LF and CR end lines and are not shown",
         "[00:01]a\r\n[00:02]b\n[00:03]c\r[00:04]d\n",
         timelineOf({{1000, "a"}, {2000, "b"}, {3000, "c"}, {4000, "d"}})},
        {"text before the first tag is dropped", "title\r\n[00:01]a", timelineOf({{1000, "a"}})},
        {"a ] inside the text stays", "[00:01]a]b", timelineOf({{1000, "a]b"}})},
        {"a bracket that is no tag is text", "[00:01][Chorus] la <3",
         timelineOf({{1000, "[Chorus] la <3"}})},
        {"ASCII and full-width spaces are trimmed, nothing else", "[00:01]　 歌词\t 　",
         timelineOf({{1000, "歌词\t"}})},
        {"equal times in exchange-sort order", "[00:05]a\n[00:05]b\n[00:03]c",
         timelineOf({{3000, "c"}, {5000, "b"}, {5000, "a"}})},
        {"a ] that is a trail byte is no bracket", "[00:01]x\x81]y",
         timelineOf({{1000, "x\x81]y"}})},
        {"a tag-only line is an empty entry", "[00:01]\n[00:02]b",
         timelineOf({{1000, ""}, {2000, "b"}})},
        {"only ID tags: nothing", "[ti:x]\r\n[ar:y]\r\n", {}},
        {"blank lines: nothing", "  \r\n\r\n\t", {}},
        {"empty", "", {}},
    };
    expectTimelines(cases);
}

// Lyric sites and long recordings also write a line's time as seconds alone or with
// hours in front; words inside a line still need a ":" to be times.
TEST(ParseLrc, SecondsOnlyAndHourTags) {
    const ParseCase cases[] = {
        {"whole seconds", "[35]a", timelineOf({{35000, "a"}})},
        {"seconds with hundredths", "[52.78]b", timelineOf({{52780, "b"}})},
        {"hours, minutes, seconds", "[1:03:56.66]c", timelineOf({{3836660, "c"}})},
        {"hours with blanks around", "[ 0:00:01.5 ]d", timelineOf({{1500, "d"}})},
        {"mixed with minute tags, in time order", "[00:40]x\r\n[35]y\r\n[0:00:36.00]z",
         timelineOf({{35000, "y"}, {36000, "z"}, {40000, "x"}})},
        {"three pieces without a fraction stay mm:ss:xx", "[01:02:03]e",
         timelineOf({{62030, "e"}})},
        {"a number inside the text is no word", "[12]I <3 you [2]",
         timelineOf({{12000, "I <3 you [2]"}})},
        {"a seconds tag before a time tag", "[5][00:06]f", timelineOf({{5000, "f"}, {6000, "f"}})},
        {"an offset moves them too", "[offset:500]\n[1.5]g", timelineOf({{1000, "g"}})},
        {"a letter makes it no tag", "[00:01]a\r\n[35s]h", timelineOf({{1000, "a"}})},
    };
    expectTimelines(cases);
}

TEST(ParseLrc, WordTimesLeaveTheTextAndStayAsOffsetsFromTheLine) {
    struct Case {
        const char* name;
        Text text;
        Array<int> times;
        Text line;
        WordTimes words;
        int offset = 0;
    } cases[] = {
        {"angle-bracket word tags",
         "[00:01.00]<00:01.00>Hel<00:01.50>lo <00:02.00>world<00:03.00>",
         {1000},
         "Hello world",
         {{0, 0}, {500, 3}, {1000, 6}, {2000, 11}}},
        {"square-bracket tags after the first text",
         "[00:01]歌[00:02]词",
         {1000},
         "歌词",
         {{0, 0}, {1000, 2}}},
        {"trimmed spaces move the words",
         "[00:01]  <00:02>a <00:03>b  <00:04>",
         {1000},
         "a b",
         {{1000, 0}, {2000, 2}, {3000, 3}}},
        {"a word earlier than the one before starts with it",
         "[00:05]<00:05>a<00:04>b",
         {5000},
         "ab",
         {{0, 0}, {0, 1}}},
        {"one karaoke line under two tags and an offset",
         "[offset:1000][00:10][00:20]<00:10>x<00:10.5>y",
         {9000, 19000},
         "xy",
         {{0, 0}, {500, 1}},
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LyricTimeline timeline;
        ASSERT_TRUE(parseLrc(c.text + "\r\n[09:00]after", timeline));
        LyricTimeline expected;
        for (int time : c.times) {
            expected.times.add(time);
            expected.lines.add(c.line);
            expected.words.add(c.words);
        }
        expected.times.add(540000 - c.offset);
        expected.lines.add("after");
        expected.words.add({});
        EXPECT_EQ(timeline, expected);
    }
}

TEST(ParseLrc, PlainLyricsAreLinesAsTheyStand) {
    LyricTimeline timeline;
    ASSERT_TRUE(parseLrc(
        "[ti:Song]\r\n\r\n第一行\r\n  第二行 \r\n\r\n[Chorus]\r\nno tags [here\r\n\r\n", timeline));
    EXPECT_TRUE(timeline.times.empty());
    EXPECT_EQ(timeline.plainLines,
              (Array<Text>{"第一行", "第二行", "", "[Chorus]", "no tags [here"}));
    ASSERT_TRUE(parseLrc("plain\r\n[00:01]timed", timeline));
    EXPECT_TRUE(timeline.plainLines.empty()) << "one time tag makes a timed file";
}

TEST(ParseLrc, LongLinesAreCutToAThousandCharacters) {
    const Text wide = RepeatText(1500, "字");
    const Text narrow = RepeatText(999, "a");
    struct Case {
        const char* name;
        Text line;
        Text shown;
    } cases[] = {
        {"two-byte characters", "[00:01]" + wide + "<00:09>tail", RepeatText(1000, "字")},
        {"one-byte characters, the last one two-byte", "[00:01]" + narrow + "字字", narrow + "字"},
        {"plain lyrics too", wide, RepeatText(1000, "字")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LyricTimeline timeline;
        ASSERT_TRUE(parseLrc(c.line + "\r\n", timeline));
        const Text& shown = timeline.times.empty() ? timeline.plainLines[1] : timeline.lines[1];
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(timeline.words.empty()) << "a word tag after the cut is dropped";
    }
}

TEST(KaraokeProgress, WordsFillAsTheyFallDue) {
    // "Hello world" at 10 s: "Hel" from 0, "lo " from 500, "world" from 1000 to 2000.
    LyricTimeline timeline;
    timeline.times = {10000, 20000};
    timeline.lines = {"Hello world", "plain"};
    timeline.words = {{{0, 0}, {500, 3}, {1000, 6}, {2000, 11}}, {}};
    struct Case {
        int position;
        std::optional<KaraokeProgress> progress;
    } cases[] = {
        {9000, KaraokeProgress{}}, // before the line: nothing sung
        {10000, KaraokeProgress{0, 3, 0.0}},
        {10250, KaraokeProgress{0, 3, 0.5}},
        {10500, KaraokeProgress{3, 6, 0.0}},
        {11750, KaraokeProgress{6, 11, 0.75}},
        {12000, KaraokeProgress{11, 11, 1.0}}, // the end mark: all sung
        {99000, KaraokeProgress{11, 11, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(karaokeProgress(timeline, 1, c.position), c.progress);
    }
    EXPECT_EQ(karaokeProgress(timeline, 2, 20000), std::nullopt) << "no word times";
    EXPECT_EQ(karaokeProgress(timeline, 0, 0), std::nullopt) << "before the first entry";
    LyricTimeline late;
    late.times = {1000};
    late.lines = {"ab"};
    late.words = {{{500, 0}, {900, 1}}};
    EXPECT_EQ(karaokeProgress(late, 1, 1200), KaraokeProgress{}) << "first word not yet due";
    EXPECT_EQ(karaokeProgress(late, 1, 1900), (KaraokeProgress{1, 2, 1.0}))
        << "a last word without an end time is sung at once";

    struct Next {
        int position;
        std::optional<NextWord> next;
    } nexts[] = {
        {10000, NextWord{500, 500}}, // "Hel" is sung, "lo " follows in 500 ms
        {10499, NextWord{1, 500}},
        {11750, NextWord{250, 1000}}, // the end mark counts as a word's start
        {12000, std::nullopt},        // nothing starts after the end mark
    };
    for (const Next& n : nexts) {
        SCOPED_TRACE(n.position);
        const std::optional<NextWord> next = nextKaraokeWord(timeline, 1, n.position);
        ASSERT_EQ(next.has_value(), n.next.has_value());
        if (next) {
            EXPECT_EQ(next->waitMs, n.next->waitMs);
            EXPECT_EQ(next->sungWordMs, n.next->sungWordMs);
        }
    }
    EXPECT_FALSE(nextKaraokeWord(timeline, 2, 20000)) << "no word times";
    const std::optional<NextWord> first = nextKaraokeWord(late, 1, 1200);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->waitMs, 300) << "before the first word";
    EXPECT_EQ(first->sungWordMs, 0);
}

// The tag reading and the sort as the player first wrote them: text operations, and the
// plain exchange sort. The faster ones must give the same results.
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
                : parts.count() == 3
                    ? ToNumber(parts[1]) * 60000.0 + ToNumber(parts[2] + "." + parts[3]) * 1000.0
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

// Random texts over the bytes the parser reacts to: whatever the text, the timeline keeps
// its promises.
TEST(ParseLrc, TimelinePromisesHoldOnRandomTexts) {
    static const char* const atoms[] = {
        "[",  "]", "<",  ">",     "\r\n",       "\r",      "\n",   ":",        ".",          "0",
        "1",  "5", "12", "59.99", " ",          "　",      "\x81", "\xA1",     "\xA3",       "a",
        "歌", "-", "+",  "\t",    "[00:01.50]", "<00:02>", "[ti:", "[offset:", "[01:02:03]",
    };
    std::mt19937 random(1213);
    for (int run = 0; run < 30000; ++run) {
        const Text text = randomText(random, atoms, 40);
        LyricTimeline timeline;
        const bool shown = parseLrc(text, timeline);
        SCOPED_TRACE(text);
        ASSERT_EQ(shown, !timeline.empty());
        ASSERT_EQ(timeline.lines.count(), timeline.times.count());
        ASSERT_TRUE(timeline.words.empty() || timeline.words.count() == timeline.times.count());
        ASSERT_TRUE(timeline.times.empty() || timeline.plainLines.empty());
        ASSERT_TRUE(std::is_sorted(timeline.times.begin(), timeline.times.end()));
        ASSERT_TRUE(timeline.times.empty() || timeline.times[1] >= 0);
        for (const Array<Text>* lines : {&timeline.lines, &timeline.plainLines})
            for (const Text& line : *lines)
                ASSERT_EQ(line.find_first_of("\r\n"), Text::npos);
        for (int i = 1; i <= timeline.words.count(); ++i)
            for (const WordTime& word : timeline.words[i])
                ASSERT_LE(word.byte, TextLength(timeline.lines[i]));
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
} // namespace lyrics
