#include "lyrics_fixture.h"

#include "lyrics/line_follower.h"
#include "lyrics/lyric_display.h"
#include "platform/mci/recording_mci.h"
#include "player/announce.h"
#include "player/media_player.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <algorithm>

namespace lyrics {
namespace {

LyricTimeline timelineOf(const Array<int>& times, const Array<Text>& lines) {
    LyricTimeline timeline;
    timeline.times = times;
    timeline.lines = lines;
    return timeline;
}

Array<Text> allLines() {
    Array<Text> captions;
    for (int i = 1; i <= 11; ++i)
        captions.add(caption(lyricsForm()->透明标签[i]));
    return captions;
}

TEST_F(LyricsWindowTest, CreatedHandlerTakesLabelsAndColours) {
    closeLyricsWindow();
    applySettings({{}, 0x0000FF, 0x00FF00});
    LoadForm(FormId::Lyrics, &mainForm(), false);
    LyricsForm& window = *lyricsForm();

    EXPECT_TRUE(window.wearsSkin()) << "appearance gives it the picture skin";
    ASSERT_EQ(lyricLabels().above.count(), 5);
    ASSERT_EQ(lyricLabels().below.count(), 5);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lyricLabels().above[i], window.透明标签[6 - i]) << "above, nearest first";
        EXPECT_EQ(lyricLabels().below[i], window.透明标签[6 + i]) << "below, nearest first";
    }
    EXPECT_EQ(lyricLabels().current, window.透明标签[6]);
    for (int i = 1; i <= 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window.透明标签[i]->textColour(), i == 6 ? 0x00FF00 : 0x0000FF);
        EXPECT_EQ(window.透明标签[i]->textColourSwitch(), 1);
    }
    EXPECT_FALSE(followingLyrics()) << "no song: no search";

    applyLyricColours(0x123456, 0x654321);
    EXPECT_EQ(window.透明标签[1]->textColour(), 0x123456);
    EXPECT_EQ(window.透明标签[6]->textColour(), 0x654321);
}

TEST_F(LyricsWindowTest, TheSongsEndStopsTheLyricTimer) {
    LyricsForm& window = *lyricsForm();
    followLyrics();
    window.lyricTimer->setInterval(10);
    playerListener().songEnded();
    EXPECT_FALSE(followingLyrics());
    EXPECT_FALSE(followingLyrics());
}

