// Text, byte-array and number operations on GBK texts. Narrow literals are GBK here.
// Characters whose second byte is an ASCII character make the scanning cases:
//   癮 = B0 61 ("a" as second byte), 癆 = B0 41 ("A"), 皘 = B0 7C ("|"),
//   啊 = B0 A1 (its second byte equals the first byte of the full-width space A1 A1).

#include "text/numbers.h"
#include "text/text.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

TEST(TextOps, CutsByBytePositions) {
    struct Case {
        Text got, want;
    };
    const Case cases[] = {
        {TextLeft("abc", 2), "ab"},
        {TextLeft("abc", 9), "abc"},
        {TextLeft("abc", 0), ""},
        {TextRight("abc", 2), "bc"},
        {TextRight("abc", 9), "abc"},
        {TextRight("abc", -1), ""},
        {TextMid("abcd", 2, 2), "bc"},
        {TextMid("abcd", 3, 9), "cd"},
        {TextMid("abcd", 0, 2), ""},
        {TextMid("abcd", 5, 1), ""},
        {TextMid("abcd", 1, 0), ""},
        {TextMid("中文", 3, 2), "文"},
        {Spaces(3), "   "},
        {Spaces(0), ""},
        {RepeatText(3, "ab"), "ababab"},
        {RepeatText(-1, "ab"), ""},
        {CharFromCode(65), "A"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, cases[i].want);
    }
    EXPECT_EQ(TextLength("中a"), 3);
}

TEST(TextOps, FindTextNeverMatchesInsideATwoByteCharacter) {
    struct Case {
        Text text, search;
        int start;
        bool ignoreCase;
        int want;
    };
    const Case cases[] = {
        {"癮a", "a", 1, false, 3},        // the "a" inside 癮 is skipped
        {"癮", "a", 1, false, -1},        //
        {"癮a", "a", 2, false, 3},        // a start inside a character
        {"癮", "A", 1, true, -1},         // no case folding of a second byte
        {"x癆", "癮", 1, true, -1},       // two-byte characters compare exactly
        {"皘|", "|", 1, false, 3},        //
        {"中文中文", "文", 1, false, 3},  //
        {"中文中文", "文", 4, false, 7},  //
        {"abcabc", "c", 4, false, 6},     //
        {"abcabc", "c", 7, false, -1},    // start past the end
        {"abcabc", "c", 0, false, 3},     // start below 1 counts as 1
        {"Hello", "LL", 1, true, 3},      //
        {"Hello", "LL", 1, false, -1},    //
        {"abc", "", 1, false, 1},         // empty search in a non-empty text
        {"", "", 1, false, -1},           //
        {"", "a", 1, false, -1},          //
        {"ab\xB0", "\xB0", 1, false, -1}, // a lone lead byte at the end ends the scan
        {"abc", "abcd", 1, false, -1},    //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.search);
        EXPECT_EQ(FindText(c.text, c.search, c.start, c.ignoreCase), c.want);
    }
}

TEST(TextOps, ReplaceTextScansCharactersOnce) {
    struct Case {
        Text got, want;
    };
    const Case cases[] = {
        {ReplaceText("癮a", "a", "b"), "癮b"},
        {ReplaceText("中a文a", "a"), "中文"},
        {ReplaceText("aaaa", "a", "b", 2, 2), "abba"},
        {ReplaceText("aa", "a", "aa"), "aaaa"}, // replacements are not scanned again
        {ReplaceText("abab", "ab", "b"), "bb"},
        {ReplaceText("Abab", "a", "x", 1, -1, false), "xbxb"},
        {ReplaceText("Abab", "a", "x"), "Abxb"},
        {ReplaceText("癆a", "A", "x", 1, -1, false), "癆x"},
        {ReplaceText("abc", "b", "x", 1, 0), "abc"},
        {ReplaceText("abc", "", "x"), "abc"},
        {ReplaceText("abc", "b", "x", 9), "abc"},
        {ReplaceText("a,b\xB0", ",", ";"), "a;b\xB0"}, // the lone lead byte is kept
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, cases[i].want);
    }
}

