#include "lyrics/lyric_file.h"

#include "shell/files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/qt_text.h"

namespace {

Bytes bytesOf(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
Bytes bytesOf(std::u8string_view s) {
    return Bytes(s.begin(), s.end());
}

TEST(WideToLocal, CodeUnitsToGbk) {
    struct Case {
        const char* name;
        Bytes units;
        Text local;
    } cases[] = {
        {"Chinese character", {0x5C, 0x4F}, "作"},
        {"ASCII", {0x41, 0x00}, "A"},
        {"two units", {0x5C, 0x4F, 0xCD, 0x8B}, "作词"},
        {"odd last byte ignored", {0x41, 0x00, 0x42}, "A"},
        {"zero unit ends the text", {0x00, 0x00, 0x41, 0x00}, ""},
        {"lone surrogate becomes the default character", {0x00, 0xD8}, "?"},
        {"empty", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wideToLocal(c.units), c.local);
    }
}

TEST(DecodeUtf8Sequence, WellFormedAndMalformed) {
    struct Case {
        const char* name;
        Bytes sequence;
        Text local;
    } cases[] = {
        {"作", {0xE4, 0xBD, 0x9C}, "作"},
        {"full-width space", {0xE3, 0x80, 0x80}, "　"},
        {"overlong zero is an empty text", {0xE0, 0x80, 0x80}, ""},
        {"cut short", {0xE4, 0xBD}, "?"},
        {"lead byte only", {0xE4}, "?"},
        {"CR LF inside leaves it cut short", {0xE4, 0x0D, 0x0A}, "?"},
        {"four-byte lead", {0xF0, 0x9F, 0x98}, "?"},
        {"continuation out of range", {0xE4, 0x41, 0x42}, "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUtf8Sequence(c.sequence), c.local);
    }
}

TEST(Utf8ToLocal, ConverterRules) {
    struct Case {
        const char* name;
        Bytes utf8;
        Text local;
    } cases[] = {
        {"slash becomes backslash", bytesOf(u8"作词/作曲"), "作词\\作曲"},
        {"two-byte UTF-8 passes through", bytesOf(u8"[00:01]café"), "[00:01]caf\xC3\xA9"},
        {"spaces stay", bytesOf(u8"a b  c"), "a b  c"},
        {"zero byte ends only its run", bytesOf(std::string_view("ab\0cd/ef", 8)), "ab\\ef"},
        {"cut-short final sequence", {0x61, 0xE4, 0xBD}, "a?"},
        {"four-byte character: cut as three, fourth byte joins the run",
         {0xF0, 0x9F, 0x98, 0x80, 0x61},
         "?\x80"
         "a"},
        {"line breaks stay", bytesOf(u8"[00:01]歌\r\n[00:02]词"), "[00:01]歌\r\n[00:02]词"},
        {"empty", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToLocal(c.utf8), c.local);
    }
}

TEST(LyricFileText, OnlyEfBbSelectsUtf8) {
    const Text bom = wideToLocal({0xFF, 0xFE});
    struct Case {
        const char* name;
        Bytes content;
        Text text;
    } cases[] = {
        {"UTF-8 with mark", bytesOf(u8"\uFEFF[00:01]作词/作曲"), bom + "[00:01]作词\\作曲"},
        {"mark only", {0xEF, 0xBB, 0xBF}, bom},
        {"EF BB and a wrong third byte", {0xEF, 0xBB, 0x41}, "?"},
        {"UTF-8 without mark is taken as it is", bytesOf(u8"作/"), Text("\xE4\xBD\x9C/")},
        {"GBK keeps its slash", bytesOf("[00:01]作词/作曲"), "[00:01]作词/作曲"},
        {"one byte", {0xEF}, "\xEF"},
        {"empty", {}, ""},
        {"UTF-16 ends at its first zero byte", {0xFF, 0xFE, 0x5B, 0x00, 0x30, 0x00}, "\xFF\xFE["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lyricFileText(c.content), c.text);
    }
}

class LoadLyricFileTest : public testing::Test {
  protected:
    Text pathOf(const char* name) { return fromQt(dir.path()) + "/" + name; }
    void write(const Text& path, const Bytes& content) {
        ASSERT_TRUE(WriteWholeFile(path, content));
    }
    QTemporaryDir dir;
};

TEST_F(LoadLyricFileTest, MissingFileLeavesTheTimelineAlone) {
    std::optional<LyricTimeline> timeline;
    EXPECT_FALSE(loadLyricFile(pathOf("none.lrc"), timeline));
    EXPECT_FALSE(timeline.has_value());
}

TEST_F(LoadLyricFileTest, GbkAndUtf8FilesGiveTheSameTimeline) {
    write(pathOf("gbk.lrc"), bytesOf("[00:01.50]作词\r\n[00:03]第二行"));
    write(pathOf("utf8.lrc"), bytesOf(u8"\uFEFF[00:01.50]作词\r\n[00:03]第二行"));
    for (const char* name : {"gbk.lrc", "utf8.lrc"}) {
        SCOPED_TRACE(name);
        std::optional<LyricTimeline> timeline;
        EXPECT_TRUE(loadLyricFile(pathOf(name), timeline));
        ASSERT_TRUE(timeline.has_value());
        EXPECT_EQ(timeline->times, (Array<int>{1500, 3000}));
        EXPECT_EQ(timeline->lines, (Array<Text>{"作词", "第二行"}));
    }
}

TEST_F(LoadLyricFileTest, FileWithoutTagsEmptiesTheTimeline) {
    for (Bytes content : {Bytes{}, Bytes{0xEF, 0xBB, 0xBF}, Bytes{'x'}}) {
        SCOPED_TRACE(content.size());
        write(pathOf("plain.lrc"), content);
        std::optional<LyricTimeline> timeline;
        EXPECT_FALSE(loadLyricFile(pathOf("plain.lrc"), timeline));
        ASSERT_TRUE(timeline.has_value());
        EXPECT_TRUE(timeline->times.empty());
    }
}

} // namespace