TEST_F(LyricsWindowTest, DisplayAroundThePosition) {
    const Array<Text> eight{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8"};
    const LyricTimeline plain = timelineOf({1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000}, eight);
    const LyricTimeline equal =
        timelineOf({1000, 2000, 2000, 2000, 3000}, {"A", "B", "C", "D", "E"});
    const Text _ = " ";
    struct Case {
        const char* name;
        const LyricTimeline& timeline;
        int position;
        Array<Text> lines; // top to bottom
    } cases[] = {
        {"before the first entry", plain, 999, {_, _, _, _, _, _, "L1", "L2", "L3", "L4", "L5"}},
        {"failed position query", plain, -1, {_, _, _, _, _, _, "L1", "L2", "L3", "L4", "L5"}},
        {"at the first entry", plain, 1000, {_, _, _, _, _, "L1", "L2", "L3", "L4", "L5", "L6"}},
        {"in the middle", plain, 4500, {_, _, "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", _}},
        {"at the last entry", plain, 8000, {"L3", "L4", "L5", "L6", "L7", "L8", _, _, _, _, _}},
        {"long after the end", plain, 999999, {"L3", "L4", "L5", "L6", "L7", "L8", _, _, _, _, _}},
        {"three equal times: the last of them",
         equal,
         2000,
         {_, _, "A", "B", "C", "D", "E", _, _, _, _}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        publishLyricTimeline(c.timeline);
        EXPECT_TRUE(updateLyricDisplay(c.position, true));
        EXPECT_EQ(allLines(), c.lines);
    }
}

TEST_F(LyricsWindowTest, RedrawsOnlyWhenTheLineChanges) {
    publishLyricTimeline(timelineOf({1000, 2000}, {"one", "two"}));
    ASSERT_TRUE(updateLyricDisplay(1500, true));
    EXPECT_EQ(shownLyricLine(), 1);
    setCaption(lyricsForm()->透明标签[6], "scribbled");

    EXPECT_TRUE(updateLyricDisplay(1900, false));
    EXPECT_EQ(line(6), "scribbled") << "same line: not drawn again";
    EXPECT_TRUE(updateLyricDisplay(1900, true));
    EXPECT_EQ(line(6), "one") << "forced";
    EXPECT_TRUE(updateLyricDisplay(2000, false));
    EXPECT_EQ(line(6), "two");
    EXPECT_EQ(shownLyricLine(), 2);
}

TEST_F(LyricsWindowTest, NoTimelineOrNoWindowDrawsNothing) {
    EXPECT_FALSE(updateLyricDisplay(0, true)) << "empty timeline";
    publishLyricTimeline(timelineOf({0}, {"x"}));
    closeLyricsWindow();
    EXPECT_FALSE(updateLyricDisplay(0, true)) << "window closed";
}

TEST_F(LyricsWindowTest, TimerTickFollowsThePlayer) {
    publishLyricTimeline(timelineOf({-5, 100000}, {"negative", "later"}));
    tick();
    // Without an open song the player answers -1, which still passes an entry at -5.
    EXPECT_EQ(line(6), "negative");
}

// The lyric timer is set to the moment the lines next change while the song plays
// (approached in short steps over its last 45 ms), and is off while it stands: the
// engine's position answers are scripted.
TEST_F(LyricsWindowTest, TheLyricTimerWaitsForTheNextChange) {
    RecordingMci mci;
    player::mediaPlayer().setMci(mci);
    const std::string query = "status " + player::mediaPlayer().alias() + " position";
    FormTimer& timer = *lyricsForm()->lyricTimer;
    player::subscribe(playerListener());
    publishLyricTimeline(timelineOf({1000, 2000, 3000}, {"one", "two", "three"}));
    const auto at = [&](const char* position) {
        mci.answers[query] = {0, position};
        timer.setInterval(0);
        tick();
    };

    at("1500");
    EXPECT_EQ(timer.interval(), 0) << "not following: the tick draws, nothing more";
    EXPECT_EQ(line(6), "one");
    followLyrics();
    EXPECT_EQ(timer.interval(), 0) << "the song stands";

    player::announceState(player::PlayState::Playing);
    EXPECT_EQ(timer.interval(), 455) << "the play announcement updates at once";
    struct Case {
        const char* position;
        const char* shown;
        int wait; // the timer's interval afterwards
    } cases[] = {
        {"1995", "one", 5},   // due in 5 ms
        {"1999", "one", 1},   // a millisecond short
        {"1970", "one", 15},  // the last 45 ms before a change: steps of 15 ms, so that
        {"1950", "one", 5},   //   the position asked is exact (up to the stretch first)
        {"2000", "two", 955}, // the next line, 1000 ms on
        {"3000", "three", 0}, // the last line: nothing more changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        at(c.position);
        EXPECT_EQ(line(6), c.shown);
        EXPECT_EQ(timer.interval(), c.wait);
    }
    mci.answers[query] = {263, ""}; // the engine cannot say where the song is
    tick();
    EXPECT_EQ(timer.interval(), 100) << "asked again";

    // A real wait: the timer fires when the line is due and draws it.
    at("1990");
    mci.answers[query] = {0, "2000"};
    EXPECT_TRUE(QTest::qWaitFor([] { return line(6) == "two"; }, 5000));

    mci.answers[query] = {0, "0"};
    player::announceState(player::PlayState::Stopped);
    EXPECT_EQ(line(6), " ") << "a stop rewinds the lines with the song";
    EXPECT_EQ(timer.interval(), 0) << "no wake-up while the song stands";
    EXPECT_TRUE(followingLyrics());

    player::unsubscribe(playerListener());
    player::resetState();
    player::mediaPlayer().setMci(player::realMci());
}

// Between two changes due on time, the steps of a karaoke line's fill run the position
// read last on by the clock instead of asking the engine at every frame; a play
// announcement, a change due on time and a read grown old ask again.
TEST_F(LyricsWindowTest, AKaraokeFillStepsWithoutAskingTheEngineEachFrame) {
    RecordingMci mci;
    player::mediaPlayer().setMci(mci);
    const std::string query = "status " + player::mediaPlayer().alias() + " position";
    const auto asked = [&] { return std::count(mci.commands.begin(), mci.commands.end(), query); };
    FormTimer& timer = *lyricsForm()->lyricTimer;
    player::subscribe(playerListener());
    // "Hello " from 10 s, "world" from 11 s until 13 s.
    LyricTimeline timeline = timelineOf({10000, 20000}, {"Hello world", "next"});
    timeline.words = {{{0, 0}, {1000, 6}, {3000, 11}}, {}};
    publishLyricTimeline(timeline);
    followLyrics();
    const auto readAt = [&](const char* position) {
        mci.answers[query] = {0, position};
        const auto before = asked();
        lyricsPlayStateChanged();
        EXPECT_GT(asked(), before) << "a play announcement asks";
    };

    player::announceState(player::PlayState::Playing);
    readAt("12000"); // in the middle of "world": the fill's next step
    ASSERT_GT(timer.interval(), 0);
    ASSERT_LT(timer.interval(), 1000);
    mci.answers[query] = {0, "12900"};
    const auto read = asked();
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(asked(), read) << "fill steps guess from the last read";

    readAt("12990"); // "world" ends in 10 ms: due on time
    const auto beforeDue = asked();
    tick();
    EXPECT_GT(asked(), beforeDue) << "a change due on time asks";

    readAt("12000");
    const auto guessed = asked();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            tick();
            return asked() > guessed;
        },
        5000))
        << "a read grown old is made again";

    player::unsubscribe(playerListener());
    player::resetState();
    player::mediaPlayer().setMci(player::realMci());
}

