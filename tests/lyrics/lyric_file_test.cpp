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

// A file's content, the encoding it is found to be in and its text.
struct EncodingCase {
    const char* name;
    Bytes content;
    LyricEncoding encoding;
    Text text;
};

template <std::size_t N> void expectEncodings(const EncodingCase (&cases)[N]) {
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lyricEncoding(c.content), c.encoding);
        EXPECT_EQ(lyricFileText(c.content), c.text);
    }
}

TEST_F(LyricFileTest, EncodingIsDecidedPerFile) {
    const EncodingCase cases[] = {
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
    expectEncodings(cases);
}

// Files that editors pad with zero bytes at the end, and files in an encoding that only
// their [encoding:] tag names.
TEST_F(LyricFileTest, PaddedFilesAndNamedEncodings) {
    const auto plus = [](std::string_view head, std::initializer_list<std::uint8_t> tail) {
        Bytes bytes = bytesOf(head);
        bytes.insert(bytes.end(), tail);
        return bytes;
    };
    const EncodingCase cases[] = {
        {"GBK padded with zero bytes", plus("[00:01]作词", {0, 0, 0}), LyricEncoding::Gb18030,
         "[00:01]作词"},
        {"UTF-8 padded with a zero byte", plus("[00:01]caf\xC3\xA9", {0}), LyricEncoding::Utf8,
         "[00:01]café"},
        {"zero bytes only", {0, 0}, LyricEncoding::Gb18030, ""},
        {"a zero byte inside the text is still no lyric file", plus("[00:01]a", {0, 'b', 0, 0}),
         LyricEncoding::NotText, ""},
        {"windows-1250", plus("[encoding:windows-1250]\r\n[00:01]", {0xA3, 0xF3, 'd', 0x9F}),
         LyricEncoding::Gb18030, "[encoding:windows-1250]\r\n[00:01]Łódź"},
        {"big5, the key in capitals and blanks around the name",
         plus(" [ENCODING: big5 ]\n[00:01]", {0xBA, 0x71, 0xB5, 0xFC}), LyricEncoding::Gb18030,
         " [ENCODING: big5 ]\n[00:01]歌詞"},
        {"shift_jis after other tags",
         plus("[ti:x]\n[encoding:shift_jis]\n", {0x89, 0xCC, 0x8E, 0x8C}), LyricEncoding::Gb18030,
         "[ti:x]\n[encoding:shift_jis]\n歌詞"},
        {"an encoding iconv does not know: GBK", plus("[encoding:no-such-code]\n", {0xD7, 0xF7}),
         LyricEncoding::Gb18030, "[encoding:no-such-code]\n作"},
        {"a name that is a path is no name: GBK", plus("[encoding:../../tmp/x]\n", {0xD7, 0xF7}),
         LyricEncoding::Gb18030, "[encoding:../../tmp/x]\n作"},
        {"a tag inside a line is no encoding", plus("[00:01]x [encoding:big5]\n", {0xD7, 0xF7}),
         LyricEncoding::Gb18030, "[00:01]x [encoding:big5]\n作"},
        {"valid UTF-8 stays UTF-8 whatever its tag says", bytesOf("[encoding:big5]\n\xE6\xAD\x8C"),
         LyricEncoding::Utf8, "[encoding:big5]\n歌"},
    };
    expectEncodings(cases);

    write(pathOf("padded.lrc"), plus("[00:01]a\r\n", {0, 0}));
    std::optional<LyricTimeline> timeline;
    EXPECT_TRUE(loadLyricFile(pathOf("padded.lrc"), timeline));
    ASSERT_TRUE(timeline.has_value());
    EXPECT_EQ(timeline->lines, Array<Text>{"a"});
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
