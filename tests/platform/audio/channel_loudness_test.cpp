// The loudness of the music in the channel, on the real sound server of this test's CTest
// fixture: two songs mastered 12 dB apart are played by the media layer into the voice
// route and recorded from its microphone, then measured as a loudness meter measures them
// (ffmpeg's EBU R128 filter). Evened out they arrive at one loudness, with no peak near
// full scale; as mastered they keep their distance. At full volume the device's own
// volume does not count.

#include "platform/audio/audio_route.h"
#include "platform/audio/sound_tools.h"
#include "platform/mci/end_log.h"
#include "platform/mci/mpv_mci.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const std::string kServerDir = TOVRIK_SOUND_SERVER_DIR;

// A melody: a note of its own every quarter second over a soft chord below, so the
// level changes as real music does (a steady tone would be one number for every meter).
// `gainDb` sets where it is mastered.
bool makeSong(const std::string& path, double gainDb) {
    return sound::runOutput({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             "aevalsrc=0.5*sin(2*PI*t*(330+110*mod(floor(t*4)*3\\,7)))*(0.6+0.4*"
                             "mod(floor(t*4)\\,3)/2)+0.2*sin(2*PI*t*165):s=48000:d=14",
                             "-af", "volume=" + std::to_string(gainDb) + "dB", "-ac", "2", "-c:a",
                             "pcm_s16le", path})
        .has_value();
}

struct Loudness {
    double integrated = 0; // LUFS
    double truePeak = 0;   // dBTP
};

// What ffmpeg's meter reads in `path` after its first `skip` seconds.
std::optional<Loudness> measure(const std::string& path, double skip) {
    // ffmpeg writes its summary with the log; the run fails only if the file does.
    const auto report = sound::runOutput(
        {"ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-i", path, "-af",
         "atrim=start=" + std::to_string(skip) + ",ebur128=peak=true", "-f", "null", "-"});
    if (!report)
        return std::nullopt;
    const size_t summary = report->rfind("Summary:");
    const size_t integrated = report->find("I:", summary);
    const size_t peak = report->find("Peak:", summary);
    if (summary == std::string::npos || integrated == std::string::npos ||
        peak == std::string::npos)
        return std::nullopt;
    return Loudness{std::atof(report->c_str() + integrated + 2),
                    std::atof(report->c_str() + peak + 5)};
}

class ChannelLoudness : public testing::Test {
  protected:
    static void SetUpTestSuite() { sound::useServer(kServerDir); }

    void SetUp() override {
        ASSERT_TRUE(makeSong(song("loud"), 0)) << "ffmpeg";
        ASSERT_TRUE(makeSong(song("quiet"), -12));
        route_ = audio::openAudioRoute();
        ASSERT_TRUE(route_->create(false)) << route_->lastError();
        ASSERT_TRUE(
            QTest::qWaitFor([] { return sound::hasDevice("sources", "tovrik_mic"); }, 5000));
        ASSERT_EQ(media_.setAudioDevice(route_->playbackDevice()), mci::kOk);
    }
    void TearDown() override { (void)media_.sendString("close s"); }

    std::string song(const char* name) const {
        return dir_.path().toStdString() + "/" + name + ".wav";
    }

    // Plays `name` into the route and measures what the microphone carried, past the
    // first seconds in which the normaliser finds the song's level.
    std::optional<Loudness> heard(const char* name) {
        (void)media_.sendString("close s");
        if (media_.open("MPEGVideo", song(name), "s") != mci::kOk ||
            media_.sendString("play s") != mci::kOk)
            return std::nullopt;
        const std::string recording = dir_.path().toStdString() + "/heard.wav";
        if (!sound::record("tovrik_mic", recording, 10))
            return std::nullopt;
        return measure(recording, 4);
    }

    QTemporaryDir dir_;
    std::unique_ptr<audio::AudioRoute> route_;
    EndLog ends_;
    mci::MpvMci media_;
};

TEST_F(ChannelLoudness, SongsMasteredApartArriveAtOneLoudness) {
    const auto loudSong = measure(song("loud"), 0);
    const auto quietSong = measure(song("quiet"), 0);
    ASSERT_TRUE(loudSong && quietSong);
    // The fixture: the songs themselves are as far apart as their mastering says.
    ASSERT_NEAR(loudSong->integrated - quietSong->integrated, 12, 0.5);

    ASSERT_EQ(media_.setLoudnessNormalised(true), mci::kOk);
    const auto loud = heard("loud");
    const auto quiet = heard("quiet");
    ASSERT_TRUE(loud && quiet);
    EXPECT_NEAR(loud->integrated, quiet->integrated, 2.0);
    EXPECT_NEAR(loud->integrated, mci::kLoudnessTarget, 2.0);
    for (const Loudness& l : {*loud, *quiet})
        EXPECT_LE(l.truePeak, -1.0);

    // Switched off, the channel carries each song as it was mastered.
    ASSERT_EQ(media_.setLoudnessNormalised(false), mci::kOk);
    const auto loudAsMastered = heard("loud");
    const auto quietAsMastered = heard("quiet");
    ASSERT_TRUE(loudAsMastered && quietAsMastered);
    EXPECT_NEAR(loudAsMastered->integrated - quietAsMastered->integrated, 12, 1.5);
}

// At full volume the device's own volume does not count, and counts again afterwards:
// the route then sets the levels at each end.
TEST_F(ChannelLoudness, FullVolumeHoldsWhateverVolumeTheDeviceWasSet) {
    ASSERT_TRUE(heard("loud")); // the device exists from here on, with its volume
    ASSERT_EQ(media_.sendString("setaudio s left volume to 100"), mci::kOk);
    ASSERT_EQ(media_.sendString("setaudio s right volume to 100"), mci::kOk);
    const auto tenth = heard("loud");
    ASSERT_EQ(media_.setFullVolume(true), mci::kOk);
    const auto full = heard("loud");
    ASSERT_EQ(media_.setFullVolume(false), mci::kOk);
    const auto tenthAgain = heard("loud");
    ASSERT_TRUE(tenth && full && tenthAgain);
    EXPECT_NEAR(full->integrated - tenth->integrated, 20, 1.5); // a tenth is -20 dB
    EXPECT_NEAR(tenthAgain->integrated, tenth->integrated, 1);
}

} // namespace
