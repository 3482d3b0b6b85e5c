// The built program on a private session bus, driven by playerctl as media keys and the
// desktop's media widgets drive it: the song it plays, the transport, and a client that
// follows the changes. Without a bus it runs as before.

#include "desktop/private_bus.h"
#include "platform/mci/tone.h"

#include <QDBusConnection>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "automation/running_program.h"

#include <X11/extensions/XTest.h>

namespace {

constexpr int kWaitMs = 30000; // a bound for a program that hangs, not an expected time

// The positions of the player's Seeked signals, as a client on the bus receives them.
class SeekListener : public QObject {
    Q_OBJECT
  public:
    QList<qlonglong> seeks;
  public slots:
    void seeked(qlonglong position) { seeks << position; }
};

class MprisProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.running()) << "dbus-daemon did not start";
        ASSERT_TRUE(songs_.isValid());
        for (const QString& name : {first_, second_})
            ASSERT_TRUE(makeTone(songs_.filePath(name), 30.0)) << "ffmpeg could not make a song";
    }

    // Starts the program with both songs on its command line (it plays the last one) and
    // `busAddress` as its session bus.
    void start(const QString& busAddress) {
        // The program takes the environment of the test, as a desktop's programs take the
        // session's.
        const QByteArray ours = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress.toUtf8());
        program_ = std::make_unique<RunningProgram>(
            QStringList{songs_.filePath(first_), songs_.filePath(second_)});
        qputenv("DBUS_SESSION_BUS_ADDRESS", ours);
        ASSERT_TRUE(program_->ready()) << program_->startFailure();
    }

    QString playerctl(const QStringList& arguments) {
        const PrivateBus::Run run = bus_.playerctl(arguments);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        return run.output;
    }

    // Waits until playerctl reads `expected` for `arguments`; false (with what it read
    // last in `seen`) when it never does.
    bool reads(const QStringList& arguments, const QString& expected, QString& seen) {
        return QTest::qWaitFor(
            [&] {
                seen = bus_.playerctl(arguments).output;
                return seen == expected;
            },
            kWaitMs);
    }

    PrivateBus bus_;
    QTemporaryDir songs_;
    const QString first_ = QStringLiteral(u"第一首.mp3");
    const QString second_ = QStringLiteral(u"第二首.mp3");
    std::unique_ptr<RunningProgram> program_;
};

TEST_F(MprisProgramTest, PlayerctlSeesAndDrivesTheProgramsPlayer) {
    start(bus_.address());
    QString seen;
    // The player is on the bus once the main window is up.
    ASSERT_TRUE(reads({QStringLiteral("status")}, QStringLiteral("Playing"), seen))
        << seen.toStdString();

    const struct {
        const char* key;
        QString expected;
    } metadata[] = {
        {"xesam:title", second_}, // the list shows a song by its file name
        {"xesam:url", QUrl::fromLocalFile(songs_.filePath(second_)).toString(QUrl::FullyEncoded)},
        {"mpris:length", QStringLiteral("30000000")},
    };
    for (const auto& row : metadata) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(playerctl({QStringLiteral("metadata"), QString::fromLatin1(row.key)}),
                  row.expected);
    }
    EXPECT_EQ(playerctl({QStringLiteral("volume")}).toDouble(), 0.3); // the slider's 30 of 100

    // Each row follows the one before it; the program's 暂停 button stops, and so does a
    // pause from the bus.
    const struct {
        const char* command;
        const char* status;
        const QString& title;
    } transport[] = {
        {"play-pause", "Stopped", second_}, {"play-pause", "Playing", second_},
        {"previous", "Playing", first_},    {"next", "Playing", second_},
        {"stop", "Stopped", second_},       {"play", "Playing", second_},
    };
    for (const auto& row : transport) {
        SCOPED_TRACE(row.command);
        playerctl({QString::fromLatin1(row.command)});
        EXPECT_TRUE(reads({QStringLiteral("status")}, QString::fromLatin1(row.status), seen))
            << seen.toStdString();
        EXPECT_TRUE(
            reads({QStringLiteral("metadata"), QStringLiteral("xesam:title")}, row.title, seen))
            << seen.toStdString();
    }

    // A position set from the bus moves the song there; it then plays on from it.
    playerctl({QStringLiteral("position"), QStringLiteral("20")});
    const double position = playerctl({QStringLiteral("position")}).toDouble();
    EXPECT_GE(position, 20.0);
    EXPECT_LT(position, 30.0);
}

TEST_F(MprisProgramTest, AFollowingClientSeesTheNextSong) {
    start(bus_.address());
    QString seen;
    ASSERT_TRUE(reads({QStringLiteral("metadata"), QStringLiteral("xesam:title")}, second_, seen))
        << seen.toStdString();
    Follower follower(bus_, {QStringLiteral("metadata"), QStringLiteral("xesam:title")});
    ASSERT_TRUE(follower.sees(second_, kWaitMs)) << follower.seen();
    playerctl({QStringLiteral("previous")});
    EXPECT_TRUE(follower.sees(first_, kWaitMs)) << follower.seen();
}

TEST_F(MprisProgramTest, AClickOnTheSeekBarIsAJumpOnTheBus) {
    start(bus_.address());
    QString seen;
    ASSERT_TRUE(reads({QStringLiteral("status")}, QStringLiteral("Playing"), seen))
        << seen.toStdString();
    const QString name = QStringLiteral("seek-listener");
    SeekListener listener;
    {
        QDBusConnection client = bus_.connect(name);
        ASSERT_TRUE(client.connect(QStringLiteral("org.mpris.MediaPlayer2.tovrik"),
                                   QStringLiteral("/org/mpris/MediaPlayer2"),
                                   QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                   QStringLiteral("Seeked"), &listener, SLOT(seeked(qlonglong))));
    }
    // A click near the right end of 歌曲进度条 (365, 72, 288 x 16 in the window) moves the
    // 30-second song a page, 10 seconds, on.
    Display* display = program_->display();
    const QPoint click = program_->mainWindowOrigin() + QPoint(640, 80);
    XTestFakeMotionEvent(display, -1, click.x(), click.y(), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    const bool told = QTest::qWaitFor([&] { return !listener.seeks.isEmpty(); }, kWaitMs);
    QDBusConnection::disconnectFromBus(name);
    ASSERT_TRUE(told);
    EXPECT_GE(listener.seeks.first(), 10'000'000);
}

TEST_F(MprisProgramTest, WithoutASessionBusTheProgramRunsAndSaysWhy) {
    const QString nowhere = QDir(songs_.path()).filePath(QStringLiteral("no-bus"));
    start(QStringLiteral("unix:path=") + nowhere);
    // It runs as before; the missing bus is one line on its terminal.
    QByteArray errors;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            errors += program_->process().readAllStandardError();
            return errors.contains("no media keys");
        },
        kWaitMs))
        << errors.toStdString();
    EXPECT_EQ(program_->process().state(), QProcess::Running);
}

} // namespace

#include "mpris_program_test.moc"
