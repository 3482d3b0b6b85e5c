// The built program holding a push-to-talk key (F9, from the options file) while its music
// plays into the virtual microphone on the sound server this test's CTest fixture started:
// down while the song plays, up after its end, up after the program is killed with
// SIGKILL (its guard lets it go), and a start that finds it left down lets it go.

#include "platform/audio/sound_tools.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "automation/running_program.h"

// Xlib's macros clash with Qt's and GoogleTest's names: after them.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Long enough for a start on a machine running four tests at once beside a busy core.
constexpr int kWaitMs = 30000;

class PushToTalkProgram : public testing::Test {
  protected:
    static void SetUpTestSuite() { sound::useServer(TOVRIK_SOUND_SERVER_DIR); }
    void SetUp() override {
        ASSERT_TRUE(display_);
        f9_ = XKeysymToKeycode(display_.get(), XK_F9);
        ASSERT_TRUE(QTest::qWaitFor([] { return !microphoneThere(); }, kWaitMs))
            << "an earlier run left its route on the server";
    }
    void TearDown() override {
        fakeF9(false); // a failure's key stays out of the next test's way
        if (HasFailure())
            sound::unloadLeftRoute();
    }

    static bool microphoneThere() { return sound::hasDevice("sources", "tovrik_mic"); }
    bool f9Down() {
        char keys[32];
        XQueryKeymap(display_.get(), keys);
        return (keys[f9_ / 8] >> (f9_ % 8)) & 1;
    }
    bool f9Becomes(bool down) {
        return QTest::qWaitFor([&] { return f9Down() == down; }, kWaitMs);
    }
    void fakeF9(bool down) {
        XTestFakeKeyEvent(display_.get(), f9_, down, CurrentTime);
        XSync(display_.get(), False);
    }
    // The program with the microphone on and F9 as its key, playing a tone of `seconds`.
    std::unique_ptr<RunningProgram> start(double seconds) {
        const QString song = songs_.filePath(QStringLiteral("tone.mp3"));
        QFile::remove(song);
        EXPECT_TRUE(makeTone(song, seconds)) << "ffmpeg could not make a song";
        const QByteArray options = QByteArrayLiteral("[VirtualMicrophone]\nEnabled=true\n"
                                                     "[VoiceChat]\nPushToTalkKey=F9\n");
        return std::make_unique<RunningProgram>(
            QStringList{song}, std::map<QString, QByteArray>{{u"Tovrik选项.ini"_qs, options}});
    }
    static std::string stateOf(RunningProgram& program) {
        return "the program's output:\n" + program.process().readAllStandardError().toStdString() +
               sound::serverState();
    }

    std::unique_ptr<Display, int (*)(Display*)> display_{XOpenDisplay(nullptr), XCloseDisplay};
    KeyCode f9_ = 0;
    QTemporaryDir songs_;
};

TEST_F(PushToTalkProgram, HeldWhileTheSongPlaysAndUpAfterItsEnd) {
    std::unique_ptr<RunningProgram> program = start(3);
    ASSERT_TRUE(program->ready()) << program->startFailure();
    ASSERT_TRUE(f9Becomes(true)) << stateOf(*program);
    // The one song ends, nothing follows it: the key comes up while the program runs on.
    EXPECT_TRUE(f9Becomes(false)) << stateOf(*program);
    EXPECT_EQ(program->process().state(), QProcess::Running);
    ASSERT_TRUE(program->close());
}

// Ended by the desktop (SIGTERM) or killed (SIGKILL: nothing of the program runs, its
// guard alone lets the key go).
TEST_F(PushToTalkProgram, UpAfterTheProgramIsEndedOrKilled) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        std::unique_ptr<RunningProgram> program = start(60);
        ASSERT_TRUE(program->ready()) << program->startFailure();
        ASSERT_TRUE(f9Becomes(true)) << stateOf(*program);
        ::kill(static_cast<pid_t>(program->process().processId()), signal);
        ASSERT_TRUE(program->process().waitForFinished(kWaitMs));
        EXPECT_TRUE(f9Becomes(false));
        // PulseAudio keeps a killed client's modules; the next start wants a clean server.
        sound::unloadLeftRoute();
        ASSERT_TRUE(QTest::qWaitFor([] { return !microphoneThere(); }, kWaitMs));
    }
}

TEST_F(PushToTalkProgram, AStartThatFindsTheKeyDownLetsItGo) {
    fakeF9(true);
    ASSERT_TRUE(f9Down());
    const QByteArray options = QByteArrayLiteral("[VoiceChat]\nPushToTalkKey=F9\n");
    RunningProgram program({}, {{u"Tovrik选项.ini"_qs, options}});
    ASSERT_TRUE(program.ready()) << program.startFailure();
    EXPECT_TRUE(f9Becomes(false)) << stateOf(program);
    ASSERT_TRUE(program.close());
}

} // namespace
