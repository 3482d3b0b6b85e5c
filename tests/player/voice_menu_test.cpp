// The virtual microphone's menu on the volume area, on the main window with the route
// double behind it: what the items show, what switching them does to the output and
// the options file, start-up's switch, and the route's end at clean-up.

#include "platform/audio/fake_audio_route.h"
#include "player/voice_menu.h"
#include "player_fixture.h"
#include "settings/options_file.h"
#include "shell/notes.h"

#include <QMenu>
#include <QTest>

namespace {

using audio::FakeAudioRoute;
using Lines = std::vector<std::string>;

// Hands the calls on to a route the test keeps, and notes its own end.
class ForwardingRoute final : public audio::AudioRoute {
  public:
    ForwardingRoute(FakeAudioRoute& route, bool& destroyed) : route_(route), destroyed_(destroyed) {
        destroyed_ = false;
    }
    ~ForwardingRoute() override { destroyed_ = true; }
    audio::Server server() const override { return route_.server(); }
    std::string unavailableReason() const override { return route_.unavailableReason(); }
    bool create(bool alsoToSpeakers) override { return route_.create(alsoToSpeakers); }
    bool setAlsoToSpeakers(bool on) override { return route_.setAlsoToSpeakers(on); }
    bool setLevels(const audio::Levels& levels) override { return route_.setLevels(levels); }
    bool mixesOwnMicrophone() const override { return route_.mixesOwnMicrophone(); }
    void remove() override { route_.remove(); }
    bool active() const override { return route_.active(); }
    std::string playbackDevice() const override { return route_.playbackDevice(); }
    std::string lastError() const override { return route_.lastError(); }
    void setServerWatcher(std::function<void(audio::ServerChange)> watcher) override {
        route_.setServerWatcher(std::move(watcher));
    }

  private:
    FakeAudioRoute& route_;
    bool& destroyed_;
};

class VoiceMenu : public player::PlayerWindowTest {
  protected:
    void SetUp() override {
        player::PlayerWindowTest::SetUp();
        useServer(audio::Server::PipeWire);
        // As start-up hands them: the choices of this test's own (missing) options file.
        player::startVoiceRoute(settings::loadOptions(), false);
    }
    void TearDown() override {
        player::closeVoiceRoute();
        player::PlayerWindowTest::TearDown();
    }

    void useServer(audio::Server server) {
        player::closeVoiceRoute();
        route_ = std::make_unique<FakeAudioRoute>(server);
        player::setVoiceRouteOpener(
            [this] { return std::make_unique<ForwardingRoute>(*route_, destroyed_); });
    }
    // The menu as the user would see it now; its first two items (the microphone and the
    // speakers).
    std::pair<QAction*, QAction*> openMenu() {
        menu_ = std::make_unique<QMenu>();
        player::fillVoiceMenu(*menu_);
        const QList<QAction*> items = menu_->actions();
        EXPECT_EQ(items.size(), 6);
        return {items.at(0), items.at(1)};
    }
    // The menu's switch of one loudness for every song.
    QAction* normaliseItem() {
        openMenu();
        QAction* item = menu_->actions().at(2);
        EXPECT_EQ(item->text(), toQt(player::kNormaliseText));
        return item;
    }
    settings::Options savedOptions() const {
        return settings::readOptions(folder_ + settings::kOptionsFileName);
    }

