// The local code page against known byte strings, and file names at a thread's end.

#include "platform/codepage/code_page_rules.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"

#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

namespace {

TEST(Codepage, ConvertsKnownTextsBothWays) {
    struct Case {
        std::string local; // GB18030 bytes
        std::string utf8;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"\xB8\xE8\xB4\xCA", "\xE6\xAD\x8C\xE8\xAF\x8D"}, // 歌词
        {"\xA1\xA1", "\xE3\x80\x80"},                     // full-width space
        {"\x94\x39\xFC\x36", "\xF0\x9F\x98\x80"},         // an emoji (U+1F600): four bytes
        {"\x81\x30\x81\x30", "\xC2\x80"},                 // outside GBK
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(codepage::localToUtf8(c.local), c.utf8);
        EXPECT_EQ(codepage::utf8ToLocal(c.utf8), c.local);
        EXPECT_EQ(codepage::utf16ToLocal(codepage::localToUtf16(c.local)), c.local);
    }
}

TEST(Codepage, ABadByteSpoilsOnlyItselfNotTheWholeText) {
    // A lone 0x80 and a cut-short lead byte: replaced, the rest converted.
    EXPECT_EQ(codepage::localToUtf8("a\x80"
                                    "b\xB8\xE8\xB8"),
              "a\xEF\xBF\xBD"
              "b\xE6\xAD\x8C\xEF\xBF\xBD");
    EXPECT_EQ(codepage::utf8ToLocal("a\xFF"
                                    "b"),
              "a?b");
    EXPECT_EQ(codepage::utf16ToLocal(u"x\xD800y"), "x?y"); // a lone surrogate
}

TEST(Codepage, Utf16BytesInEitherOrder) {
    using codepage::ByteOrder;
    struct Case {
        const char* name;
        std::string bytes;
        ByteOrder order;
        std::string local;
    };
    const Case cases[] = {
        {"little-endian", std::string("\x4C\x6B\xCD\x8B", 4), ByteOrder::LittleEndian,
         "\xB8\xE8\xB4\xCA"}, // 歌词
        {"big-endian", std::string("\x6B\x4C\x8B\xCD", 4), ByteOrder::BigEndian,
         "\xB8\xE8\xB4\xCA"},
        {"a surrogate pair", std::string("\xD8\x3D\xDE\x00", 4), ByteOrder::BigEndian,
         "\x94\x39\xFC\x36"},
        {"a slash stays a slash", std::string("/\0", 2), ByteOrder::LittleEndian, "/"},
        {"an odd last byte", std::string("a\0b", 3), ByteOrder::LittleEndian, "a?"},
        {"empty", "", ByteOrder::BigEndian, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codepage::utf16ToLocal(c.bytes, c.order), c.local);
    }
}

// Converters are kept between conversions: what one conversion ends in (a cut-short
// character, a bad byte) must not reach the next.
TEST(Codepage, EachConversionStartsAfresh) {
    struct Case {
        const char* name;
        std::string (*convert)(std::string_view);
        std::string spoiler;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"local to UTF-8 after a cut-short lead byte", codepage::localToUtf8, "\xB8", "\xE8\xB4",
         "\xE7\x92\x90"}, // 璐, not joined to the lone lead byte
        {"local to UTF-8 after half a four-byte sequence", codepage::localToUtf8, "\x94\x39",
         "\xFC\x36",
         "\xEF\xBF\xBD"
         "6"},
        {"UTF-8 to local after a cut-short sequence", codepage::utf8ToLocal, "\xE6\xAD", "\x8C",
         "?"},
        {"UTF-8 to local after a bad byte", codepage::utf8ToLocal, "\xFF", "\xE6\xAD\x8C",
         "\xB8\xE8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.convert(c.spoiler);
        EXPECT_EQ(c.convert(c.input), c.output);
    }
    codepage::utf16ToLocal(u"\xD83D"); // the first half of a surrogate pair
    EXPECT_EQ(codepage::utf16ToLocal(u"\xDE00"), "?");
    codepage::localToUtf16("\xB8");
    EXPECT_EQ(codepage::localToUtf16("\xE8\xB4"), u"\x7490");
}

