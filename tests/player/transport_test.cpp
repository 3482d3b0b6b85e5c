// Song switching, transport buttons, seeking and the song end, on the real main window
// with the recording double behind the engine.

#include "player_fixture.h"

#include <QTest>
#include <functional>

namespace player {
namespace {

using TransportTest = PlayerWindowTest;

TEST_F(TransportTest, PlaySongRunsItsStepsInOrder) {
    addSongs({"歌曲一.mp3", "歌曲二.mp3", "歌曲三.wav"});
    mci_.answers["status " + alias() + " length"] = {0, "245812"};
    moveSeekBar(50);

    playSong(2);

    EXPECT_EQ(mci_.commands,
              (std::vector<std::string>{
                  "close " + alias(), "open MPEGvideo " + folder_ + "歌曲二.mp3 " + alias(),
                  "play " + alias(), "setaudio " + alias() + " left volume to 300",
                  "setaudio " + alias() + " right volume to 300",
                  "set " + alias() + " time format milliseconds", "status " + alias() + " length"}))
        << "resetting the seek bar must not seek";
    EXPECT_TRUE(followingSong());
    EXPECT_EQ(form().歌曲进度条->value(), 0);
    EXPECT_EQ(form().歌曲进度条->maximum(), 245);
    EXPECT_EQ(player::playlist().current(), 2);
    EXPECT_EQ(form().列表框1->selection(), 1);
    EXPECT_EQ(caption(form().歌曲名标签), "歌曲二.mp3");
    EXPECT_EQ(window().title(), "Tovrik自动喊话 - 歌曲二.mp3 ");
    EXPECT_EQ(caption(form().总时间标签), "04:05");
    EXPECT_EQ(searches(), 1);
    EXPECT_TRUE(messages().empty());

    playSong(3);
    EXPECT_EQ(mci_.commands[8], "open waveaudio " + folder_ + "歌曲三.wav " + alias());
    EXPECT_EQ(searches(), 2);
}

// A name wider than 歌曲名标签 shows in whole characters ending in "…", never a character
// cut in half at the label's edge, also after the label's font changes; the caption and
// the title keep the whole name.
TEST_F(TransportTest, ALongSongNameShowsInWholeCharacters) {
    Text name;
    for (int i = 0; i < 30; ++i)
        name += "歌😀"; // the emoji is two UTF-16 units, four GB18030 bytes
    name += ".mp3";
    addSong(songFile(name));
    addSongs({"短.mp3"});
    playSong(1);
    TransparentLabel* label = form().歌曲名标签;
    EXPECT_EQ(caption(label), name);
    EXPECT_EQ(window().title(), "Tovrik自动喊话 - " + name + " ");
    const QString whole = toQt(name);
    const auto expectWholeCharacters = [&] {
        const QString shown = label->text();
        ASSERT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
        const QString kept = shown.chopped(1);
        EXPECT_TRUE(whole.startsWith(kept));
        EXPECT_FALSE(kept.isEmpty() || kept.back().isHighSurrogate()) << "half an emoji";
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
        EXPECT_EQ(label->toolTip(), whole);
    };
    expectWholeCharacters();
    const QString before = label->text();
    const QFont original = label->font();
    QFont larger = original;
    if (larger.pointSizeF() > 0)
        larger.setPointSizeF(larger.pointSizeF() * 2);
    else
        larger.setPixelSize(larger.pixelSize() * 2);
    label->setFont(larger); // as a skin's style sheet may
    expectWholeCharacters();
    EXPECT_LT(label->text().size(), before.size()) << "fewer characters fit";

    playSong(2);
    EXPECT_EQ(label->text(), u"短.mp3"_qs) << "a name that fits shows whole";
    EXPECT_TRUE(label->toolTip().isEmpty());
    label->setFont(original);
}

TEST_F(TransportTest, AMissingSongFileChangesNothingButTheMessage) {
    addSongs({"歌曲一.mp3"});
    addSong(folder_ + "已删除.mp3");
    playSong(1);
    mci_.clear();
    followSong(false);

    playSong(2);

    EXPECT_EQ(messages(),
              (std::vector<ScriptedDialogs::Message>{{"歌曲文件已经不存在！", 0, "信息："}}));
    EXPECT_TRUE(mci_.commands.empty());
    EXPECT_EQ(player::playlist().current(), 1);
    EXPECT_EQ(window().title(), "Tovrik自动喊话 - 歌曲一.mp3 ");
    EXPECT_EQ(caption(form().歌曲名标签), "歌曲一.mp3");
    EXPECT_FALSE(followingSong());
    EXPECT_EQ(player::playlist().count(), 2);
    EXPECT_EQ(searches(), 1);
}

TEST_F(TransportTest, AnIndexOutsideThePlaylistDoesNothing) {
    addSongs({"歌曲一.mp3", "歌曲二.mp3"});
    for (int index : {-1, 0, 3}) {
        SCOPED_TRACE(index);
        playSong(index);
        EXPECT_TRUE(mci_.commands.empty());
        EXPECT_EQ(player::playlist().current(), 0);
        EXPECT_TRUE(messages().empty());
    }
}

TEST_F(TransportTest, PreviousAndNextStopAtTheEndsWhateverTheMode) {
    addSongs({"一.mp3", "二.mp3", "三.mp3"});
    form().顺序播放->setChecked(false);
    form().列表循环->setChecked(true);
    struct Case {
        int current;
        bool next;
        int expected; // the song playing afterwards; the same one = nothing started
    };
    const Case cases[] = {{1, false, 1}, {3, true, 3},  {2, false, 1},
                          {2, true, 3},  {0, false, 0}, {0, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.next ? "next" : "previous") << " at " << c.current);
        player::playlist().setCurrent(c.current);
        mci_.clear();
        (c.next ? form().下一曲按钮 : form().上一曲按钮)->click();
        EXPECT_EQ(player::playlist().current(), c.expected);
        EXPECT_EQ(mci_.commands.empty(), c.expected == c.current);
    }
}

TEST_F(TransportTest, PlayContinuesAndStopRewindsWithoutTouchingTheTimer) {
    addSongs({"一.mp3"});
    playSong(1);
    followSong(false);
    mci_.clear();
    form().播放->click();
    EXPECT_EQ(mci_.commands, std::vector<std::string>{"play " + alias()});
    EXPECT_FALSE(followingSong()) << "play does not start the timer";

    followSong(true);
    mci_.clear();
    form().暂停->click();
    EXPECT_EQ(mci_.commands,
              (std::vector<std::string>{"stop " + alias(), "seek " + alias() + " to start"}));
    EXPECT_TRUE(followingSong()) << "stop keeps the timer running";
}

TEST_F(TransportTest, DoubleClickAndEnterPlayTheSelectedRow) {
    addSongs({"一.mp3", "二.mp3", "三.mp3"});
    doubleClickRow(1);
    EXPECT_EQ(player::playlist().current(), 2);

    form().列表框1->setSelection(2);
    QTest::keyClick(form().列表框1, Qt::Key_Return);
    EXPECT_EQ(player::playlist().current(), 3);

    form().列表框1->setSelection(0);
    QTest::keyClick(form().列表框1, Qt::Key_Space);
    EXPECT_EQ(player::playlist().current(), 3) << "only Enter plays";

    form().列表框1->setSelection(-1);
    mci_.clear();
    QTest::keyClick(form().列表框1, Qt::Key_Return);
    EXPECT_TRUE(mci_.commands.empty()) << "Enter with no row selected plays nothing";
}

TEST_F(TransportTest, SeekingPlaysFromTheBarAndRestartsTheTimer) {
    addSongs({"歌曲一.mp3"});
    mci_.answers["status " + alias() + " length"] = {0, "245812"};
    form().歌曲进度条->setValue(10);
    EXPECT_TRUE(mci_.commands.empty()) << "no song was ever started";

    playSong(1);
    followSong(false);
    mci_.clear();
    form().歌曲进度条->setValue(100);
    EXPECT_EQ(mci_.commands, std::vector<std::string>{"play " + alias() + " from 100000"});
    EXPECT_TRUE(followingSong());
    EXPECT_EQ(window().title(), "KelvoTovrik喊话 - 歌曲一.mp3 ");
}

TEST_F(TransportTest, SongEndFollowsTheCheckedMode) {
    addSongs({"一.mp3", "二.mp3", "三.mp3"});
    struct Case {
        QAction* mode; // nullptr: none checked
        int current;
        int started; // 0: nothing starts
    };
    const Case cases[] = {
        {form().顺序播放, 3, 0}, {form().列表循环, 3, 1}, {form().单曲循环, 3, 3},
        {form().顺序播放, 1, 2}, {form().列表循环, 1, 2}, {nullptr, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.mode ? fromQt(c.mode->text()) : Text("none")) << " at " << c.current);
        for (QAction* mode : {form().单曲循环, form().列表循环, form().顺序播放, form().随机播放})
            mode->setChecked(mode == c.mode);
        playSong(c.current);
        mci_.clear();
        songEnded();
        if (c.started == 0) {
            EXPECT_TRUE(mci_.commands.empty());
            EXPECT_EQ(player::playlist().current(), c.current);
            EXPECT_EQ(window().title(), "Kelvo喊话助手");
            EXPECT_FALSE(followingSong());
        } else {
            ASSERT_GE(mci_.commands.size(), 2u);
            EXPECT_EQ(mci_.commands[1],
                      "open MPEGvideo " + player::playlist().path(c.started) + " " + alias());
            EXPECT_EQ(player::playlist().current(), c.started);
            EXPECT_EQ(window().title(),
                      "Tovrik自动喊话 - " + FileName(player::playlist().path(c.started)) + " ");
            EXPECT_TRUE(followingSong());
        }
    }
}