TEST_F(LyricsWindowTest, SearchOrder) {
    const Text song = pathOf("songs/歌曲一.mp3");
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"songs"_qs));
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"歌词"_qs));
    applySettings({pathOf("歌词/"), 0, 0});
    struct Case {
        const char* name;
        std::vector<Text> files;
        Text link;
        Text expected; // relative to the folder, "" for none
    } cases[] = {
        {"nothing anywhere", {}, " ", ""},
        {"in the lyrics folder", {"歌词/歌曲一.lrc"}, " ", "歌词/歌曲一.lrc"},
        {"beside the song first", {"歌词/歌曲一.lrc", "songs/歌曲一.lrc"}, " ", "songs/歌曲一.lrc"},
        {"linked file first", {"songs/歌曲一.lrc", "linked.lrc"}, "linked.lrc", "linked.lrc"},
        {"a missing link falls through", {"歌词/歌曲一.lrc"}, "gone.lrc", "歌词/歌曲一.lrc"},
        {"upper-case extension beside the song",
         {"歌词/歌曲一.lrc", "songs/歌曲一.LRC"},
         " ",
         "songs/歌曲一.LRC"},
        {"the exact case wins",
         {"songs/歌曲一.Lrc", "songs/歌曲一.lrc", "songs/歌曲一.LRC"},
         " ",
         "songs/歌曲一.lrc"},
        {"mixed case in the lyrics folder", {"歌词/歌曲一.Lrc"}, " ", "歌词/歌曲一.Lrc"},
        {"only the extension's case may differ",
         {"songs/歌曲一.LRC.bak", "歌词/歌曲一.txt"},
         " ",
         ""},
    };
    const char* const everyFile[] = {"歌词/歌曲一.lrc",      "songs/歌曲一.lrc", "linked.lrc",
                                     "songs/歌曲一.LRC",     "songs/歌曲一.Lrc", "歌词/歌曲一.Lrc",
                                     "songs/歌曲一.LRC.bak", "歌词/歌曲一.txt"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* old : everyFile)
            QFile::remove(toQt(pathOf(old)));
        for (const Text& f : c.files)
            write(f, "[00:01]x");
        player::playlist().clear();
        addSong(song, c.link == " " ? c.link : pathOf(c.link));
        player::playlist().setCurrent(1);
        EXPECT_EQ(findLyricFile(lyricSearchSnapshot()),
                  c.expected.empty() ? "" : pathOf(c.expected));
    }
    player::playlist().setCurrent(2);
    EXPECT_EQ(findLyricFile(lyricSearchSnapshot()), "") << "no such playlist entry";
}

TEST_F(LyricsWindowTest, BlankLinkIsNoLinkEvenWhereAFileHasThatName) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    write(" ", "[00:01]not these");
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"歌词"_qs));
    write("歌词/a.lrc", "[00:01]x");
    applySettings({pathOf("歌词/"), 0, 0});
    addSong(pathOf("songs/a.mp3"));
    player::playlist().setCurrent(1);
    EXPECT_EQ(findLyricFile(lyricSearchSnapshot()), pathOf("歌词/a.lrc"));
    QDir::setCurrent(before);
}