    std::unique_ptr<FakeAudioRoute> route_;
    bool destroyed_ = true;
    std::unique_ptr<QMenu> menu_;
};

TEST_F(VoiceMenu, SwitchesTheOutputAndKeepsTheChoicesInTheOptionsFile) {
    auto [microphone, speakers] = openMenu();
    EXPECT_EQ(microphone->text(), toQt(player::kVoiceMicrophoneText));
    EXPECT_EQ(speakers->text(), toQt(player::kAlsoToSpeakersText));
    EXPECT_TRUE(microphone->isEnabled());
    EXPECT_FALSE(microphone->isChecked());
    EXPECT_FALSE(speakers->isEnabled()); // only while the microphone is on
    EXPECT_TRUE(speakers->isChecked());

    microphone->trigger();
    EXPECT_EQ(mci_.commands, Lines{"audio device pipewire/tovrik_music"});
    EXPECT_TRUE(route_->speakers);
    EXPECT_EQ(savedOptions(), (settings::Options{.voice = {.virtualMicrophone = true}}));

    std::tie(microphone, speakers) = openMenu();
    EXPECT_TRUE(microphone->isChecked());
    EXPECT_TRUE(speakers->isEnabled());
    speakers->trigger();
    EXPECT_FALSE(route_->speakers);
    EXPECT_EQ(mci_.commands.size(), 1u);
    EXPECT_EQ(savedOptions(),
              (settings::Options{.voice = {.virtualMicrophone = true, .alsoToSpeakers = false}}));

    std::tie(microphone, speakers) = openMenu();
    EXPECT_FALSE(speakers->isChecked());
    microphone->trigger();
    EXPECT_EQ(mci_.commands.back(), "audio device ");
    EXPECT_FALSE(route_->active());
    EXPECT_EQ(savedOptions(), (settings::Options{.voice = {.alsoToSpeakers = false}}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(VoiceMenu, TheLoudnessSwitchActsLiveAndIsKeptBesideTheOtherVoiceChatOptions) {
    using Switches = std::vector<bool>;
    ASSERT_EQ(settings::saveOption(&settings::Options::chat,
                                   &settings::VoiceChatOptions::pushToTalkKey,
                                   std::optional<std::string>("F9")),
              0);
    EXPECT_TRUE(normaliseItem()->isChecked()); // on at first
    openMenu().first->trigger();
    EXPECT_EQ(mci_.normalisations, Switches{true});

    normaliseItem()->trigger();
    EXPECT_EQ(mci_.normalisations, (Switches{true, false}));
    EXPECT_FALSE(normaliseItem()->isChecked());
    const settings::Options saved = savedOptions();
    EXPECT_FALSE(saved.chat.normaliseLoudness);
    EXPECT_EQ(saved.chat.pushToTalkKey, "F9"); // the other owner's option stays
    EXPECT_TRUE(saved.voice.virtualMicrophone);

    // The next start reads it back, and turns the microphone on with it.
    player::closeVoiceRoute();
    mci_.normalisations.clear();
    player::startVoiceRoute(settings::loadOptions(), false);
    ASSERT_TRUE(QTest::qWaitFor([] { return player::playsIntoVoiceRoute(); }));
    EXPECT_EQ(mci_.normalisations, Switches{false});
    EXPECT_FALSE(normaliseItem()->isChecked());
}

// The channel's level and the player's volume reach the route's two ends apart, and the
// level chosen is kept; one the options file named outside the menu's steps is shown
// among them.
TEST_F(VoiceMenu, TheChannelsLevelAndThePlayersVolumeReachTheRouteApart) {
    ASSERT_EQ(settings::saveOption(&settings::Options::chat,
                                   &settings::VoiceChatOptions::voiceVolume, 60),
              0);
    player::startVoiceRoute(settings::loadOptions(), false);
    player::setVolumePercent(40);
    openMenu().first->trigger();
    EXPECT_EQ(route_->levels, (audio::Levels{40, 60}));
    EXPECT_EQ(mci_.fullVolumes, std::vector<bool>{true});

    const auto levelItems = [this] {
        QMenu* levels = menu_->actions().at(3)->menu();
        EXPECT_EQ(menu_->actions().at(3)->text(), toQt(player::kChannelVolumeText));
        return levels->actions();
    };
    openMenu();
    QStringList shown;
    for (QAction* item : levelItems())
        shown << item->text() + (item->isChecked() ? QStringLiteral("*") : QString());
    EXPECT_EQ(shown, QStringList({"10%", "25%", "50%", "60%*", "75%", "100%"}));

    levelItems().at(1)->trigger(); // 25%
    EXPECT_EQ(route_->levels, (audio::Levels{40, 25}));
    EXPECT_EQ(savedOptions().chat.voiceVolume, 25);
    // The slider moves the speakers alone.
    player::setVolumePercent(70);
    EXPECT_EQ(route_->levels, (audio::Levels{70, 25}));
}

// The own microphone and its level: live, kept, read back at the next start; greyed out
// where the server cannot mix it in.
TEST_F(VoiceMenu, TheOwnMicrophoneJoinsAtItsLevelWhereTheServerCanMixIt) {
    const auto ownItems = [this] {
        openMenu();
        const QList<QAction*> items = menu_->actions();
        EXPECT_EQ(items.at(4)->text(), toQt(player::kOwnMicrophoneText));
        EXPECT_EQ(items.at(5)->text(), toQt(player::kOwnMicrophoneVolumeText));
        return std::pair{items.at(4), items.at(5)};
    };
    openMenu().first->trigger();
    auto [own, level] = ownItems();
    EXPECT_TRUE(own->isEnabled());
    EXPECT_FALSE(own->isChecked());
    EXPECT_FALSE(level->isEnabled()); // only while it is mixed in
    EXPECT_EQ(route_->levels.ownMicrophonePercent, 0);

    own->trigger();
    EXPECT_EQ(route_->levels.ownMicrophonePercent, 100);
    std::tie(own, level) = ownItems();
    EXPECT_TRUE(own->isChecked());
    ASSERT_TRUE(level->isEnabled());
    level->menu()->actions().at(2)->trigger(); // 50%
    EXPECT_EQ(route_->levels.ownMicrophonePercent, 50);
    EXPECT_EQ(route_->levels.channelPercent, 100); // the music's level stays
    EXPECT_TRUE(savedOptions().chat.ownMicrophone);
    EXPECT_EQ(savedOptions().chat.ownMicrophoneVolume, 50);

    // The next start reads both back.
    player::closeVoiceRoute();
    player::startVoiceRoute(settings::loadOptions(), false);
    ASSERT_TRUE(QTest::qWaitFor([] { return player::playsIntoVoiceRoute(); }));
    EXPECT_EQ(route_->levels.ownMicrophonePercent, 50);
    std::tie(own, level) = ownItems();
    own->trigger();
    EXPECT_EQ(route_->levels.ownMicrophonePercent, 0);
    EXPECT_FALSE(savedOptions().chat.ownMicrophone);
    EXPECT_EQ(savedOptions().chat.ownMicrophoneVolume, 50);

    useServer(audio::Server::PulseAudio);
    std::tie(own, level) = ownItems();
    EXPECT_FALSE(own->isEnabled());
    EXPECT_EQ(own->toolTip(), toQt(player::kNoOwnMicrophoneText));
    EXPECT_FALSE(level->isEnabled());
}

TEST_F(VoiceMenu, WithoutAServerTheItemSaysWhyAndCannotBeChosen) {
    useServer(audio::Server::None);
    auto [microphone, speakers] = openMenu();
    EXPECT_FALSE(microphone->isEnabled());
    EXPECT_EQ(microphone->text(), toQt(audio::kNoServerText));
    EXPECT_FALSE(speakers->isEnabled());
}

TEST_F(VoiceMenu, ARefusedRouteIsShownAndNotWrittenAsOn) {
    route_->refuse = true;
    route_->refusal = audio::kOtherInstanceText;
    openMenu().first->trigger();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].content, Text(audio::kOtherInstanceText));
    EXPECT_TRUE(mci_.commands.empty());
    EXPECT_FALSE(savedOptions().voice.virtualMicrophone);
    EXPECT_FALSE(openMenu().first->isChecked());
}

TEST_F(VoiceMenu, StartUpTurnsItOnOnceTheEventLoopRunsAndCleanUpEndsTheRoute) {
    player::startVoiceRoute(settings::loadOptions(), true);
    EXPECT_EQ(form().音量大小->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(form().透明标签1->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_TRUE(destroyed_); // not opened while starting
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mci_.commands.empty(); }));
    EXPECT_EQ(mci_.commands, Lines{"audio device pipewire/tovrik_music"});
    EXPECT_TRUE(savedOptions().voice.virtualMicrophone);

    player::closeVoiceRoute();
    EXPECT_EQ(mci_.commands.back(), "audio device ");
    EXPECT_TRUE(destroyed_);
}

TEST_F(VoiceMenu, WithoutAServerAtStartUpANoteSaysWhyAndNoBoxWaits) {
    useServer(audio::Server::None);
    player::startVoiceRoute(settings::loadOptions(), true);
    // Notes an earlier test of this program left stand above it.
    ASSERT_TRUE(QTest::qWaitFor([] {
        const std::vector<Text> notes = notesShown();
        return !notes.empty() && notes.back().starts_with("虚拟麦克风：");
    }));
    EXPECT_EQ(notesShown().back(), "虚拟麦克风：" + Text(audio::kNoServerText));
    EXPECT_TRUE(messages().empty()) << "a box at a start nobody may watch";
    EXPECT_TRUE(mci_.commands.empty());
    // Chosen from the menu later, the user is there: a refusal is a box again.
    useServer(audio::Server::PipeWire);
    route_->refuse = true;
    route_->refusal = audio::kOtherInstanceText;
    openMenu().first->trigger();
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(VoiceMenu, StartUpFollowsTheOptionsFile) {
    ASSERT_EQ(settings::writeOptions(folder_ + settings::kOptionsFileName,
                                     settings::Options{.voice = {.virtualMicrophone = true}}),
              0);
    player::startVoiceRoute(settings::loadOptions(), false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mci_.commands.empty(); }));
    EXPECT_TRUE(route_->active());