TEST_F(TransportTest, ThePlayerAnnouncesStartsStatesAndEnds) {
    addSongs({"一.mp3", "二.mp3", "三.mp3"});
    mci_.answers["status " + alias() + " length"] = {0, "245812"};
    struct Case {
        const char* action;
        std::function<void()> act;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"double-click on row 2",
         [&] { doubleClickRow(1); },
         {"started 2 " + folder_ + "二.mp3", "playing"}},
        {"停止", [&] { form().暂停->click(); }, {"stopped"}},
        {"播放", [&] { form().播放->click(); }, {"playing"}},
        {"song end under 顺序播放",
         [] { songEnded(); },
         {"ended", "started 3 " + folder_ + "三.mp3", "playing"}},
        {"seek", [&] { form().歌曲进度条->setValue(100); }, {"playing"}},
        {"deleting the current song",
         [&] {
             form().列表框1->setSelection(2);
             form().删除选中项目->trigger();
         },
         {"stopped"}},
        {"an engine that refuses to play",
         [&] {
             mci_.answers["play " + alias()] = {263, ""};
             playSong(1);
             form().播放->click();
         },
         {"started 1 " + folder_ + "一.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        listener_.heard.clear();
        c.act();
        EXPECT_EQ(listener_.heard, c.heard);
    }
}

TEST_F(TransportTest, RandomModeChoosesEverySongAlikeTheCurrentOneIncluded) {
    addSongs({"一.mp3", "二.mp3", "三.mp3"});
    form().顺序播放->setChecked(false);
    form().随机播放->setChecked(true);
    int chosen[4] = {0, 0, 0, 0};
    const int rounds = 600;
    for (int round = 0; round < rounds; ++round) {
        player::playlist().setCurrent(2);
        songEnded();
        ASSERT_GE(player::playlist().current(), 1);
        ASSERT_LE(player::playlist().current(), 3);
        ++chosen[player::playlist().current()];
    }
    // 200 each is expected; the bounds lie more than five standard deviations away.
    for (int song = 1; song <= 3; ++song) {
        SCOPED_TRACE(song);
        EXPECT_GT(chosen[song], 140);
        EXPECT_LT(chosen[song], 260);
    }
}

} // namespace
} // namespace player
