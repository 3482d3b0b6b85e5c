// The local code page against known byte strings.

#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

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

} // namespace
