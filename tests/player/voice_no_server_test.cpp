// The built program asked for the virtual microphone where no sound server answers: it
// starts, plays to the null output, and tells the user why there is no microphone in a
// note of its main window and on stderr; no box waits for a click at a start nobody may
// watch, so the main window answers Esc at once.

#include "platform/audio/sound_tools.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "automation/running_program.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int kWaitMs = 15000;

TEST(VoiceWithoutServer, TheProgramPlaysToTheNullOutputAndSaysWhyThereIsNoMicrophone) {
    // Neither server's socket is there (and the sound libraries start no server when
    // told where it is).
    QTemporaryDir nowhere;
    sound::useServer(nowhere.path().toStdString());
    QTemporaryDir songs;
    const QString song = songs.filePath(QStringLiteral("tone.mp3"));
    ASSERT_TRUE(makeTone(song, 60));

    // --verbose: the media library names the output it opened on stderr.
    RunningProgram program(
        {QStringLiteral("--verbose"), QStringLiteral("--virtual-microphone"), song});
    ASSERT_TRUE(program.ready()) << program.startFailure();
    QByteArray errors;
    const auto said = [&](const QByteArray& text) {
        return QTest::qWaitFor(
            [&] {
                errors += program.process().readAllStandardError();
                return errors.contains(text);
            },
            kWaitMs);
    };
    EXPECT_TRUE(said("AO: [null]")) << errors.toStdString();
    // Said where a box would have been shown, and at the same moment.
    EXPECT_TRUE(said(u"tovrik: 虚拟麦克风：没有找到PipeWire或PulseAudio"_qs.toUtf8()))
        << errors.toStdString();
    EXPECT_EQ(program.windowTitles().filter(u"信息："_qs), QStringList()) << "a message box is up";
    EXPECT_EQ(program.process().state(), QProcess::Running);
    // With the keyboard, the main window takes the Esc itself: no box is in front of it.
    XSetInputFocus(program.display(), program.mainWindow(), RevertToPointerRoot, CurrentTime);
    XSync(program.display(), False);
    XTestFakeKeyEvent(program.display(), XKeysymToKeycode(program.display(), XK_Escape), True,
                      CurrentTime);
    XTestFakeKeyEvent(program.display(), XKeysymToKeycode(program.display(), XK_Escape), False,
                      CurrentTime);
    XSync(program.display(), False);
    EXPECT_TRUE(program.process().waitForFinished(kWaitMs)) << "Esc did not end the program";
}

} // namespace
