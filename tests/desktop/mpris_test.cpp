// The media player on the session bus as a desktop meets it: playerctl (the tool media
// keys and widgets are commonly bound to) and plain D-Bus calls drive the bus side over
// a player double, on a private bus.

#include "desktop/mpris.h"
#include "desktop/private_bus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using desktop::MprisPlayer;
using desktop::MprisService;
using desktop::MprisTrack;
using desktop::PlaybackStatus;

// A player with three songs that notes every command it gets.
class FakePlayer : public MprisPlayer {
  public:
    std::vector<MprisTrack> songs{
        {1, QStringLiteral(u"一 晴天"), QUrl::fromLocalFile(QStringLiteral(u"/音乐/晴天.mp3")),
         269'000'000},
        {2, QStringLiteral("Two"), QUrl::fromLocalFile(QStringLiteral("/music/two.ogg")),
         180'000'000},
        {3, QStringLiteral("Three"), QUrl::fromLocalFile(QStringLiteral("/music/three.wav")),
         0}, // length unknown
    };
    int current = 1;
    PlaybackStatus state = PlaybackStatus::Stopped;
    qint64 position = 0;
    double level = 0.3;
    desktop::LoopStatus loop = desktop::LoopStatus::None;
    bool shuffled = false;
    std::vector<std::string> calls;

    PlaybackStatus status() const override { return state; }
    std::optional<MprisTrack> track() const override {
        if (current < 1)
            return std::nullopt;
        return songs[current - 1];
    }
    qint64 positionUs() const override { return position; }
    double volume() const override { return level; }
    bool canGoNext() const override { return current < int(songs.size()); }
    bool canGoPrevious() const override { return current > 1; }
    desktop::LoopStatus loopStatus() const override { return loop; }
    bool shuffle() const override { return shuffled; }

    void play() override {
        calls.push_back("play");
        state = PlaybackStatus::Playing;
    }
    void pause() override {
        calls.push_back("pause");
        state = PlaybackStatus::Paused;
    }
    void stop() override {
        calls.push_back("stop");
        state = PlaybackStatus::Stopped;
        position = 0;
    }
    void next() override {
        calls.push_back("next");
        start(current + 1);
    }
    void previous() override {
        calls.push_back("previous");
        start(current - 1);
    }
    void setPosition(qint64 positionUs) override {
        calls.push_back("position " + std::to_string(positionUs));
        position = positionUs;
    }
    void setVolume(double volume) override {
        calls.push_back("volume " + std::to_string(volume));
        level = volume;
    }
    void setLoopStatus(desktop::LoopStatus status) override {
        calls.push_back("loop " + std::to_string(int(status)));
        loop = status;
    }
    void setShuffle(bool on) override {
        calls.push_back(on ? "shuffle on" : "shuffle off");
        shuffled = on;
    }
    void raise() override { calls.push_back("raise"); }
    void quit() override { calls.push_back("quit"); }

  private:
    void start(int index) {
        if (index < 1 || index > int(songs.size()))
            return;
        current = index;
        position = 0;
        state = PlaybackStatus::Playing;
    }
};

// What a client on the bus receives from the player's object.
class BusListener : public QObject {
    Q_OBJECT
  public:
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;

  public slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& /*invalidated*/) {
        if (interface == QStringLiteral("org.mpris.MediaPlayer2.Player"))
            changes << changed;
    }
    void seeked(qlonglong position) { seeks << position; }
};

constexpr char kPath[] = "/org/mpris/MediaPlayer2";
constexpr int kWaitMs = 20000; // a bound for a client that hangs, not an expected time

class MprisTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.running()) << "dbus-daemon did not start";
        QString whyNot;
        ASSERT_TRUE(service_.start(whyNot)) << whyNot.toStdString();
        ASSERT_TRUE(client_.isConnected());
    }

    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("player"));
    }

    // Runs playerctl on the private bus while this thread keeps answering the bus (the
    // service lives on it); its output without the final newline. playerctl itself
    // refuses a command the player's Can… properties rule out (exit code 1).
    QString playerctl(const QStringList& arguments, int expectedExitCode = 0) {
        const PrivateBus::Run run = bus_.playerctl(arguments);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, expectedExitCode) << run.errors.toStdString();
        return run.output;
    }

    // A method call from the client connection, answered while this thread runs events.
    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(desktop::kMprisServiceName, kPath, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = client_.asyncCall(message);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, kWaitMs));
        return pending.reply();
    }

    QVariantMap properties(const QString& interface) {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("GetAll"), {interface});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QVariantMap>(reply.arguments().first());
    }

    // A seek by playerctl, Seek and SetPosition on the current track: none reaches the
    // player.
    void expectSeeksRefused() {
        playerctl({QStringLiteral("position"), QStringLiteral("5+")}, 1);
        call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seek"),
             {qlonglong(5'000'000)});
        call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("SetPosition"),
             {QVariant::fromValue(QDBusObjectPath("/net/tovrik/track/3")), qlonglong(0)});
        EXPECT_TRUE(player_.calls.empty());
    }

    QVariantMap playerProperties() {
        return properties(QStringLiteral("org.mpris.MediaPlayer2.Player"));
    }

    bool listen(BusListener& listener) {
        return client_.connect(desktop::kMprisServiceName, kPath,
                               QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("PropertiesChanged"), &listener,
                               SLOT(propertiesChanged(QString, QVariantMap, QStringList))) &&
               client_.connect(desktop::kMprisServiceName, kPath,
                               QStringLiteral("org.mpris.MediaPlayer2.Player"),
                               QStringLiteral("Seeked"), &listener, SLOT(seeked(qlonglong)));
    }

    PrivateBus bus_;
    FakePlayer player_;
    MprisService service_{player_, bus_.connect(QStringLiteral("player"))};
    QDBusConnection client_ = bus_.connect(QStringLiteral("client"));
};

TEST_F(MprisTest, TheProgramIsNamedAsItsDesktopEntry) {
    const QVariantMap root = properties(QStringLiteral("org.mpris.MediaPlayer2"));
    EXPECT_EQ(root.value(QStringLiteral("Identity")).toString(), QStringLiteral("Tovrik"));
    EXPECT_EQ(root.value(QStringLiteral("DesktopEntry")).toString(), QStringLiteral("tovrik"));
    EXPECT_EQ(root.value(QStringLiteral("CanQuit")), QVariant(true));
    EXPECT_EQ(root.value(QStringLiteral("CanRaise")), QVariant(true));
    EXPECT_EQ(root.value(QStringLiteral("HasTrackList")), QVariant(false));
    EXPECT_TRUE(root.contains(QStringLiteral("SupportedUriSchemes")));
    EXPECT_EQ(playerctl({QStringLiteral("--list-all")}), QStringLiteral("tovrik"));

    call(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise"));
    call(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
    EXPECT_EQ(player_.calls, (std::vector<std::string>{"raise", "quit"}));

    // Songs come through the playlist: an address from the bus is refused, not dropped.
    const QDBusMessage refused =
        call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("OpenUri"),
             {QStringLiteral("file:///music/four.mp3")});
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.NotSupported"));
}

TEST_F(MprisTest, PlayerctlReadsTheSongAsTheListShowsIt) {
    player_.current = 1;
    const struct {
        const char* key;
        QString expected;
    } cases[] = {
        {"xesam:title", QStringLiteral(u"一 晴天")},
        {"xesam:url", QStringLiteral("file:///%E9%9F%B3%E4%B9%90/%E6%99%B4%E5%A4%A9.mp3")},
        {"mpris:length", QStringLiteral("269000000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(playerctl({QStringLiteral("metadata"), QString::fromLatin1(c.key)}), c.expected);
    }
    // The track's name travels as an object path, as the interface requires.
    const QVariantMap metadata =
        qdbus_cast<QVariantMap>(playerProperties().value(QStringLiteral("Metadata")));
    const QVariant track = metadata.value(QStringLiteral("mpris:trackid"));
    ASSERT_EQ(track.userType(), qMetaTypeId<QDBusObjectPath>());
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(track).path(), QStringLiteral("/net/tovrik/track/1"));
}

TEST_F(MprisTest, WithoutASongNothingCanBePlayedOrSought) {
    player_.current = 0;
    const QVariantMap now = playerProperties();
    const QVariantMap metadata = qdbus_cast<QVariantMap>(now.value(QStringLiteral("Metadata")));
    EXPECT_EQ(
        qvariant_cast<QDBusObjectPath>(metadata.value(QStringLiteral("mpris:trackid"))).path(),
        QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    EXPECT_FALSE(metadata.contains(QStringLiteral("xesam:title")));
    for (const char* name : {"CanPlay", "CanPause", "CanSeek", "CanGoPrevious"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(now.value(QString::fromLatin1(name)), QVariant(false));
    }
    EXPECT_EQ(now.value(QStringLiteral("CanControl")), QVariant(true));
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));

    // A seek has no song to act on: refused by playerctl, and by the player when asked
    // directly.
    expectSeeksRefused();
}

TEST_F(MprisTest, TransportCommandsActOnThePlayer) {
    // Each row follows the one before it.
    const struct {
        const char* command;
        const char* call;
        const char* status; // as playerctl then reads it
        const char16_t* title;
    } rows[] = {
        {"play-pause", "play", "Playing", u"一 晴天"},
        {"play-pause", "pause", "Paused", u"一 晴天"},
        {"play", "play", "Playing", u"一 晴天"},
        {"next", "next", "Playing", u"Two"},
        {"next", "next", "Playing", u"Three"},
        {"previous", "previous", "Playing", u"Two"},
        {"pause", "pause", "Paused", u"Two"},
        {"stop", "stop", "Stopped", u"Two"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command + std::string(" -> ") + row.call);
        player_.calls.clear();
        playerctl({QString::fromLatin1(row.command)});
        EXPECT_EQ(player_.calls, std::vector<std::string>{row.call});
        EXPECT_EQ(playerctl({QStringLiteral("status")}), QString::fromLatin1(row.status));
        EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}),
                  QString::fromUtf16(row.title));
    }
}

