// Many overlapping lyric searches while the lyric timer draws and another thread reads
// the timeline: the display must end on the last song's lyrics, and no reader may ever
// see times and lines of different lengths or from different files. Meant to run under
// ThreadSanitizer too.

#include "lyrics_fixture.h"

#include <atomic>
#include <thread>

namespace lyrics {
namespace {

constexpr int kSongs = 5;
constexpr int kSwitches = 500;

// Song s has 5 + s entries; entry i is at tag [s:i] (s minutes, i seconds) and reads "s:i".
// Earlier songs carry more untagged lines before their tags, so their searches tend to
// finish after those of later songs.
Text lyricsOf(int song) {
    Text text = RepeatText((kSongs - song) * 4000, "前言\r\n");
    for (int i = 1; i <= 5 + song; ++i)
        text +=
            "[" + ToText(song) + ":" + ToText(i) + "]" + ToText(song) + ":" + ToText(i) + "\r\n";
    return text;
}

// True when every entry of the snapshot belongs to one song's file.
bool wholeTimeline(const LyricTimeline& timeline) {
    if (timeline.times.count() != timeline.lines.count())
        return false;
    if (timeline.times.empty())
        return true;
    const int song = timeline.times[1] / 60000;
    if (timeline.times.count() != 5 + song)
        return false;
    for (int i = 1; i <= timeline.times.count(); ++i)
        if (timeline.times[i] != song * 60000 + i * 1000 ||
            timeline.lines[i] != ToText(song) + ":" + ToText(i))
            return false;
    return true;
}

TEST_F(LyricsWindowTest, RapidSongSwitchesEndOnTheLastSong) {
    for (int song = 1; song <= kSongs; ++song) {
        write(ToText(song) + ".lrc", lyricsOf(song));
        addSong(pathOf(ToText(song) + ".mp3"));
    }
    LyricTimeline cutShort;
    cutShort.times = {61000, 62000};
    cutShort.lines = {"1:1", "1:2"};
    ASSERT_FALSE(wholeTimeline(cutShort)) << "checker";

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            if (!wholeTimeline(*lyricTimeline()))
                ++torn;
            ++reads;
        }
    });

    LyricsForm& window = *lyricsForm();
    for (int i = 0; i < kSwitches; ++i) {
        player::playlist().setCurrent(1 + i % kSongs);
        startLyricSearch();
        // Let results, posted writes and timer ticks interleave with the switches.
        if (i % 7 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_EQ(player::playlist().current(), kSongs);
    EXPECT_TRUE(waitForSearches());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.load() > 1000; }, 30000));
    stop = true;
    reader.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(lyricTimeline()->times.count(), 5 + kSongs);
    EXPECT_TRUE(wholeTimeline(*lyricTimeline()));
    EXPECT_EQ(caption(window.标签), "正在搜索歌词...");
    EXPECT_FALSE(window.标签->isVisibleTo(&window));
    EXPECT_FALSE(window.没有找到->isVisibleTo(&window));
    EXPECT_TRUE(followingLyrics());
    // The player has no song open: the display stands before the first line.
    EXPECT_EQ(line(6), " ");
    for (int j = 1; j <= 5; ++j)
        EXPECT_EQ(line(6 + j), ToText(kSongs) + ":" + ToText(j));
}

} // namespace
} // namespace lyrics