TEST(TextOps, SplitTextKeepsInnerAndLeadingEmptyPieces) {
    struct Case {
        Text text, separator;
        int maxCount;
        Array<Text> want;
    };
    const Case cases[] = {
        {"a*+*b*+*", "*+*", -1, {"a", "b"}},
        {"*+*a", "*+*", -1, {"", "a"}},
        {"a,,b", ",", -1, {"a", "", "b"}},
        {",", ",", -1, {""}},
        {"a,b,c", ",", 2, {"a", "b"}},
        {"a,b,c", ",", 0, {}},
        {"", ",", -1, {}},
        {"abc", "", -1, {"abc"}},
        {"abc", ",", -1, {"abc"}},
        {"癮a癮", "a", -1, {"癮", "癮"}},
        {"皘|x", "|", -1, {"皘", "x"}},
        {"歌词\r\n第二行", "\r\n", -1, {"歌词", "第二行"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.separator);
        EXPECT_EQ(SplitText(c.text, c.separator, c.maxCount), c.want);
    }
}

TEST(TextOps, CaseTrimAndWidthChangesRespectCharacters) {
    struct Case {
        Text got, want;
    };
    const Case cases[] = {
        {TrimSpaces("　 ab c 　"), "ab c"},
        {TrimSpaces("  　"), ""},
        {TrimSpaces("a　b"), "a　b"},
        {TrimSpaces("啊　"), "啊"}, // B0 A1 A1 A1: only the last pair is a space
        {TrimSpaces(" 癮 "), "癮"},
        {TrimSpaces(""), ""},
        {ToUpper("abc癮z"), "ABC癮Z"},
        {ToHalfWidth("ＡＢｃ１２３－．　！"), "ABc123-. !"},
        {ToHalfWidth("＄～癮"), "$~癮"},
        {ToHalfWidth("￥"), "￥"}, // a currency sign, not a full-width dollar
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, cases[i].want);
    }
}

TEST(TextOps, WildcardsStandForWholeCharacters) {
    struct Case {
        Text text, pattern;
        bool want;
    };
    const Case cases[] = {
        {"A.MP3", "*.mp3", true}, {"歌.mp3", "?.mp3", true}, {"歌.mp3", "??.mp3", false},
        {"癮", "?a", false},      {"癆", "癮", false},       {"abc", "a*c", true},
        {"abc", "a*b", false},    {"ab", "***", true},       {"", "*", true},
        {"", "", true},           {"x", "", false},          {"歌曲.LRC", "歌*.lrc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.pattern);
        EXPECT_EQ(MatchesWildcards(c.text, c.pattern), c.want);
    }
}

TEST(TextOps, CompareTextFoldsOnlyAsciiLetters) {
    struct Case {
        Text a, b;
        bool caseSensitive;
        int wantSign;
    };
    const Case cases[] = {
        {"abc", "ABC", false, 0}, {"abc", "ABC", true, 1}, {"癮", "癆", false, 1},
        {"a", "ab", false, -1},   {"中", "a", false, 1},   {"中文", "中文", true, 0},
        {"B", "a", false, 1},     {"", "", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        int got = CompareText(c.a, c.b, c.caseSensitive);
        EXPECT_EQ((got > 0) - (got < 0), c.wantSign);
    }
}

TEST(TextOps, ConvertsNumbersToText) {
    EXPECT_EQ(ToText(std::int64_t{-42}), "-42");
    EXPECT_EQ(ToText(std::int64_t{16777215}), "16777215");
    EXPECT_EQ(ToText(Bytes{'a', 'b', 0, 'c'}), "ab");
    EXPECT_EQ(HexText(255), "FF");
    EXPECT_EQ(HexText(-1), "FFFFFFFF");
}

TEST(TextOps, ToNumberReadsALeadingDecimal) {
    struct Case {
        Text text;
        double want;
    };
    const Case cases[] = {
        {"１２", 12}, {"3.5abc", 3.5}, {"-2.5e2", -250},  {"＋３．５", 3.5}, {"－１", -1},
        {".5", 0.5},  {"1e", 1},       {"1.5e+3x", 1500}, {" 7", 7},         {"0x10", 0},
        {"abc", 0},   {"", 0},         {"-", 0},          {"inf", 0},        {"16777215", 16777215},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ToNumber(c.text), c.want);
    }
}

TEST(TextOps, ToIntegerTruncatesTowardZero) {
    struct Case {
        int got, want;
    };
    const Case cases[] = {
        {ToInteger(Text("１２")), 12},
        {ToInteger(Text("12.9")), 12},
        {ToInteger(Text("-12.9")), -12},
        {ToInteger(Text("abc")), 0},
        {ToInteger(Text("99999999999")), INT_MAX},
        {ToInteger(2.9), 2},
        {ToInteger(-2.9), -2},
        {ToInteger(std::nan("")), 0},
        {ToInteger(1e300), INT_MAX},
        {ToInteger(-1e300), INT_MIN},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, cases[i].want);
    }
}

