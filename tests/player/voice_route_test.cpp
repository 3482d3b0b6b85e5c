// Which output the player plays to as the virtual microphone is switched and its sound
// server goes and comes back, over the route double and the recording media layer.

#include "platform/audio/fake_audio_route.h"
#include "platform/mci/recording_mci.h"
#include "player/voice_route.h"

#include <gtest/gtest.h>

namespace {

using audio::FakeAudioRoute;
using audio::Server;
using audio::ServerChange;
using Lines = std::vector<std::string>;

// The media layer double, also writing down whether the route was up at each switch.
class SwitchingMci : public RecordingMci {
  public:
    explicit SwitchingMci(const FakeAudioRoute& route) : route_(route) {}
    int setAudioDevice(const std::string& name) override {
        routeUpAtSwitch.push_back(route_.active());
        return RecordingMci::setAudioDevice(name);
    }
    std::vector<bool> routeUpAtSwitch;

  private:
    const FakeAudioRoute& route_;
};

class VoiceRouteTest : public testing::Test {
  protected:
    explicit VoiceRouteTest(Server server = Server::PipeWire) : route_(server) {}

    FakeAudioRoute route_;
    SwitchingMci mci_{route_};
    Lines said_;
    player::VoiceRoute voice_{route_, mci_,
                              [this](const std::string& text) { said_.push_back(text); }};
};

TEST_F(VoiceRouteTest, OnBuildsTheRouteThenPlaysIntoIt) {
    ASSERT_TRUE(voice_.turnOn(false));
    EXPECT_EQ(route_.creates, 1);
    EXPECT_FALSE(route_.speakers);
    EXPECT_EQ(mci_.commands, Lines{"audio device pipewire/tovrik_music"});
    EXPECT_EQ(mci_.routeUpAtSwitch, std::vector<bool>{true});
    EXPECT_TRUE(voice_.playsIntoRoute());
    EXPECT_TRUE(said_.empty());

    // On again only passes the speakers switch on.
    EXPECT_TRUE(voice_.turnOn(true));
    EXPECT_EQ(route_.creates, 1);
    EXPECT_TRUE(route_.speakers);
    EXPECT_EQ(mci_.commands.size(), 1u);
}

TEST_F(VoiceRouteTest, RefusedRouteLeavesTheOutputAndSaysWhy) {
    struct Case {
        const char* name;
        bool refuse;
        const char* refusal;
        bool serverUp;
        const char* said;
    };
    const Case cases[] = {
        {"server refused", true, audio::kRefusedText, true, audio::kRefusedText},
        {"another instance", true, audio::kOtherInstanceText, true, audio::kOtherInstanceText},
        {"server away", false, "", false, audio::kServerAwayText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAudioRoute route;
        route.refuse = c.refuse;
        route.refusal = c.refusal;
        route.setServerUp(c.serverUp);
        RecordingMci mci;
        Lines said;
        player::VoiceRoute voice(route, mci, [&](const std::string& t) { said.push_back(t); });
        EXPECT_FALSE(voice.turnOn(true));
        EXPECT_TRUE(mci.commands.empty());
        EXPECT_EQ(said, Lines{c.said});
        EXPECT_FALSE(voice.playsIntoRoute());
    }
}

TEST_F(VoiceRouteTest, AnOutputTheMediaLayerDoesNotKnowTakesTheRouteDown) {
    mci_.answers["audio device pipewire/tovrik_music"] = {mci::kInvalidDeviceName, ""};
    EXPECT_FALSE(voice_.turnOn(true));
    EXPECT_FALSE(route_.active());
    EXPECT_EQ(said_, Lines{audio::kRefusedText});
    EXPECT_FALSE(voice_.playsIntoRoute());
}

TEST_F(VoiceRouteTest, OffGoesToTheDefaultOutputBeforeTheRouteGoes) {
    ASSERT_TRUE(voice_.turnOn(true));
    voice_.turnOff();
    EXPECT_EQ(mci_.commands, (Lines{"audio device pipewire/tovrik_music", "audio device "}));
    EXPECT_EQ(mci_.routeUpAtSwitch, (std::vector<bool>{true, true}));
    EXPECT_EQ(route_.removes, 1);
    EXPECT_FALSE(route_.active());
    EXPECT_FALSE(voice_.playsIntoRoute());
}

TEST_F(VoiceRouteTest, SpeakersSwitchLiveWithoutTouchingTheOutput) {
    ASSERT_TRUE(voice_.turnOn(true));
    voice_.setAlsoToSpeakers(false);
    EXPECT_FALSE(route_.speakers);
    voice_.setAlsoToSpeakers(true);
    EXPECT_TRUE(route_.speakers);
    EXPECT_EQ(route_.creates, 1);
    EXPECT_EQ(mci_.commands.size(), 1u);
    EXPECT_TRUE(route_.active());
}

TEST_F(VoiceRouteTest, LostServerFallsBackAndARestoredOnePlaysIntoTheRouteAgain) {
    ASSERT_TRUE(voice_.turnOn(true));
    route_.setServerWatcher([this](ServerChange change) { voice_.serverChanged(change); });
    route_.setServerUp(false);
    EXPECT_EQ(mci_.commands.back(), "audio device ");
    EXPECT_EQ(said_, Lines{player::kServerLostText});
    EXPECT_FALSE(voice_.playsIntoRoute());

    route_.setServerUp(true);
    EXPECT_EQ(mci_.commands.back(), "audio device pipewire/tovrik_music");
    EXPECT_EQ(mci_.commands.size(), 3u);
    EXPECT_TRUE(voice_.playsIntoRoute());
    EXPECT_EQ(said_.size(), 1u);
}

TEST_F(VoiceRouteTest, ARouteWantedWhileTheServerWasAwayIsUsedWhenItReturns) {
    route_.setServerWatcher([this](ServerChange change) { voice_.serverChanged(change); });
    route_.setServerUp(false);
    EXPECT_TRUE(said_.empty()); // nothing played into the route: nothing to say
    EXPECT_FALSE(voice_.turnOn(true));
    route_.setServerUp(true);
    EXPECT_EQ(mci_.commands, Lines{"audio device pipewire/tovrik_music"});
    EXPECT_TRUE(voice_.playsIntoRoute());
}

TEST_F(VoiceRouteTest, ServerChangesWhileOffLeaveTheOutputAlone) {
    route_.setServerWatcher([this](ServerChange change) { voice_.serverChanged(change); });
    route_.setServerUp(false);
    route_.setServerUp(true);
    EXPECT_TRUE(mci_.commands.empty());
    EXPECT_TRUE(said_.empty());
}

// The loudness is evened out only while the music goes into the channel: the user's own
// listening plays the songs as they were mastered.
TEST_F(VoiceRouteTest, SongsAreEvenedOutOnlyWhileTheyPlayIntoTheRoute) {
    using Switches = std::vector<bool>;
    voice_.setNormalised(false); // the route is down: only remembered
    voice_.setNormalised(true);
    EXPECT_TRUE(mci_.normalisations.empty());

    ASSERT_TRUE(voice_.turnOn(false));
    EXPECT_EQ(mci_.normalisations, Switches{true});
    voice_.setNormalised(false); // live
    voice_.turnOff();
    EXPECT_EQ(mci_.normalisations, (Switches{true, false, false}));

    // The choice holds for the next time on; a lost server ends the evening with the route.
    mci_.normalisations.clear();
    route_.setServerWatcher([this](ServerChange change) { voice_.serverChanged(change); });
    ASSERT_TRUE(voice_.turnOn(false));
    route_.setServerUp(false);
    EXPECT_EQ(mci_.normalisations, (Switches{false, false}));
    voice_.setNormalised(true); // not into the route now: only remembered
    route_.setServerUp(true);
    EXPECT_EQ(mci_.normalisations, (Switches{false, false, true}));
}

// While the music goes into the route the player plays at full volume and the route holds
// the levels: the player's volume at the speakers, the channel's own in the microphone.
TEST_F(VoiceRouteTest, TheRouteHoldsTheLevelsWhileTheMusicGoesIntoIt) {
    using Switches = std::vector<bool>;
    EXPECT_EQ(route_.levels, (audio::Levels{100, 100})); // handed before any route is made
    voice_.setPlayerVolume(30);
    voice_.setChannelVolume(50);
    EXPECT_TRUE(mci_.fullVolumes.empty());
    ASSERT_TRUE(voice_.turnOn(true));
    EXPECT_EQ(mci_.fullVolumes, Switches{true});
    EXPECT_EQ(route_.levels, (audio::Levels{30, 50}));
    voice_.setPlayerVolume(80);
    EXPECT_EQ(route_.levels, (audio::Levels{80, 50}));
    voice_.turnOff();
    EXPECT_EQ(mci_.fullVolumes, (Switches{true, false}));

    // A lost server gives the player its own volume back as well.
    route_.setServerWatcher([this](ServerChange change) { voice_.serverChanged(change); });
    ASSERT_TRUE(voice_.turnOn(true));
    route_.setServerUp(false);
    EXPECT_EQ(mci_.fullVolumes, (Switches{true, false, true, false}));
}

class VoiceRouteWithoutServer : public VoiceRouteTest {
  protected:
    VoiceRouteWithoutServer() : VoiceRouteTest(Server::None) {}
};

TEST_F(VoiceRouteWithoutServer, IsUnavailableWithItsReason) {
    EXPECT_FALSE(voice_.available());
    EXPECT_EQ(voice_.unavailableReason(), audio::kNoServerText);
    EXPECT_FALSE(voice_.turnOn(true));
    EXPECT_EQ(said_, Lines{audio::kNoServerText});
    EXPECT_TRUE(mci_.commands.empty());
}

} // namespace
