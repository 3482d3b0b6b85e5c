#include "platform/codepage/codepage.h"
#include "player/list_file.h"
#include "player/player_logic.h"

#include <gtest/gtest.h>

namespace player {
namespace {

TEST(TimeText, MinutesAndSecondsOfAtLeastTwoDigits) {
    const std::pair<int, const char*> cases[] = {
        {0, "00:00"},   {9, "00:09"},    {65, "01:05"},    {245, "04:05"},
        {600, "10:00"}, {3599, "59:59"}, {6000, "100:00"}, {59, "00:59"},
    };
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(timeText(seconds), text);
    }
}

TEST(TitleMarquee, MovesOneCharacterAByteOrTwoAtATime) {
    const Text start = "abcdef中文";
    const Text expected[] = {"bcdef中文a", "cdef中文ab", "def中文abc", "ef中文abcd",
                             "f中文abcde", "中文abcdef", "文abcdef中", "abcdef中文"};
    Text title = start;
    for (const Text& next : expected) {
        const std::size_t before = title.size();
        title = rotateTitle(title);
        EXPECT_EQ(title, next);
        EXPECT_EQ(title.size(), before);
    }
    EXPECT_EQ(title, start) << "after as many ticks as characters it reads as at the start";
}

TEST(TitleMarquee, FourByteCharactersMoveWhole) {
    // An emoji and Korean are four bytes each in GB18030; a frame that split one would
    // no longer convert cleanly.
    const Text start = "A😀한글中 ";
    ASSERT_EQ(Text("😀").size(), 4u);
    const Text expected[] = {"😀한글中 A", "한글中 A😀", "글中 A😀한",
                             "中 A😀한글", " A😀한글中", "A😀한글中 "};
    Text title = start;
    for (const Text& next : expected) {
        title = rotateTitle(title);
        EXPECT_EQ(title, next);
        EXPECT_EQ(codepage::localToUtf8(title).find("\xEF\xBF\xBD"), std::string::npos)
            << "no character is cut";
    }
}

TEST(TitleMarquee, EdgeTitles) {
    const std::pair<Text, Text> cases[] = {
        {"", ""},
        {"a", "a"},
        {"\xB8", "\xB8"},                   // a lone lead byte stays as it is
        {"\x80xy", "xy\x80"},               // 0x80 counts as one byte
        {"\x81\x40z", "z\x81\x40"},         // the smallest lead byte takes two
        {"Kelvo喊话助手", "elvo喊话助手K"}, // the title after a song end
    };
    for (const auto& [title, rotated] : cases) {
        SCOPED_TRACE(title);
        EXPECT_EQ(rotateTitle(title), rotated);
    }
}

TEST(SongEnd, EachModeWithThreeSongs) {
    struct Case {
        PlayMode mode;
        int current;
        int count;
        SongEnd expected;
    };
    const Case cases[] = {
        {PlayMode::Sequential, 3, 3, {3, 0}}, {PlayMode::Sequential, 1, 3, {1, 2}},
        {PlayMode::Sequential, 0, 3, {0, 1}}, {PlayMode::ListLoop, 3, 3, {0, 1}},
        {PlayMode::ListLoop, 2, 3, {2, 3}},   {PlayMode::ListLoop, 5, 3, {0, 1}},
        {PlayMode::ListLoop, 0, 0, {0, 1}},   {PlayMode::SingleLoop, 3, 3, {3, 3}},
        {PlayMode::SingleLoop, 0, 3, {0, 0}}, {PlayMode::SingleLoop, 4, 3, {4, 0}},
        {PlayMode::None, 1, 3, {1, 0}},       {PlayMode::Random, 1, 0, {1, 0}},
    };
    const auto noRandom = [](int, int) -> int {
        ADD_FAILURE() << "no random pick expected";
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.mode) << " at " << c.current << " of " << c.count);
        const SongEnd end = songAfterEnd(c.mode, c.current, c.count, noRandom);
        EXPECT_EQ(end.currentSong, c.expected.currentSong);
        EXPECT_EQ(end.next, c.expected.next);
    }
}

TEST(SongEnd, RandomPicksFromTheWholeListCurrentIncluded) {
    std::vector<std::pair<int, int>> asked;
    const SongEnd end = songAfterEnd(PlayMode::Random, 2, 3, [&](int low, int high) {
        asked.emplace_back(low, high);
        return 2;
    });
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(end.next, 2);
    EXPECT_EQ(end.currentSong, 2);
}

TEST(Drop, OnlyALowerOrUpperCaseMp3EndingIsTaken) {
    const std::pair<Text, bool> cases[] = {
        {"/音乐/歌曲一.mp3", true},
        {"/a/B.MP3", true},
        {"/a/b.Mp3", false},
        {"/a/b.mP3", false},
        {"/a/b.wav", false},
        {"/a/b.mp3\r\n/a/c.mp3\r\n", false},
        {"", false},
        {"mp3", true},
        {"/a/b.mp3 ", false},
    };
    for (const auto& [text, taken] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(isDroppedSong(text), taken);
    }
}

