// MediaPlayer's command strings and how it reduces the answers, against the recording
// double; and what an engine answers before anything could be opened, on the real
// libmpv layer.

#include "platform/mci/mpv_mci.h"
#include "platform/mci/mpv_test_options.h"
#include "platform/mci/recording_mci.h"
#include "player/media_player.h"

#include <gtest/gtest.h>

namespace player {
namespace {

TEST(DeviceType, ChosenByTheShortLowerCaseExtension) {
    struct Case {
        const char* path;
        const char* extension;
        const char* type;
    };
    const Case cases[] = {
        {"/音乐/歌曲一.MP3", "mp3", "MPEGvideo"},
        {"/a/b.wav", "wav", "waveaudio"},
        {"/a/b.wma", "wma", "MPEGvideo2"},
        {"/a/b.midi", "mid", "Sequencer"},
        {"/a/b.flac", "fla", "MPEGvideo"},
        {"/a/b.avi", "avi", "avivideo"},
        {"/a/b.cda", "cda", "cdaudio"},
        {"/a/b.RmVb", "rmv", "MPEGvideo"},
        {"/a/b.ra", "ra", "MPEGvideo"},
        {"/a/b.rmi", "rmi", "Sequencer"},
        {"/a/b.asx", "asx", "MPEGvideo2"},
        {"/a/b.", "", "MPEGvideo"},
        {"wav", "wav", "waveaudio"},
        {"/a.b/song", "b/s", "MPEGvideo"},
        {"/a/song", "/a/", "MPEGvideo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(shortExtension(c.path), c.extension);
        EXPECT_EQ(deviceTypeFor(c.path), c.type);
    }
}

class MediaPlayerCommands : public testing::Test {
  protected:
    RecordingMci mci_;
    MediaPlayer player_{mci_};
    const Text& a() { return player_.alias(); }
};

TEST_F(MediaPlayerCommands, TheAliasIs32LowerCaseHexDigitsMadeOnce) {
    ASSERT_EQ(a().size(), 32u);
    EXPECT_EQ(a().find_first_not_of("0123456789abcdef"), Text::npos) << a();
    RecordingMci other;
    EXPECT_NE(MediaPlayer(other).alias(), a());
    EXPECT_TRUE(player_.open("/a.mp3"));
    EXPECT_TRUE(player_.open("/b.wav"));
    EXPECT_EQ(mci_.commands.back(), "open waveaudio /b.wav " + a());
}

TEST_F(MediaPlayerCommands, OpenClosesTheAliasFirstAndRemembersThePath) {
    mci_.answers["close " + a()] = {263, ""}; // nothing open yet: ignored
    EXPECT_TRUE(player_.open("/音乐/歌曲 一.MP3"));
    EXPECT_EQ(mci_.commands, (std::vector<std::string>{"close " + a(),
                                                       "open MPEGvideo /音乐/歌曲 一.MP3 " + a()}));
    EXPECT_EQ(player_.path(), "/音乐/歌曲 一.MP3");
    EXPECT_EQ(player_.extension(), "mp3");
    mci_.openResult = 296;
    EXPECT_FALSE(player_.open("/notes.txt"));
}

TEST_F(MediaPlayerCommands, PlayStopAndClose) {
    EXPECT_TRUE(player_.play());
    EXPECT_TRUE(player_.play(245000));
    EXPECT_TRUE(player_.stop());
    EXPECT_TRUE(player_.close());
    EXPECT_EQ(mci_.commands, (std::vector<std::string>{
                                 "play " + a(), "play " + a() + " from 245000", "stop " + a(),
                                 "seek " + a() + " to start", "close " + a()}));
    mci_.clear();
    mci_.answers["play " + a()] = {263, ""};
    mci_.answers["stop " + a()] = {263, ""};
    mci_.answers["close " + a()] = {263, ""};
    EXPECT_FALSE(player_.play());
    EXPECT_FALSE(player_.stop());
    EXPECT_FALSE(player_.close());
    EXPECT_EQ(mci_.commands,
              (std::vector<std::string>{"play " + a(), "stop " + a(), "close " + a()}))
        << "a failed stop does not rewind";
}

TEST_F(MediaPlayerCommands, PositionReadsTheLeadingDigitsOfTheReply) {
    struct Case {
        int code;
        const char* reply;
        int position;
    };
    const Case cases[] = {
        {0, "12345", 12345}, {0, "12345ms", 12345}, {0, "", 0},
        {0, "abc", 0},       {263, "777", -1},      {0, "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        mci_.clear();
        mci_.answers["status " + a() + " position"] = {c.code, c.reply};
        EXPECT_EQ(player_.position(), c.position);
        EXPECT_EQ(mci_.replySizes, std::vector<int>{255});
    }
}

TEST_F(MediaPlayerCommands, LengthIsWholeSecondsAfterSettingMilliseconds) {
    struct Case {
        int code;
        const char* reply;
        int seconds;
    };
    const Case cases[] = {{0, "245812", 245}, {0, "999", 0}, {0, "1000", 1}, {263, "5000", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        mci_.clear();
        mci_.answers["status " + a() + " length"] = {c.code, c.reply};
        EXPECT_EQ(player_.lengthSeconds(), c.seconds);
        EXPECT_EQ(mci_.commands,
                  (std::vector<std::string>{"set " + a() + " time format milliseconds",
                                            "status " + a() + " length"}));
        EXPECT_EQ(mci_.replySizes, (std::vector<int>{0, 50}));
    }
}

TEST_F(MediaPlayerCommands, VolumeSendsEachChannelInRangeTimesTen) {
    struct Case {
        int left;
        int right;
        int failing; // 0, or the channel whose command fails: 1 left, 2 right
        std::vector<std::string> sent;
        bool result;
    };
    const auto left = [&](int v) { return "setaudio " + a() + " left volume to " + ToText(v); };
    const auto right = [&](int v) { return "setaudio " + a() + " right volume to " + ToText(v); };
    const Case cases[] = {
        {30, 30, 0, {left(300), right(300)}, true},
        {0, 0, 0, {left(0), right(0)}, true},
        {100, 100, 0, {left(1000), right(1000)}, true},
        {30, -1, 0, {left(300)}, true},
        {-1, 30, 0, {right(300)}, false},
        {-1, -1, 0, {}, false},
        {101, 50, 0, {right(500)}, false},
        {50, 101, 0, {left(500)}, true},
        {30, 30, 1, {left(300), right(300)}, false},
        {30, 30, 2, {left(300), right(300)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "/" << c.right << " failing " << c.failing);
        mci_.clear();
        mci_.answers.clear();
        if (c.failing == 1)
            mci_.answers[left(c.left * 10)] = {263, ""};
        if (c.failing == 2)
            mci_.answers[right(c.right * 10)] = {263, ""};
        EXPECT_EQ(player_.setVolume(c.left, c.right), c.result);
        EXPECT_EQ(mci_.commands, c.sent);
    }
    mci_.clear();
    EXPECT_TRUE(player_.setVolume(40));
    EXPECT_EQ(mci_.commands, std::vector<std::string>{left(400)}) << "the right one omitted";
}

TEST(MediaPlayerDestruction, ClosesItsAlias) {
    RecordingMci mci;
    Text alias;
    {
        MediaPlayer player(mci);
        alias = player.alias();
    }
    EXPECT_EQ(mci.commands, std::vector<std::string>{"close " + alias});
}

// On the real layer: an engine that never opened a song, or failed to open one.
TEST(MediaPlayerOnLibmpv, AnswersFailureWhenNothingIsOpen) {
    mci::MpvMci mci(mpvTestOptions());
    MediaPlayer player(mci);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round == 1 ? "never opened" : "open failed");
        EXPECT_EQ(player.position(), -1);
        EXPECT_EQ(player.lengthSeconds(), 0);
        EXPECT_FALSE(player.play());
        EXPECT_FALSE(player.stop());
        EXPECT_FALSE(player.setVolume(30, 30));
        EXPECT_FALSE(player.close());
        EXPECT_FALSE(player.open(TOVRIK_BUILD_DIR "/no such song.mp3"));
    }
}

} // namespace
} // namespace player
