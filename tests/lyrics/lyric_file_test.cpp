#include "lyrics/lyric_file.h"

#include "stored_text.h"

#include "shell/qt_text.h"
#include "text/files.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lyrics {
namespace {

Bytes bytesOf(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

class LyricFileTest : public testing::Test {
  protected:
    Text pathOf(const char* name) { return fromQt(dir.path()) + "/" + name; }
    void write(const Text& path, const Bytes& content) {
        ASSERT_TRUE(WriteWholeFile(path, content));
    }
    QTemporaryDir dir;
};

// One song's lines in every encoding and with every kind of line end: each file must
// give the same timeline. The lines hold ID tags, an offset, two tags before one text
// with a blank between them, mm:ss:xx, a karaoke line, a "/" and characters of two,
// three and four UTF-8 bytes.
TEST_F(LyricFileTest, EveryEncodingAndLineEndGivesTheSameTimeline) {
    const std::u16string lines[] = {
        u"[ti:晴天]",      u"[ar:周杰伦]",
        u"[offset:500]",   u"[00:01.50] [00:31.50] 作词/作曲：周杰伦",
        u"[00:05:20]·é 😀", u"[00:10.00]<00:10.00>故事<00:11.00>的<00:11.50>小黄花<00:13.00>",
    };
    LyricTimeline expected;
    expected.times = {1000, 4700, 9500, 31000};
    expected.lines = {"作词/作曲：周杰伦", "·é 😀", "故事的小黄花", "作词/作曲：周杰伦"};
    expected.words = {{}, {}, {{0, 0}, {1000, 4}, {1500, 6}, {3000, 12}}, {}};

    for (auto [form, formName] : kStoredForms) {
        for (const char16_t* end : {u"\r\n", u"\n", u"\r"}) {
            SCOPED_TRACE(std::string(formName) + (end[0] == '\n' ? " LF"
                                                  : end[1]       ? " CR LF"
                                                                 : " CR"));
            std::u16string text;
            for (const std::u16string& line : lines)
                text += line + end;
            write(pathOf("song.lrc"), stored(text, form));
            std::optional<LyricTimeline> timeline;
            EXPECT_TRUE(loadLyricFile(pathOf("song.lrc"), timeline));
            ASSERT_TRUE(timeline.has_value());
            EXPECT_EQ(*timeline, expected);
        }
    }
}

TEST_F(LyricFileTest, EncodingIsDecidedPerFile) {
    struct Case {
        const char* name;
        Bytes content;
        LyricEncoding encoding;
        Text text;
    } cases[] = {
        {"UTF-8 mark", {0xEF, 0xBB, 0xBF, 'a'}, LyricEncoding::Utf8, "a"},
        {"mark only", {0xEF, 0xBB, 0xBF}, LyricEncoding::Utf8, ""},
        {"EF BB without BF is no mark", {0xEF, 0xBB, 0x41}, LyricEncoding::Gb18030, "\xEF\xBB\x41"},
        {"UTF-16LE mark", {0xFF, 0xFE, 0x5C, 0x4F, 'a', 0}, LyricEncoding::Utf16LE, "作a"},
        {"UTF-16BE mark", {0xFE, 0xFF, 0x4F, 0x5C, 0, 'a'}, LyricEncoding::Utf16BE, "作a"},
        {"UTF-16 ends at a zero character",
         {0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0},
         LyricEncoding::Utf16LE,
         "a"},
        {"UTF-16 with an odd last byte", {0xFF, 0xFE, 'a', 0, 'b'}, LyricEncoding::Utf16LE, "a?"},
        {"valid UTF-8 with a two-byte character",
         {'c', 'a', 'f', 0xC3, 0xA9},
         LyricEncoding::Utf8,
         "café"},
        {"ASCII only reads as GB18030", bytesOf("[00:01]a/b"), LyricEncoding::Gb18030,
         "[00:01]a/b"},
        {"GBK that is not valid UTF-8", bytesOf("[00:01]作词/作曲"), LyricEncoding::Gb18030,
         "[00:01]作词/作曲"},
        {"an overlong UTF-8 form is GBK", {0xC0, 0xAF}, LyricEncoding::Gb18030, "\xC0\xAF"},
        {"a cut-short UTF-8 character is GBK",
         {'a', 0xE4, 0xBD},
         LyricEncoding::Gb18030,
         "a\xE4\xBD"},
        {"a zero byte outside UTF-16: not text", {'[', '0', 0, ']'}, LyricEncoding::NotText, ""},
        {"empty", {}, LyricEncoding::Gb18030, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lyricEncoding(c.content), c.encoding);
        EXPECT_EQ(lyricFileText(c.content), c.text);
    }
}

TEST_F(LyricFileTest, MissingFileLeavesTheTimelineAlone) {
    std::optional<LyricTimeline> timeline;
    EXPECT_FALSE(loadLyricFile(pathOf("none.lrc"), timeline));
    EXPECT_FALSE(timeline.has_value());
}

// Files that are no lyrics: each reads as nothing, at once.
TEST_F(LyricFileTest, BinaryFifoFolderAndHugeFilesGiveNothing) {
    write(pathOf("binary.lrc"), {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, '[', '0', ':', '1', ']'});
    write(pathOf("marks.lrc"), {0xEF, 0xBB, 0xBF});
    ASSERT_EQ(::mkfifo(fsPath(pathOf("fifo.lrc")).c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(fsPath(pathOf("folder.lrc")).c_str(), 0700), 0);
    // 100 MB of lyric lines, written sparse after a first line.
    write(pathOf("huge.lrc"), bytesOf("[00:01]first line\r\n"));
    ASSERT_EQ(::truncate(fsPath(pathOf("huge.lrc")).c_str(), 100 << 20), 0);
    for (const char* name : {"binary.lrc", "marks.lrc", "fifo.lrc", "folder.lrc", "huge.lrc"}) {
        SCOPED_TRACE(name);
        std::optional<LyricTimeline> timeline;
        EXPECT_FALSE(loadLyricFile(pathOf(name), timeline));
        ASSERT_TRUE(timeline.has_value());
        EXPECT_TRUE(timeline->empty());
    }
    EXPECT_FALSE(readLyricFile(pathOf("huge.lrc")).has_value());
    write(pathOf("bound.lrc"), Bytes(kMaxLyricFileBytes, 'a'));
    EXPECT_EQ(readLyricFile(pathOf("bound.lrc")).value_or(Bytes{}).size(), kMaxLyricFileBytes)
        << "a file of exactly the bound is read";
}

} // namespace
} // namespace lyrics