TEST_F(LyricsWindowTest, SearchFoundAndNotFound) {
    write("a.lrc", "[00:00]第一行\r\n[00:05]第二行");
    addSong(pathOf("a.mp3"));
    addSong(pathOf("b.mp3"));
    LyricsForm& window = *lyricsForm();

    player::playlist().setCurrent(1);
    searchLyrics();
    EXPECT_EQ(lyricTimeline()->lines, (Array<Text>{"第一行", "第二行"}));
    EXPECT_EQ(line(7), "第一行") << "position -1: before the first line";
    EXPECT_FALSE(window.标签->isVisibleTo(&window));
    EXPECT_FALSE(window.没有找到->isVisibleTo(&window));
    EXPECT_TRUE(followingLyrics());

    player::playlist().setCurrent(2);
    searchLyrics();
    EXPECT_FALSE(window.标签->isVisibleTo(&window));
    EXPECT_TRUE(window.没有找到->isVisibleTo(&window));
    EXPECT_FALSE(followingLyrics());
    EXPECT_EQ(line(7), "") << "cleared when the search started";
    EXPECT_EQ(lyricTimeline()->lines.count(), 2) << "the old timeline stays, undrawn";
}

TEST_F(LyricsWindowTest, ThreadedSearchShowsSearchingThenLyrics) {
    write("a.lrc", "[00:00]歌词");
    addSong(pathOf("a.mp3"));
    player::playlist().setCurrent(1);
    LyricsForm& window = *lyricsForm();
    startLyricSearch();
    EXPECT_EQ(caption(window.标签), "正在搜索歌词...");
    EXPECT_TRUE(waitForSearches());
    ASSERT_TRUE(QTest::qWaitFor([&] { return followingLyrics(); }, 10000));
    EXPECT_FALSE(window.标签->isVisibleTo(&window));
    EXPECT_EQ(line(7), "歌词");
}

TEST_F(LyricsWindowTest, ClosingTheWindowDuringASearchIsSafe) {
    write("a.lrc", "[00:00]歌词");
    addSong(pathOf("a.mp3"));
    player::playlist().setCurrent(1);
    for (int i = 0; i < 20; ++i)
        startLyricSearch();
    closeLyricsWindow();
    EXPECT_TRUE(waitForSearches());
    EXPECT_EQ(lyricsForm(), nullptr);
    EXPECT_EQ(lyricTimeline()->lines, (Array<Text>{"歌词"}));
    EXPECT_FALSE(updateLyricDisplay(0, true));
}

TEST_F(LyricsWindowTest, LinkingALyricFile) {
    ScopedDialogs dialogs;
    write("linked.lrc", "[00:00]关联的歌词");
    addSong(pathOf("a.mp3"));
    addSong(pathOf("b.mp3"));
    player::playlist().setCurrent(2);
    searchLyrics();
    LyricsForm& window = *lyricsForm();
    ASSERT_TRUE(window.没有找到->isVisibleTo(&window));

    // A press on the label's free corner (the lower part lies under 标签); cancelled.
    QTest::mousePress(window.没有找到, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(player::playlist().lyricLink(2), " ");
    EXPECT_TRUE(window.没有找到->isVisibleTo(&window));

    dialogs.double_.fileAnswers.push_back(pathOf("linked.lrc"));
    window.关联按钮->click();
    EXPECT_EQ(dialogs.double_.titles.back(), "打开歌词文件");
    EXPECT_EQ(dialogs.double_.filters.back(), "歌词文件（*.lrc）|*.lrc");
    EXPECT_EQ(player::playlist().lyricLink(2), pathOf("linked.lrc")) << "linked to the last song";
    EXPECT_EQ(player::playlist().lyricLink(1), " ");
    EXPECT_FALSE(window.没有找到->isVisibleTo(&window));
    EXPECT_TRUE(followingLyrics());
    EXPECT_EQ(line(7), "关联的歌词");

    write("empty.lrc", "");
    dialogs.double_.fileAnswers.push_back(pathOf("empty.lrc"));
    window.关联按钮->click();
    EXPECT_TRUE(window.没有找到->isVisibleTo(&window)) << "a linked file without lyrics";
    EXPECT_FALSE(followingLyrics());
    EXPECT_EQ(line(7), "");

    player::playlist().setCurrent(3); // no such entry: the choice is ignored
    dialogs.double_.fileAnswers.push_back(pathOf("other.lrc"));
    window.关联按钮->click();
    EXPECT_EQ(player::playlist().links().count(), 2);
    EXPECT_EQ(player::playlist().lyricLink(2), pathOf("empty.lrc"));
}

TEST_F(LyricsWindowTest, AboutButtonShowsTheMessage) {
    ScopedDialogs dialogs;
    lyricsForm()->关于按钮->click();
    ASSERT_EQ(dialogs.double_.messages.size(), 1u);
    EXPECT_EQ(dialogs.double_.messages.front().title, "自动喊话Dunmar助手");
}

} // namespace
} // namespace lyrics