TEST(Drop, OneFileIsItsPathAndSeveralEndInLineBreaks) {
    const std::pair<Text, Array<Text>> cases[] = {
        {"", {}},
        {"/a/b.mp3", {"/a/b.mp3"}},
        {"/a/b.mp3\r\n/音乐/c d.mp3\r\n", {"/a/b.mp3", "/音乐/c d.mp3"}},
        // One file whose name holds a line break, dropped alone, stays whole.
        {"/a/b\r\nc.mp3", {"/a/b\r\nc.mp3"}},
        {"/a/b.mp3\r\n\r\n/a/c.mp3\r\n", {"/a/b.mp3", "/a/c.mp3"}},
    };
    for (const auto& [text, paths] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(droppedPaths(text), paths);
    }
}

TEST(Deletion, KeepsTheCurrentSongCurrent) {
    struct Case {
        int deleted;
        int current;
        SongDeletion expected;
    };
    const Case cases[] = {
        {1, 2, {1, false}}, {2, 2, {0, true}}, {3, 2, {2, false}},
        {1, 0, {0, false}}, {3, 3, {0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delete " << c.deleted << " while " << c.current);
        const SongDeletion result = afterDeletingSong(c.deleted, c.current);
        EXPECT_EQ(result.currentSong, c.expected.currentSong);
        EXPECT_EQ(result.stopPlayback, c.expected.stopPlayback);
    }
}

TEST(ListFile, WritesHeaderAndOneLinePerSong) {
    const Array<Text> paths{"/音乐/歌曲一.mp3", "/音乐/歌曲二.mp3"};
    const Array<Text> links{" ", "/歌词/歌曲二.lrc"};
    EXPECT_EQ(ToText(formatListFile(paths, links)),
              "Tovrik播放器列表文件\r\n/音乐/歌曲一.mp3*歌词: "
              "\r\n/音乐/歌曲二.mp3*歌词:/歌词/歌曲二.lrc");
    EXPECT_EQ(ToText(formatListFile({}, {})), "Tovrik播放器列表文件");

    Array<Text> readPaths;
    Array<Text> readLinks;
    ASSERT_EQ(parseListFile(formatListFile(paths, links), readPaths, readLinks),
              ListFileResult::Read);
    EXPECT_EQ(readPaths, paths);
    EXPECT_EQ(readLinks, links);
}

TEST(ListFile, FaultyFilesNeitherFailNorShiftEntries) {
    struct Case {
        const char* name;
        Text content;
        ListFileResult result;
        Array<Text> paths;
        Array<Text> links;
    };
    const Array<Text> kept{"/kept.mp3"};
    const Case cases[] = {
        {"no bytes", "", ListFileResult::NoContent, kept, kept},
        {"header only", "Tovrik播放器列表文件", ListFileResult::Read, {}, {}},
        {"another header", "Tovrik播放器列表\r\n/a.mp3*歌词: ", ListFileResult::WrongHeader, kept,
         kept},
        {"line feeds only",
         "Tovrik播放器列表文件\n/a.mp3*歌词: ",
         ListFileResult::Read,
         {"/a.mp3"},
         {" "}},
        {"zero byte first", Text("\0Tovrik播放器列表文件", sizeof "\0Tovrik播放器列表文件" - 1),
         ListFileResult::WrongHeader, kept, kept},
        {"empty lines",
         "Tovrik播放器列表文件\r\n\r\n/a.mp3*歌词: \r\n\r\n/b.mp3*歌词:/b.lrc\r\n",
         ListFileResult::Read,
         {"/a.mp3", "/b.mp3"},
         {" ", "/b.lrc"}},
        {"no separator",
         "Tovrik播放器列表文件\r\n/a.mp3\r\n/b.mp3*歌词:/b.lrc",
         ListFileResult::Read,
         {"/a.mp3", "/b.mp3"},
         {" ", "/b.lrc"}},
        {"empty path",
         "Tovrik播放器列表文件\r\n*歌词:/x.lrc\r\n/b.mp3*歌词: ",
         ListFileResult::Read,
         {"/b.mp3"},
         {" "}},
        {"empty link",
         "Tovrik播放器列表文件\r\n/a.mp3*歌词:",
         ListFileResult::Read,
         {"/a.mp3"},
         {""}},
        // A dangling lead byte (a name cut short) takes neither the separator nor the
        // line break after it as its second byte.
        {"path ends in a lead byte",
         "Tovrik播放器列表文件\r\n\xc6*歌词:/a.lrc\r\n/b.mp3*歌词: ",
         ListFileResult::Read,
         {"\xc6", "/b.mp3"},
         {"/a.lrc", " "}},
        {"link ends in a lead byte",
         "Tovrik播放器列表文件\r\n/a.mp3*歌词:\xc6\r\n/b.mp3*歌词: ",
         ListFileResult::Read,
         {"/a.mp3", "/b.mp3"},
         {"\xc6", " "}},
        {"line without separator ends in a lead byte",
         "Tovrik播放器列表文件\r\n\xc6\r\n/b.mp3*歌词: ",
         ListFileResult::Read,
         {"\xc6", "/b.mp3"},
         {" ", " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Array<Text> paths = kept;
        Array<Text> links = kept;
        EXPECT_EQ(parseListFile(ToBytes(c.content), paths, links), c.result);
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(links, c.links);
    }
}

} // namespace
} // namespace player
