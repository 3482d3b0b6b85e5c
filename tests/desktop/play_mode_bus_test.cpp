// The player's play mode on the session bus: each of the 模式 menu's items as playerctl
// reads it (LoopStatus and Shuffle), and playerctl's choices as the menu shows them.

#include "desktop/media_keys.h"
#include "desktop/private_bus.h"
#include "player/player_fixture.h"

#include <QAction>

namespace player {
namespace {

constexpr int kWaitMs = 20000; // a bound for a client that hangs, not an expected time

class PlayModeOnTheBus : public PlayerWindowTest {
  protected:
    // One bus for every test: the program's session bus is the one its environment names
    // at its first use, for the rest of the process.
    static void SetUpTestSuite() {
        bus = new PrivateBus;
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    }
    static void TearDownTestSuite() { delete bus; }

    void SetUp() override {
        PlayerWindowTest::SetUp();
        ASSERT_TRUE(bus_.running()) << "dbus-daemon did not start";
        QString whyNot;
        ASSERT_TRUE(desktop::startMediaKeys(whyNot)) << whyNot.toStdString();
    }
    void TearDown() override {
        desktop::stopMediaKeys();
        PlayerWindowTest::TearDown();
    }

    QString playerctl(const QStringList& arguments) {
        const PrivateBus::Run run = bus_.playerctl(arguments);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        return run.output;
    }

    // The checked items of the 模式 menu, by name.
    static QStringList checkedModes() {
        QStringList checked;
        for (QAction* item : form().模式->actions())
            if (item->isChecked())
                checked << item->text();
        return checked;
    }

    static inline PrivateBus* bus = nullptr;
    const PrivateBus& bus_ = *bus;
};

TEST_F(PlayModeOnTheBus, EachMenuItemIsALoopStatusAndAShuffle) {
    const struct {
        QAction* item;
        const char* loop;
        const char* shuffle;
    } rows[] = {
        {form().单曲循环, "Track", "Off"},
        {form().列表循环, "Playlist", "Off"},
        {form().随机播放, "Playlist", "On"},
        {form().顺序播放, "None", "Off"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item->text().toStdString());
        row.item->trigger();
        EXPECT_EQ(checkedModes(), QStringList{row.item->text()});
        EXPECT_EQ(playerctl({QStringLiteral("loop")}), QLatin1String(row.loop));
        EXPECT_EQ(playerctl({QStringLiteral("shuffle")}), QLatin1String(row.shuffle));
    }
    // No item checked (the checked one clicked again) stops after a song, as 顺序播放 does
    // after the last.
    form().顺序播放->trigger();
    EXPECT_TRUE(checkedModes().isEmpty());
    EXPECT_EQ(playerctl({QStringLiteral("loop")}), QStringLiteral("None"));
    EXPECT_EQ(playerctl({QStringLiteral("shuffle")}), QStringLiteral("Off"));
}

TEST_F(PlayModeOnTheBus, PlayerctlsChoicesAreTheMenusCheckMarks) {
    const struct {
        const char* command;
        const char* value;
        QAction* checked; // the one item checked afterwards
    } steps[] = {
        {"loop", "Track", form().单曲循环},
        {"shuffle", "On", form().随机播放},
        // Shuffling ended leaves the loop status shown while shuffling.
        {"shuffle", "Off", form().列表循环},
        {"loop", "None", form().顺序播放},
        {"shuffle", "Toggle", form().随机播放},
        {"loop", "Track", form().单曲循环},
        {"shuffle", "Off", form().单曲循环}, // not shuffling: nothing changes
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.command) + " " + step.value);
        playerctl({QLatin1String(step.command), QLatin1String(step.value)});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return checkedModes() == QStringList{step.checked->text()}; }, kWaitMs))
            << checkedModes().join(u',').toStdString();
    }
}

TEST_F(PlayModeOnTheBus, AFollowingClientSeesTheMenusChoice) {
    Follower follower(bus_, {QStringLiteral("loop")});
    ASSERT_TRUE(follower.sees(QStringLiteral("None"), kWaitMs)) << follower.seen();
    form().单曲循环->trigger();
    EXPECT_TRUE(follower.sees(QStringLiteral("Track"), kWaitMs)) << follower.seen();
    player::setPlayMode(player::PlayMode::ListLoop);
    EXPECT_TRUE(follower.sees(QStringLiteral("Playlist"), kWaitMs)) << follower.seen();
}

} // namespace
} // namespace player