// Threads convert at the same time, each with its own converters.
TEST(Codepage, ThreadsConvertAtTheSameTime) {
    const std::string texts[] = {"\xB8\xE8\xB4\xCA", "abc \xA1\xA1 def", "\x94\x39\xFC\x36"};
    std::vector<std::thread> threads;
    std::vector<int> wrong(6, 0);
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&texts, &wrong, t] {
            const std::string& local = texts[t % 3];
            const std::string utf8 = codepage::localToUtf8(local);
            for (int i = 0; i < 10000; ++i)
                if (codepage::utf8ToLocal(codepage::localToUtf8(local)) != local ||
                    codepage::localToUtf8(codepage::utf16ToLocal(codepage::localToUtf16(local))) !=
                        utf8)
                    ++wrong[t];
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(6, 0));
}

} // namespace

namespace {

// The second byte of a two-byte character may look like a letter or a bracket; it is
// never a character of its own. A lone lead byte at the end stops the mapping.
TEST(CodePageRules, LettersMapOnlyAsOneByteCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::string lower;
        std::string upper;
    };
    const Case cases[] = {
        {"ASCII", "Song.MP3", "song.mp3", "SONG.MP3"},
        {"second byte 'A'",
         "\x81"
         "A"
         "B",
         "\x81"
         "A"
         "b",
         "\x81"
         "A"
         "B"},
        {"second byte 'z'", "a\xB0z", "a\xB0z", "A\xB0z"},
        {"lone lead byte at the end", "Ab\xB0", "ab\xB0", "AB\xB0"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codepage::lowerAscii(c.text), c.lower);
        EXPECT_EQ(codepage::upperAscii(c.text), c.upper);
    }
    static_assert(codepage::charLength("\x81"
                                       "A",
                                       0) == 2);
    static_assert(codepage::charLength("\x81", 0) == 0);
    static_assert(codepage::charLength("A\x81", 0) == 1);
}

} // namespace

namespace {

// An encoding a file names: converted when iconv knows it, refused when it does not or
// when the name is more than a name; and the converter opened for it is not one of the
// thread's, whose conversions go on working after it.
TEST(Codepage, NamedEncodings) {
    struct Case {
        const char* encoding;
        std::string bytes;
        std::optional<std::string> local;
    } cases[] = {
        {"big5", "\xBA\x71\xB5\xFC", "\xB8\xE8\xD4\x7E"}, // 歌詞
        {"SHIFT_JIS", "\x89\xCC", "\xB8\xE8"},            // 歌
        {"windows-1250", "\xA3", "\x81\x30\x91\x39"},     // Ł, outside GBK
        {"no-such-encoding", "a", std::nullopt},
        {"", "a", std::nullopt},
        {"../../tmp/x", "a", std::nullopt},
        {"UTF-8//IGNORE", "a", std::nullopt},
        {"big5 ", "a", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_EQ(codepage::namedToLocal(c.bytes, c.encoding), c.local);
        EXPECT_EQ(codepage::localToUtf8("\xB8\xE8"), "\xE6\xAD\x8C") << "the thread still converts";
    }
}

// What a destructor converts at a thread's end, after the thread's converters are closed:
// a file name keeps its bytes and a text converts to nothing, without touching a closed
// converter (which crashed).
struct LateConversions {
    std::string path;
    std::string utf8 = "unset";
};

LateConversions lateResults;

struct ConvertsWhenDestroyed {
    ~ConvertsWhenDestroyed() {
        lateResults.path = codepage::diskPath("/tmp/\xB8\xE8/\xB4\xCA.mp3");
        lateResults.utf8 = codepage::localToUtf8("\xB8\xE8");
    }
};

TEST(Codepage, ConversionsAfterTheThreadsConvertersAreClosedConvertNothing) {
    std::thread([] {
        // Made before the converters, so destroyed after them.
        thread_local ConvertsWhenDestroyed late;
        EXPECT_EQ(codepage::localToUtf8("\xB8\xE8"), "\xE6\xAD\x8C");
        EXPECT_EQ(codepage::diskPath("/tmp/\xB8\xE8"), "/tmp/\xE6\xAD\x8C");
    }).join();
    EXPECT_EQ(lateResults.path, "/tmp/\xB8\xE8/\xB4\xCA.mp3");
    EXPECT_EQ(lateResults.utf8, "");
}

} // namespace
