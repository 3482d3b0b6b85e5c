// The built program and the virtual microphone on the real sound server this test's
// CTest fixture started (the same tests run against PipeWire and against PulseAudio):
// the music it plays reaches the microphone, and the speakers only as the user chose;
// the microphone leaves with the program, also when the desktop ends it, and a killed
// run leaves no second sink for the next one; with the option off there is no
// microphone at all. Each test ends its program as a user does, so the next finds the
// server as the fixture made it.

#include "platform/audio/sound_tools.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "automation/running_program.h"

namespace {

// Long enough for a start on a machine running four tests at once beside a busy core.
constexpr int kWaitMs = 30000;
// The player plays at its volume slider's start value: a real level, though below the
// tone's own.
constexpr double kRealLevel = 0.01;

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
    void SetUp() override {
        // A killed program's nodes leave a PipeWire server a moment after it ended.
        ASSERT_TRUE(waitFor(routeGone)) << "an earlier run left its route on the server";
    }
    // A failed test may have killed its program with the route up, and PulseAudio keeps
    // the modules of a client that died: cleared, so that one failure stays one.
    void TearDown() override {
        if (HasFailure())
            sound::unloadLeftRoute();
    }
    static QString song() { return songs_->filePath(QStringLiteral("tone.mp3")); }
    static bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, kWaitMs);
    }
    static bool microphoneThere() { return sound::hasDevice("sources", "tovrik_mic"); }
    static bool routeGone() { return !microphoneThere() && sound::sinksNamed("tovrik_music") == 0; }
    // The player's stream plays into the microphone's sink: the route is up and the
    // player switched to it.
    static bool playsIntoMicrophone() { return sound::streamsInto("tovrik_music") >= 1; }
    // What the program said and what the server holds, for a failure's message.
    static std::string stateOf(RunningProgram& program) {
        return "the program's output:\n" + program.process().readAllStandardError().toStdString() +
               sound::serverState();
    }

    // 1.5 s of what reached `device`, in quarter seconds.
    std::vector<sound::Measure> hear(const std::string& device, sound::From from) {
        return sound::listen(device, recordings_.filePath(QStringLiteral("r.wav")).toStdString(),
                             from);
    }
    static bool holdsTone(const std::vector<sound::Measure>& windows) {
        return sound::windowsHolding(windows, 440, kRealLevel) >= 1;
    }

    static QTemporaryDir* songs_;
    QTemporaryDir recordings_;
};

QTemporaryDir* VoiceProgram::songs_ = nullptr;

TEST_F(VoiceProgram, TheMusicReachesTheMicrophone) {
    RunningProgram program({QStringLiteral("--virtual-microphone"), song()});
    ASSERT_TRUE(program.ready()) << program.startFailure();
    ASSERT_TRUE(waitFor(playsIntoMicrophone)) << stateOf(program);
    const std::vector<sound::Measure> windows = hear("tovrik_mic", sound::From::FirstSound);
    ASSERT_EQ(windows.size(), 6u);
    EXPECT_TRUE(holdsTone(windows))
        << "first window: " << windows[0].frequency << " Hz, RMS " << windows[0].rms;
    ASSERT_TRUE(program.close());
}

// Closed by the user, or ended by the desktop at log-out (SIGTERM).
TEST_F(VoiceProgram, TheMicrophoneLeavesWithTheProgram) {
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "window closed" : "SIGTERM");
        RunningProgram program({QStringLiteral("--virtual-microphone"), song()});
        ASSERT_TRUE(program.ready()) << program.startFailure();
        ASSERT_TRUE(waitFor(playsIntoMicrophone)) << stateOf(program);
        if (closed) {
            ASSERT_TRUE(program.close());
        } else {
            program.process().terminate();
            ASSERT_TRUE(program.process().waitForFinished(kWaitMs));
            EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.process().exitCode(), 0);
        }
        // At once on PulseAudio, whose modules outlive their client unless unloaded.
        EXPECT_TRUE(waitFor(routeGone));
        EXPECT_TRUE(sound::hasDevice("sinks", "speakers"));
    }
}

// The options file as a user leaves it: the microphone on, the speakers as chosen.
TEST_F(VoiceProgram, TheSpeakersCarryTheMusicOnlyWhenChosen) {
    for (const bool speakers : {true, false}) {
        SCOPED_TRACE(speakers ? "also from the speakers" : "the microphone alone");
        const QByteArray options = QByteArrayLiteral("[VirtualMicrophone]\nEnabled=true\n"
                                                     "AlsoToSpeakers=") +
                                   (speakers ? "true\n" : "false\n");
        RunningProgram program({song()}, {{QStringLiteral(u"Tovrik选项.ini"), options}});
        ASSERT_TRUE(program.ready()) << program.startFailure();
        ASSERT_TRUE(waitFor(playsIntoMicrophone)) << stateOf(program);
        // The music plays into the microphone either way: silence on the speakers is
        // the user's choice, not music missing.
        const auto microphone = hear("tovrik_mic", sound::From::FirstSound);
        ASSERT_EQ(microphone.size(), 6u);
        EXPECT_TRUE(holdsTone(microphone));
        const auto monitor =
            hear("speakers.monitor", speakers ? sound::From::FirstSound : sound::From::Settled);
        ASSERT_EQ(monitor.size(), 6u);
        if (speakers) {
            EXPECT_TRUE(holdsTone(monitor)) << "first window: " << monitor[0].frequency << " Hz";
        } else {
            EXPECT_LT(sound::loudest(monitor), 0.001);
        }
        ASSERT_TRUE(program.close());
    }
}

TEST_F(VoiceProgram, AKilledRunLeavesNoSecondSinkForTheNext) {
    {
        RunningProgram first({QStringLiteral("--virtual-microphone"), song()});
        ASSERT_TRUE(first.ready()) << first.startFailure();
        ASSERT_TRUE(waitFor(playsIntoMicrophone)) << stateOf(first);
        first.process().kill();
        ASSERT_TRUE(first.process().waitForFinished(kWaitMs));
    }
    // The new run plays into a sink only once it has built its own: what the killed run
    // left behind is cleared by then.
    RunningProgram second({QStringLiteral("--virtual-microphone"), song()});
    ASSERT_TRUE(second.ready()) << second.startFailure();
    ASSERT_TRUE(waitFor(playsIntoMicrophone)) << stateOf(second);
    EXPECT_EQ(sound::sinksNamed("tovrik_music"), 1);
    ASSERT_TRUE(second.close());
}

TEST_F(VoiceProgram, WithTheOptionOffThereIsNoMicrophone) {
    RunningProgram program({song()});
    ASSERT_TRUE(program.ready()) << program.startFailure();
    // Once its music plays, the program has done all it does at start.
    ASSERT_TRUE(waitFor([] { return sound::streamsInto("speakers") >= 1; }));
    EXPECT_FALSE(microphoneThere());
    EXPECT_EQ(sound::sinksNamed("tovrik_music"), 0);
    ASSERT_TRUE(program.close());
}

} // namespace
