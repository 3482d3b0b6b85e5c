// The built program and the virtual microphone on a real sound server: the music it
// plays reaches the microphone, a killed run leaves no second sink for the next one, and
// with the option off there is no microphone at all.

#include "platform/audio/sound_tools.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "automation/running_program.h"

namespace {

constexpr int kWaitMs = 15000;

class VoiceProgram : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        sound::useServer(TOVRIK_SOUND_SERVER_DIR);
        songs_ = new QTemporaryDir;
        ASSERT_TRUE(makeTone(song(), 60));
    }
    static void TearDownTestSuite() {
        delete songs_;
        songs_ = nullptr;
    }
    static QString song() { return songs_->filePath(QStringLiteral("tone.mp3")); }
    static bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, kWaitMs);
    }
    static bool microphoneThere() { return sound::hasDevice("sources", "tovrik_mic"); }

    static QTemporaryDir* songs_;
};

QTemporaryDir* VoiceProgram::songs_ = nullptr;

TEST_F(VoiceProgram, TheMusicReachesTheMicrophone) {
    RunningProgram program({QStringLiteral("--virtual-microphone"), song()});
    ASSERT_TRUE(program.ready());
    ASSERT_TRUE(waitFor(microphoneThere));
    QTemporaryDir recordings;
    const std::string path = recordings.filePath(QStringLiteral("mic.wav")).toStdString();
    ASSERT_TRUE(sound::record("tovrik_mic", path, 3.5));
    const std::vector<sound::Measure> windows =
        sound::measureWindows(path, sound::From::FirstSound, 1.5);
    ASSERT_FALSE(windows.empty());
    // At a real level, though below the tone's own: the player plays at its volume
    // slider's start value.
    for (const sound::Measure& m : windows) {
        EXPECT_NEAR(m.frequency, 440, 2);
        EXPECT_GT(m.rms, 0.01);
    }
}

TEST_F(VoiceProgram, AKilledRunLeavesNoSecondSinkForTheNext) {
    {
        RunningProgram first({QStringLiteral("--virtual-microphone")});
        ASSERT_TRUE(first.ready());
        ASSERT_TRUE(waitFor(microphoneThere));
        first.process().kill();
        ASSERT_TRUE(first.process().waitForFinished(kWaitMs));
    }
    RunningProgram second({QStringLiteral("--virtual-microphone")});
    ASSERT_TRUE(second.ready());
    ASSERT_TRUE(waitFor(microphoneThere));
    EXPECT_EQ(sound::sinksNamed("tovrik_music"), 1);
}

TEST_F(VoiceProgram, WithTheOptionOffThereIsNoMicrophone) {
    RunningProgram program({song()});
    ASSERT_TRUE(program.ready());
    // Once its music plays, the program has done all it does at start.
    ASSERT_TRUE(waitFor([] {
        const auto streams = sound::runOutput({"pactl", "list", "short", "sink-inputs"});
        return streams && !streams->empty();
    }));
    EXPECT_FALSE(microphoneThere());
    EXPECT_EQ(sound::sinksNamed("tovrik_music"), 0);
}

} // namespace
