// The half-second tick, volume bar, play mode items, menu buttons and hide button.

#include "player_fixture.h"

#include <QCoreApplication>
#include <algorithm>
#include <functional>

namespace player {
namespace {

using PlayerWindow = PlayerWindowTest;

TEST_F(PlayerWindow, TickScrollsTheTitleAndFollowsThePositionBySeconds) {
    addSongs({"歌曲一.mp3"});
    mci_.answers["status " + alias() + " length"] = {0, "245812"};
    playSong(1);
    const Text position = "status " + alias() + " position";

    mci_.answers[position] = {0, "1500"};
    mci_.clear();
    followTick();
    EXPECT_EQ(window().title(), "ovrik自动喊话 - 歌曲一.mp3 T");
    EXPECT_EQ(form().歌曲进度条->value(), 1);
    EXPECT_EQ(caption(form().时间标签), "00:01");
    EXPECT_EQ(mci_.commands, std::vector<std::string>{position}) << "the bar's move is no seek";

    setCaption(form().时间标签, "--");
    mci_.answers[position] = {0, "1900"};
    followTick();
    EXPECT_EQ(caption(form().时间标签), "--") << "the same whole second leaves the label alone";

    mci_.answers[position] = {0, "65000"};
    followTick();
    EXPECT_EQ(form().歌曲进度条->value(), 65);
    EXPECT_EQ(caption(form().时间标签), "01:05");

    mci_.answers[position] = {263, ""};
    followTick();
    EXPECT_EQ(form().歌曲进度条->value(), 0) << "a failed query counts as 0";
    EXPECT_EQ(caption(form().时间标签), "00:00");
    EXPECT_TRUE(followingSong());
}

// The engine tells the end; the position reaching the length ends nothing, so a song
// whose reported length is longer than its audio ends all the same.
TEST_F(PlayerWindow, TheEngineEndsTheSongAndThePlayModePicksTheNext) {
    addSongs({"一.mp3", "二.mp3"});
    mci_.answers["status " + alias() + " length"] = {0, "245812"};
    const Text position = "status " + alias() + " position";
    playSong(2);
    mci_.answers[position] = {0, "245000"};
    followTick();
    EXPECT_TRUE(followingSong()) << "the position at the length is no end";
    listener_.heard.clear();
    endOfSong();
    EXPECT_EQ(listener_.heard, std::vector<std::string>{"ended"});
    EXPECT_FALSE(followingSong()) << "under 顺序播放 nothing follows the last song";
    EXPECT_EQ(window().title(), "Kelvo喊话助手");
    EXPECT_EQ(player::playlist().current(), 2);

    form().顺序播放->setChecked(false);
    form().列表循环->setChecked(true);
    playSong(2);
    endOfSong();
    EXPECT_EQ(player::playlist().current(), 1) << "under 列表循环 the first song follows";
    EXPECT_TRUE(followingSong());
    EXPECT_EQ(form().歌曲进度条->value(), 0);
}

// An end the engine told before the user stopped, jumped or started another song is no
// end of what plays then.
TEST_F(PlayerWindow, AnEndOvertakenByTheUsersCommandIsDropped) {
    addSongs({"一.mp3", "二.mp3"});
    mci_.answers["status " + alias() + " length"] = {0, "245812"};
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"停止", [] { form().暂停->click(); }},
        {"播放", [] { form().播放->click(); }},
        {"a jump", [] { form().歌曲进度条->setValue(100); }},
        {"another song", [] { playSong(2); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        playSong(1);
        const int current = player::playlist().current();
        listener_.heard.clear();
        mci_.endOfFile(alias()); // on the layer's thread, handed over to this one
        command();
        QCoreApplication::processEvents();
        EXPECT_EQ(std::count(listener_.heard.begin(), listener_.heard.end(), "ended"), 0);
        EXPECT_TRUE(followingSong());
        EXPECT_GE(player::playlist().current(), current);
    }
}

TEST_F(PlayerWindow, ASongTheEngineRefusesEndsAtTheFirstTick) {
    addSongs({"一.mp3"});
    mci_.answers["play " + alias()] = {263, ""};
    mci_.answers["status " + alias() + " length"] = {296, ""};
    playSong(1);
    EXPECT_EQ(form().歌曲进度条->maximum(), 0);
    EXPECT_EQ(caption(form().总时间标签), "00:00");
    followTick();
    EXPECT_FALSE(followingSong());
    EXPECT_EQ(window().title(), "Kelvo喊话助手");
}

TEST_F(PlayerWindow, TickSurvivesAnEmptyTitle) {
    addSongs({"歌曲一.mp3"});
    mci_.answers["status " + alias() + " length"] = {0, "245812"};
    playSong(1); // a song that is not at its end
    window().setTitle("");
    followTick();
    EXPECT_EQ(window().title(), "");
}

TEST_F(PlayerWindow, VolumeBarSetsBothChannels) {
    const std::pair<int, int> cases[] = {{0, 0}, {77, 770}, {100, 1000}};
    for (const auto& [position, volume] : cases) {
        SCOPED_TRACE(position);
        mci_.clear();
        form().音量大小->setValue(position);
        EXPECT_EQ(mci_.commands,
                  (std::vector<std::string>{
                      "setaudio " + alias() + " left volume to " + ToText(volume),
                      "setaudio " + alias() + " right volume to " + ToText(volume)}));
    }
}

TEST_F(PlayerWindow, AtMostOneModeIsChecked) {
    player::Panel& f = form();
    struct Case {
        const char* name;
        std::vector<QAction*> clicks;
        QAction* checked; // nullptr: none
    };
    const Case cases[] = {
        {"the checked mode", {f.顺序播放}, nullptr},
        {"random then single", {f.随机播放, f.单曲循环}, f.单曲循环},
        {"another mode", {f.列表循环}, f.列表循环},
        {"twice", {f.随机播放, f.随机播放}, nullptr},
        {"none then one", {f.顺序播放, f.随机播放}, f.随机播放},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (QAction* mode : {f.单曲循环, f.列表循环, f.顺序播放, f.随机播放})
            mode->setChecked(mode == f.顺序播放);
        for (QAction* click : c.clicks)
            click->trigger(); // as a click does: Qt inverts the mark, then reports
        for (QAction* mode : {f.单曲循环, f.列表循环, f.顺序播放, f.随机播放})
            EXPECT_EQ(mode->isChecked(), mode == c.checked) << fromQt(mode->text());
    }
}

TEST_F(PlayerWindow, MenuButtonsPopTheirMenuUpBelowTheButton) {
    player::Panel& f = form();
    const std::pair<QPushButton*, QMenu*> cases[] = {
        {f.添加按钮, f.添加}, {f.删除按钮, f.删除}, {f.模式按钮, f.模式}};
    for (const auto& [button, menu] : cases) {
        SCOPED_TRACE(fromQt(button->objectName()));
        button->click();
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->pos(), QPoint(window().left() + button->x(),
                                      window().top() + button->y() + button->height()));
        menu->hide();
    }
}

TEST_F(PlayerWindow, HideButtonMinimises) {
    form().隐藏按钮->click();
    EXPECT_EQ(window().state(), WindowState::Minimised);
    window().setState(WindowState::Normal);
}

} // namespace
} // namespace player
