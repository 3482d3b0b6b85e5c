// The built program asked for the virtual microphone where no sound server answers: it
// starts, plays to the null output, and tells the user why there is no microphone (in a
// message box, and on stderr).

#include "platform/audio/sound_tools.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "automation/running_program.h"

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
    EXPECT_TRUE(said(u"tovrik: virtual microphone: 没有找到PipeWire或PulseAudio"_qs.toUtf8()))
        << errors.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return program.findWindow([](const QString& title) { return title == u"信息："_qs; });
        },
        kWaitMs))
        << program.windowTitles().join(u", ").toStdString();
    EXPECT_EQ(program.process().state(), QProcess::Running);
}

} // namespace