    // With the option off nothing is opened.
    useServer(audio::Server::PipeWire);
    ASSERT_EQ(settings::writeOptions(folder_ + settings::kOptionsFileName, {}), 0);
    mci_.clear();
    player::startVoiceRoute(settings::loadOptions(), false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(destroyed_);
    EXPECT_TRUE(mci_.commands.empty());
}

// The options file is read at start-up only: changed on disk afterwards, it changes
// neither the menu nor what the menu writes back for the other options.
TEST_F(VoiceMenu, WritesBackTheOptionsReadAtStartUpNotTheFileAsItIsNow) {
    const Text file = folder_ + settings::kOptionsFileName;
    ASSERT_EQ(settings::writeOptions(file, {.automation = {.stopKey = "ctrl+F9"}}), 0);
    player::startVoiceRoute(settings::loadOptions(), false);
    ASSERT_EQ(settings::writeOptions(file, {{true, false}, {"F10"}}), 0);

    auto [microphone, speakers] = openMenu();
    EXPECT_FALSE(microphone->isChecked());
    EXPECT_TRUE(speakers->isChecked());
    microphone->trigger();
    EXPECT_TRUE(route_->speakers);
    EXPECT_EQ(savedOptions(), (settings::Options{.voice = {.virtualMicrophone = true},
                                                 .automation = {.stopKey = "ctrl+F9"}}));
}

} // namespace