TEST(ByteOps, CutsConvertsAndReplaces) {
    struct Case {
        Bytes got, want;
    };
    const Case cases[] = {
        {ToBytes(Text("a中")), {'a', 0xD6, 0xD0}},
        {ToBytes(std::int32_t{0x01020304}), {4, 3, 2, 1}},
        {ToBytes(std::int32_t{-1}), {0xFF, 0xFF, 0xFF, 0xFF}},
        {BytesLeft({1, 2, 3}, 2), {1, 2}},
        {BytesLeft({1, 2, 3}, 9), {1, 2, 3}},
        {BytesLeft({1, 2, 3}, 0), {}},
        {BytesMid({1, 2, 3, 4}, 2, 2), {2, 3}},
        {BytesMid({1, 2, 3, 4}, 3, 9), {3, 4}},
        {BytesMid({1, 2, 3, 4}, 0, 1), {}},
        {BytesMid({1, 2, 3, 4}, 5, 1), {}},
        {ReplaceBytes({0, 1, 0, 1}, {0}, {9, 9}), {9, 9, 1, 9, 9, 1}},
        {ReplaceBytes({0, 0, 0, 0}, {0}, {}, 2, 2), {0, 0}},
        {ReplaceBytes({0, 0}, {0, 0, 0}, {1}), {0, 0}},
        {ReplaceBytes({1, 2}, {}, {3}), {1, 2}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, cases[i].want);
    }
    EXPECT_EQ(BytesLength({0, 0, 0}), 3);
}

TEST(NumberOps, DivisionAndSigns) {
    EXPECT_EQ(IntDivide(7, 2), 3);
    EXPECT_EQ(IntDivide(-7, 2), -3);
    EXPECT_EQ(Remainder(-7, 3), -1);
    EXPECT_EQ(Remainder(7, -3), 1);
    EXPECT_EQ(Sign(-0.1), -1);
    EXPECT_EQ(Sign(0.0), 0);
    EXPECT_EQ(Sign(3), 1);
    EXPECT_EQ(Abs(-2.5), 2.5);
    EXPECT_EQ(BitAnd(0xF0F, 0x0FF), 0x00F);
    EXPECT_EQ(BitOr(0xF00, 0x00F), 0xF0F);
}

TEST(NumberOps, FloorTreatsNearIntegersAsIntegers) {
    struct Case {
        double value;
        int want;
    };
    const Case cases[] = {
        {2.9999999999999, 3}, {2.9999, 2},   {-1e-13, 0},          {-0.5, -1}, {2.5, 2},
        {-3.0, -3},           {1.000001, 1}, {0.3 - 0.1 - 0.2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Floor(c.value), c.want);
    }
}

TEST(NumberOps, RoundHalvesAwayFromZero) {
    struct Case {
        double value;
        int places;
        double want;
    };
    const Case cases[] = {
        {2.5, 0, 3},        {1.5, 0, 2},     {1.25, 0, 1},        {-2.5, 0, -3},
        {-0.5, 0, -1},      {0.4, 0, 0},     {2.675, 2, 2.68},    {-2.675, 2, -2.68},
        {1.005, 2, 1.01},   {9.995, 2, 10},  {123.456, 1, 123.5}, {1250, -2, 1300},
        {0.0005, 3, 0.001}, {0.00049, 3, 0}, {1e300, 2, 1e300},   {7, 0, 7},
        {999.5, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.places);
        EXPECT_DOUBLE_EQ(Round(c.value, c.places), c.want);
    }
}

TEST(NumberOps, RandomNumberStaysInOrderedNonNegativeBounds) {
    SeedRandom(12345);
    struct Case {
        int minimum, maximum, low, high;
    };
    const Case cases[] = {
        {1, 3, 1, 3},   // both bounds reachable
        {5, 2, 2, 5},   // swapped bounds are put in order
        {-5, 2, 0, 2},  // negative bounds count as 0
        {-5, -1, 0, 0}, //
        {7, 7, 7, 7},   //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int n = RandomNumber(c.minimum, c.maximum);
            ASSERT_GE(n, c.low);
            ASSERT_LE(n, c.high);
            seen.insert(n);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low + 1);
    }
    // The full int range neither overflows nor goes negative.
    for (int i = 0; i < 2000; ++i)
        ASSERT_GE(RandomNumber(), 0);
    EXPECT_EQ(RandomNumber(INT_MAX, INT_MAX), INT_MAX);
}

TEST(NumberOps, SeedingRepeatsOrVariesTheSequence) {
    auto draws = [] {
        std::vector<int> v;
        for (int i = 0; i < 8; ++i)
            v.push_back(RandomNumber());
        return v;
    };
    SeedRandom(7);
    auto first = draws();
    SeedRandom(7);
    EXPECT_EQ(draws(), first);
    // Two seedings from the clock within one millisecond still differ.
    SeedRandom();
    auto a = draws();
    SeedRandom();
    EXPECT_NE(draws(), a);
}

} // namespace