TEST_F(MprisTest, PositionsAreSetAndSoughtWithinTheSong) {
    BusListener listener;
    ASSERT_TRUE(listen(listener));
    player_.current = 2; // 180 s long
    // playerctl reads the position of a stopped player as 0 without asking.
    player_.state = PlaybackStatus::Paused;
    // playerctl sets an absolute position with SetPosition and moves by an offset with Seek.
    const struct {
        const char* argument;
        qint64 expected; // position afterwards, µs
    } rows[] = {
        {"10", 10'000'000},   {"5+", 15'000'000},
        {"2.5-", 12'500'000}, {"100-", 0}, // before the start: the start
        {"180", 180'000'000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.argument);
        const qsizetype seeksBefore = listener.seeks.size();
        playerctl({QStringLiteral("position"), QString::fromLatin1(row.argument)});
        EXPECT_EQ(player_.position, row.expected);
        EXPECT_EQ(playerctl({QStringLiteral("position")}).toDouble(), row.expected / 1e6);
        // Clients that follow the position are told of the jump.
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.seeks.size() > seeksBefore; }, kWaitMs));
        EXPECT_EQ(listener.seeks.last(), row.expected);
    }

    // Past the end is the next song; a position beyond the song, or for another song, is
    // not taken.
    player_.calls.clear();
    call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath("/net/tovrik/track/1")), qlonglong(1'000'000)});
    call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath("/net/tovrik/track/2")), qlonglong(181'000'000)});
    EXPECT_TRUE(player_.calls.empty());
    playerctl({QStringLiteral("position"), QStringLiteral("1+")});
    EXPECT_EQ(player_.calls, std::vector<std::string>{"next"});

    // A song whose length is unknown cannot be sought at all.
    player_.calls.clear();
    ASSERT_EQ(player_.current, 3);
    EXPECT_EQ(playerProperties().value(QStringLiteral("CanSeek")), QVariant(false));
    expectSeeksRefused();
}

TEST_F(MprisTest, VolumeIsReadAndSetBetweenSilentAndFull) {
    EXPECT_EQ(playerctl({QStringLiteral("volume")}).toDouble(), 0.3);
    const struct {
        const char* argument;
        double expected;
    } rows[] = {{"0.75", 0.75}, {"1.5", 1.0}, {"0", 0.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.argument);
        playerctl({QStringLiteral("volume"), QString::fromLatin1(row.argument)});
        EXPECT_EQ(player_.level, row.expected);
    }
}

