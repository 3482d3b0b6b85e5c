// The player window on real songs: generated tones played by libmpv to the null audio
// output, followed by the window's own half-second timer.

#include "player_fixture.h"

#include "platform/mci/mpv_mci.h"
#include "platform/mci/tone.h"

#include <QTest>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

class RealSongTest : public PlayerWindowTest {
  protected:
    static void SetUpTestSuite() {
        songs_ = new QTemporaryDir;
        ASSERT_TRUE(makeTone(songs_->filePath(QStringLiteral("一.mp3")), 4));
        ASSERT_TRUE(makeTone(songs_->filePath(QStringLiteral("二.mp3")), 1));
    }
    static void TearDownTestSuite() { delete songs_; }

    void SetUp() override {
        PlayerWindowTest::SetUp();
        mediaPlayer().setMci(libmpv_);
        for (const char* name : {"一.mp3", "二.mp3"})
            addSong(fromQt(songs_->path()) + "/" + name, " ", true);
    }

    static void checkOnly(QAction* mode) {
        MainForm& f = form();
        for (QAction* item : {f.单曲循环, f.列表循环, f.顺序播放, f.随机播放})
            item->setChecked(item == mode);
    }
    // Lets the timer tick until the condition holds; false after a generous bound.
    template <class Condition> static bool runUntil(Condition condition) {
        return QTest::qWaitFor(condition, 20000);
    }

    // The length of the open file in milliseconds, as the media layer reports it.
    int deviceLengthMs() {
        std::string reply;
        EXPECT_EQ(libmpv_.sendString("status " + alias() + " length", &reply, 50), mci::kOk);
        return std::atoi(reply.c_str());
    }

    static QTemporaryDir* songs_;
    mci::MpvMci libmpv_{{{{"ao", "null"}}, 5000}};
};

QTemporaryDir* RealSongTest::songs_ = nullptr;

TEST_F(RealSongTest, StopShowsTheStartAtTheNextTickAndTheTimerRunsOn) {
    playSong(1);
    ASSERT_EQ(form().歌曲进度条->maximum(), 4);
    ASSERT_TRUE(runUntil([] { return form().歌曲进度条->value() >= 1; }));
    EXPECT_EQ(caption(form().时间标签), timeText(form().歌曲进度条->value()));

    form().暂停->click();
    ASSERT_TRUE(runUntil([] { return form().歌曲进度条->value() == 0; }));
    EXPECT_EQ(caption(form().时间标签), "00:00");
    EXPECT_EQ(form().playerTimer->interval(), 500);
    EXPECT_EQ(mediaPlayer().position(), 0);

    form().播放->click();
    EXPECT_TRUE(runUntil([] { return form().歌曲进度条->value() >= 1; }))
        << "play after stop starts the song again";
}

TEST_F(RealSongTest, ShortSongRunToItsEndUnderListLoopStartsTheFirstSongAgain) {
    checkOnly(form().列表循环);
    playSong(2);
    ASSERT_EQ(form().歌曲进度条->maximum(), 1);
    ASSERT_EQ(caption(form().总时间标签), "00:01");

    ASSERT_TRUE(runUntil([] { return player::playlist().current() == 1; }));
    EXPECT_EQ(caption(form().歌曲名标签), "一.mp3");
    EXPECT_EQ(form().列表框1->selection(), 0);
    EXPECT_EQ(form().歌曲进度条->maximum(), 4);
    EXPECT_EQ(form().playerTimer->interval(), 500);
    EXPECT_EQ(mediaPlayer().path(), player::playlist().path(1));
    EXPECT_TRUE(runUntil([] { return form().歌曲进度条->value() >= 1; }))
        << "the first song plays and the timer follows it";
}

TEST_F(RealSongTest, LastSongRunOutUnderSequentialStaysAtItsEndUntilStopped) {
    playSong(2);
    ASSERT_TRUE(runUntil([] { return form().playerTimer->interval() == 0; }));
    EXPECT_EQ(form().title(), "Kelvo喊话助手");
    EXPECT_EQ(player::playlist().current(), 2);
    // The timer gives the song up at its last whole second; the device plays on to the
    // end of the file (the encoder's padding makes it a little longer than 1 s).
    const int end = deviceLengthMs();
    EXPECT_GE(end, 1000);
    ASSERT_TRUE(runUntil([&] { return mediaPlayer().position() == end; }));

    form().播放->click();
    EXPECT_EQ(mediaPlayer().position(), end) << "playing on from the end ends at once";

    form().暂停->click();
    const auto played = std::chrono::steady_clock::now();
    form().播放->click();
    // No further on than the time since 播放: however slowly the machine runs.
    EXPECT_LE(mediaPlayer().position(), std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - played)
                                            .count());
    EXPECT_TRUE(runUntil([&] { return mediaPlayer().position() >= end; }))
        << "after stop the song plays again from its beginning";
    EXPECT_EQ(form().playerTimer->interval(), 0) << "play does not start the timer";
}

} // namespace
