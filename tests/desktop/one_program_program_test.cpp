// One program per user, with the built program: a second start hands its song to the
// program that runs (over the socket in the runtime folder, or over the session bus) and
// ends with status 0, also while the first still reads a list of a million songs; a
// program killed with SIGKILL leaves nothing that keeps the next start from running.

#include "desktop/instance_channel.h"
#include "desktop/private_bus.h"
#include "platform/mci/tone.h"
#include "player/list_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "automation/running_program.h"

namespace {

constexpr int kWaitMs = 60000; // a bound for a program that hangs, not an expected time

class OneProgramProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(songs_.isValid());
        ASSERT_TRUE(makeTone(song(), 30.0)) << "ffmpeg could not make a song";
    }

    QString song() const { return songs_.filePath(QStringLiteral(u"第二次启动.mp3")); }

    // Starts the program that `first` runs once more, from another folder, with
    // `arguments`: it hands them over to `first` and ends with status 0.
    testing::AssertionResult
    handsOver(RunningProgram& first, const QStringList& arguments,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        QProcess later;
        later.setProcessEnvironment(environment);
        later.setWorkingDirectory(songs_.path());
        later.start(first.process().program(), arguments);
        if (!later.waitForFinished(kWaitMs)) {
            later.kill();
            later.waitForFinished(kWaitMs);
            return testing::AssertionFailure() << "the later start hangs; its standard error:\n"
                                               << later.readAllStandardError().toStdString();
        }
        if (later.exitStatus() != QProcess::NormalExit || later.exitCode() != 0)
            return testing::AssertionFailure()
                   << "the later start " << describeProcessState(later) << ":\n"
                   << later.readAllStandardError().toStdString();
        return testing::AssertionSuccess();
    }

    // Whether `program` plays the handed song: its main window's title names it.
    static bool playsTheSong(const RunningProgram& program) {
        return QTest::qWaitFor(
            [&] {
                return program.windowTitles().join(u'|').contains(QStringLiteral(u"第二次启动"));
            },
            kWaitMs);
    }

    static QString socketPath() {
        return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(desktop::kSocketName);
    }

    QTemporaryDir songs_;
};

TEST_F(OneProgramProgramTest, ASecondStartWhileTheFirstReadsAMillionSongsHandsItsSongOver) {
    constexpr int kListed = 1'000'000;
    Array<Text> paths, links;
    paths.reserve(kListed);
    links.reserve(kListed);
    for (int i = 1; i <= kListed; ++i) {
        paths.add("/音乐/歌曲" + ToText(i) + ".mp3");
        links.add(" ");
    }
    const Bytes list = player::formatListFile(paths, links);
    RunningProgram first(
        {}, {{QStringLiteral(u"Tovrik播放列表"),
              QByteArray(reinterpret_cast<const char*>(list.data()), qsizetype(list.size()))}});
    ASSERT_TRUE(first.ready()) << first.startFailure();

    // As soon as its window shows, with its list still on the way in.
    // The song named relative to the later start's own folder.
    ASSERT_TRUE(
        handsOver(first, {QStringLiteral("--"), QDir(songs_.path()).relativeFilePath(song())}));
    EXPECT_TRUE(playsTheSong(first)) << first.windowTitles().join(u'|').toStdString();

    // Saved after every song of the list: none of the million is lost.
    const QString listFile =
        QFileInfo(first.process().program()).dir().filePath(QStringLiteral(u"Tovrik播放列表"));
    // The song's folder, as the list names it (its own name is in the list's code page).
    const QByteArray songFolder = songs_.path().toUtf8() + '/';
    QByteArray saved;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile file(listFile);
            if (!file.open(QIODevice::ReadOnly) || file.size() <= qint64(list.size()))
                return false;
            saved = file.readAll();
            return true;
        },
        kWaitMs));
    EXPECT_EQ(saved.count("\r\n"), kListed + 1);
    EXPECT_TRUE(saved.startsWith(
        QByteArray(reinterpret_cast<const char*>(list.data()), qsizetype(list.size()))));
    EXPECT_GT(saved.lastIndexOf(songFolder), qsizetype(list.size()))
        << saved.right(200).toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST_F(OneProgramProgramTest, AStartAfterTheFirstWasKilledIsTheProgramItself) {
    {
        RunningProgram killed;
        ASSERT_TRUE(killed.ready()) << killed.startFailure();
        ASSERT_TRUE(QFile::exists(socketPath()));
        killed.process().kill(); // SIGKILL: no clean-up at all
        ASSERT_TRUE(killed.process().waitForFinished(kWaitMs));
    }
    EXPECT_TRUE(QFile::exists(socketPath())) << "the killed program's socket stays behind";

    RunningProgram next({song()});
    ASSERT_TRUE(next.ready()) << next.startFailure();
    EXPECT_TRUE(playsTheSong(next));
    // It holds the channel anew: a start without songs hands over to it and ends.
    EXPECT_TRUE(handsOver(next, {}));
    EXPECT_EQ(next.process().state(), QProcess::Running);
}

// Over the session bus; the later starts have no runtime folder to look in. The name of a
// program killed with SIGKILL dies with it.
TEST_F(OneProgramProgramTest, OnTheSessionBusASecondStartHandsItsSongOver) {
    PrivateBus bus;
    ASSERT_TRUE(bus.running()) << "dbus-daemon did not start";
    const auto startOnTheBus = [&](const QStringList& arguments) {
        const QByteArray ours = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        auto program = std::make_unique<RunningProgram>(arguments);
        qputenv("DBUS_SESSION_BUS_ADDRESS", ours);
        return program;
    };
    QProcessEnvironment environment = bus.environment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));

    std::unique_ptr<RunningProgram> first = startOnTheBus({});
    ASSERT_TRUE(first->ready()) << first->startFailure();
    ASSERT_TRUE(handsOver(*first, {song()}, environment));
    EXPECT_TRUE(playsTheSong(*first));
    EXPECT_EQ(bus.playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}).output,
              QStringLiteral(u"第二次启动.mp3"));

    first->process().kill();
    ASSERT_TRUE(first->process().waitForFinished(kWaitMs));
    std::unique_ptr<RunningProgram> next = startOnTheBus({});
    ASSERT_TRUE(next->ready()) << next->startFailure();
    ASSERT_TRUE(handsOver(*next, {song()}, environment));
    EXPECT_TRUE(playsTheSong(*next));
}

} // namespace
