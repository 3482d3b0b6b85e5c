// The player window on real songs: generated tones played by libmpv to the null audio
// output, followed by the player's half-second tick, their ends told by libmpv.

#include "player_fixture.h"

#include "platform/mci/mpv_mci.h"
#include "platform/mci/mpv_test_options.h"
#include "platform/mci/tone.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace player {
namespace {

class RealSongTest : public PlayerWindowTest {
  protected:
    static void SetUpTestSuite() {
        songs_ = new QTemporaryDir;
        ASSERT_TRUE(makeTone(songs_->filePath(QStringLiteral("一.mp3")), 4));
        ASSERT_TRUE(makeTone(songs_->filePath(QStringLiteral("二.mp3")), 1));
        ASSERT_TRUE(makePaddedTone(songs_->filePath(QStringLiteral("长.mp3"))));
    }
    static void TearDownTestSuite() { delete songs_; }

    void SetUp() override {
        PlayerWindowTest::SetUp();
        mediaPlayer().setMci(libmpv_);
        for (const char* name : {"一.mp3", "二.mp3"})
            addSong(fromQt(songs_->path()) + "/" + name);
    }

    static void checkOnly(QAction* mode) {
        player::Panel& f = form();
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
    mci::MpvMci libmpv_{mpvTestOptions()};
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
    EXPECT_TRUE(followingSong());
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
    EXPECT_TRUE(followingSong());
    EXPECT_EQ(mediaPlayer().path(), player::playlist().path(1));
    EXPECT_TRUE(runUntil([] { return form().歌曲进度条->value() >= 1; }))
        << "the first song plays and the timer follows it";
}

// A file whose length, as its header and size give it, is far longer than its audio ends
// when the audio does: the engine tells the end, the length is not waited for.
TEST_F(RealSongTest, ASongLongerOnPaperThanItsAudioEndsWhenItsAudioDoes) {
    addSong(fromQt(songs_->path()) + "/长.mp3");
    playSong(3);
    ASSERT_GE(form().歌曲进度条->maximum(), 20) << "the premise: a length far past the audio";
    listener_.heard.clear();
    ASSERT_TRUE(QTest::qWaitFor([] { return !followingSong(); }, 15000))
        << "ended within a wait shorter than the length";
    EXPECT_EQ(listener_.heard, std::vector<std::string>{"ended"});
    EXPECT_EQ(window().title(), "Kelvo喊话助手");
    EXPECT_LT(form().歌曲进度条->value(), form().歌曲进度条->maximum());
}

TEST_F(RealSongTest, LastSongRunOutUnderSequentialStaysAtItsEndUntilStopped) {
    playSong(2);
    ASSERT_TRUE(runUntil([] { return !followingSong(); }));
    EXPECT_EQ(window().title(), "Kelvo喊话助手");
    EXPECT_EQ(player::playlist().current(), 2);
    // The song ends when its audio has played out, which the encoder's padding makes a
    // little longer than 1 s; the device then stands at that end.
    const int end = deviceLengthMs();
    EXPECT_GE(end, 1000);
    ASSERT_TRUE(runUntil([&] { return mediaPlayer().position() == end; }));

    form().播放->click();
    EXPECT_EQ(mediaPlayer().position(), end) << "playing on from the end ends at once";

    form().暂停->click();
    const auto played = std::chrono::steady_clock::now();
    form().播放->click();
    // No further on than the time since 播放: however slowly the machine runs. The
    // position is read before the clock, which the arguments of one call do not ensure.
    const int position = mediaPlayer().position();
    EXPECT_LE(position, std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - played)
                            .count());
    EXPECT_TRUE(runUntil([&] { return mediaPlayer().position() >= end; }))
        << "after stop the song plays again from its beginning";
    EXPECT_FALSE(followingSong()) << "play does not start the timer";
}

// Removes the file when it goes: Qt's removal of the test's folder passes over names
// that are not UTF-8.
struct RemovedAtEnd {
    std::string path;
    ~RemovedAtEnd() { std::remove(path.c_str()); }
};

// Songs whose names on disk are not UTF-8, dropped from a file manager: the uri-list's
// bytes lead to the very files, which libmpv opens and plays.
TEST_F(RealSongTest, DroppedSongsNamedInGbkOrLatin1BytesPlay) {
    struct Case {
        const char* what;
        std::string disk; // the name's bytes
        Text text;        // the name the program shows
    };
    const Case cases[] = {
        {"GBK bytes", "\xB8\xE8\xC7\xFA.mp3", "歌曲.mp3"},
        {"Latin-1 bytes", "caf\xE9.mp3", "caf\xE9.mp3"},
    };
    const std::string folder = QFile::encodeName(dir_.path()).toStdString() + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(makeTone(dir_.filePath(u"tone.mp3"_qs), 1));
        ASSERT_EQ(std::rename((folder + "tone.mp3").c_str(), (folder + c.disk).c_str()), 0);
        const RemovedAtEnd removed{folder + c.disk};
        QMimeData data;
        data.setData(u"text/uri-list"_qs,
                     "file://" + QByteArray::fromStdString(folder + c.disk).toPercentEncoding("/") +
                         "\r\n");
        // As a file manager drops: the drag enters the window, then it is dropped.
        RegisterDropTarget(window());
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&window(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &drop);

        const int index = player::playlist().count();
        ASSERT_EQ(index, 3);
        EXPECT_EQ(player::playlist().path(index), folder_ + c.text);
        EXPECT_EQ(fsPath(player::playlist().path(index)), folder + c.disk);
        EXPECT_EQ(player::playlist().current(), index);
        EXPECT_EQ(caption(form().总时间标签), "00:01") << "libmpv read the file";
        EXPECT_TRUE(messages().empty());
        EXPECT_TRUE(runUntil([] { return mediaPlayer().position() > 0; }));
        player::playlist().remove(index);
        ListDelete(form().列表框1, index - 1);
    }
}

} // namespace
} // namespace player