TEST_F(MprisTest, LoopAndShuffleAreReadAndSetByName) {
    const struct {
        desktop::LoopStatus loop;
        bool shuffled;
        const char* loopName;
        const char* shuffleName;
    } rows[] = {{desktop::LoopStatus::None, false, "None", "Off"},
                {desktop::LoopStatus::Track, false, "Track", "Off"},
                {desktop::LoopStatus::Playlist, true, "Playlist", "On"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.loopName);
        player_.loop = row.loop;
        player_.shuffled = row.shuffled;
        EXPECT_EQ(playerctl({QStringLiteral("loop")}), QLatin1String(row.loopName));
        EXPECT_EQ(playerctl({QStringLiteral("shuffle")}), QLatin1String(row.shuffleName));
    }
    player_.calls.clear();
    playerctl({QStringLiteral("loop"), QStringLiteral("Track")});
    playerctl({QStringLiteral("shuffle"), QStringLiteral("Off")});
    playerctl({QStringLiteral("loop"), QStringLiteral("None")});
    playerctl({QStringLiteral("shuffle"), QStringLiteral("On")});
    // A loop status the interface does not name reaches the player not at all.
    call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
         {QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("LoopStatus"),
          QVariant::fromValue(QDBusVariant(QStringLiteral("Forever")))});
    EXPECT_EQ(player_.calls,
              (std::vector<std::string>{"loop 1", "shuffle off", "loop 0", "shuffle on"}));
}

TEST_F(MprisTest, AFollowingClientSeesEveryChangeTheOwnerAnnounces) {
    Follower follower(bus_, {QStringLiteral("metadata"), QStringLiteral("--format"),
                             QStringLiteral("{{status}} {{xesam:title}}")});
    EXPECT_TRUE(follower.sees(QStringLiteral(u"Stopped 一 晴天"), kWaitMs)) << follower.seen();

    // The player changes by itself (its own window's buttons); its owner says so.
    player_.state = PlaybackStatus::Playing;
    player_.current = 2;
    service_.changed();
    EXPECT_TRUE(follower.sees(QStringLiteral("Playing Two"), kWaitMs)) << follower.seen();
}

TEST_F(MprisTest, OnlyWhatChangedIsAnnouncedAndNothingWhenNothingDid) {
    BusListener listener;
    ASSERT_TRUE(listen(listener));
    service_.changed(); // nothing differs from what the bus was told
    player_.level = 0.5;
    service_.changed();
    player_.current = 2;
    service_.changed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.changes.size() >= 2; }, kWaitMs));
    ASSERT_EQ(listener.changes.size(), 2);
    EXPECT_EQ(listener.changes[0], (QVariantMap{{QStringLiteral("Volume"), 0.5}}));
    const QVariantMap song = listener.changes[1];
    EXPECT_EQ(QSet<QString>(song.keyBegin(), song.keyEnd()),
              (QSet<QString>{QStringLiteral("Metadata"), QStringLiteral("CanGoPrevious")}));
    const QVariantMap metadata = qdbus_cast<QVariantMap>(song.value(QStringLiteral("Metadata")));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Two"));
}

TEST(MprisWithoutBusTest, NoBusIsAReasonNotACrash) {
    FakePlayer player;
    const QString name = QStringLiteral("nowhere");
    MprisService service(player,
                         QDBusConnection::connectToBus(
                             QStringLiteral("unix:path=/nonexistent/tovrik-test-bus"), name));
    QString whyNot;
    EXPECT_FALSE(service.start(whyNot));
    EXPECT_TRUE(whyNot.contains(QStringLiteral("no session bus"))) << whyNot.toStdString();
    // The owner goes on announcing as usual; nothing is sent anywhere.
    service.changed();
    service.seeked();
    EXPECT_TRUE(player.calls.empty());
    QDBusConnection::disconnectFromBus(name);
}

TEST_F(MprisTest, ASecondPlayerFindsTheNameTakenAndTheFirstStaysServed) {
    FakePlayer other;
    MprisService second(other, bus_.connect(QStringLiteral("second")));
    QString whyNot;
    EXPECT_FALSE(second.start(whyNot));
    EXPECT_TRUE(whyNot.contains(QStringLiteral("taken"))) << whyNot.toStdString();
    playerctl({QStringLiteral("play")});
    EXPECT_EQ(player_.calls, std::vector<std::string>{"play"});
    EXPECT_TRUE(other.calls.empty());
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

} // namespace

#include "mpris_test.moc"
