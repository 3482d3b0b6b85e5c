// The voice route against the real sound server that this test's CTest fixture started
// (TOVRIK_SOUND_SERVER: PipeWire with its PulseAudio service, or PulseAudio), through
// every protocol that server speaks. Audio goes through for real: a 440 Hz tone played
// into the sink is recorded from the microphone and from the default output's monitor.

#include "platform/audio/audio_route.h"
#include "platform/audio/sound_tools.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>

namespace audio {
// Names the protocol in the listing of a parameterised test.
void PrintTo(Server protocol, std::ostream* out) {
    *out << (protocol == Server::PipeWire     ? "PipeWire"
             : protocol == Server::PulseAudio ? "PulseAudio"
                                              : "None");
}
} // namespace audio

namespace {

using audio::Server;

const std::string kServerDir = TOVRIK_SOUND_SERVER_DIR;
const bool kPipeWire = std::string(TOVRIK_SOUND_SERVER) == "pipewire";

const char* protocolName(Server protocol) {
    return protocol == Server::PipeWire ? "pipewire" : "pulseaudio";
}

class AudioRouteOnServer : public testing::TestWithParam<Server> {
  protected:
    static void SetUpTestSuite() {
        sound::useServer(kServerDir);
        songs_ = new QTemporaryDir;
        ASSERT_TRUE(makeTone(QString::fromStdString(tone()), 60,
                             {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}));
        ASSERT_TRUE(makeTone(QString::fromStdString(voice()), 60,
                             {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}, kVoiceHz));
    }
    static void TearDownTestSuite() { delete songs_; }

    // On PipeWire the route's connections log the messages they exchange (PipeWire reads
    // these variables once, when the route first loads it): a failure then tells whether
    // a change of the default output reached the route, and what it did about it.
    void SetUp() override {
        if (GetParam() == Server::PipeWire) {
            setenv("PIPEWIRE_DEBUG", "conn.protocol-native:4", 1);
            setenv("PIPEWIRE_LOG", protocolLog().c_str(), 1);
        }
        route_ = audio::openAudioRoute(GetParam());
        unsetenv("PIPEWIRE_DEBUG");
        unsetenv("PIPEWIRE_LOG");
        ASSERT_EQ(route_->server(), GetParam());
    }

    static std::string protocolLog() { return songs_->path().toStdString() + "/protocol.log"; }

    static std::string tone() { return songs_->path().toStdString() + "/tone.wav"; }
    // The user's voice: a tone of its own, far from the music's.
    static constexpr double kVoiceHz = 1000;
    static std::string voice() { return songs_->path().toStdString() + "/voice.wav"; }
    std::string recording(const char* name) const {
        return songs_->path().toStdString() + "/" + name + ".wav";
    }

    // Plays the tone into the route's sink until the test ends.
    static std::unique_ptr<sound::Child> playIntoSink() {
        return std::make_unique<sound::Child>(
            std::vector<std::string>{"paplay", "-d", "tovrik_music", tone()});
    }

    // Records `device` while the tone plays: 1.5 s of what reached it, in quarter seconds.
    std::vector<sound::Measure> hear(const std::string& device, sound::From from) {
        return sound::listen(device, recording(device.c_str()), from);
    }

    // The tone arrived: at least one window holds it at a real level.
    static bool hearsTone(const std::vector<sound::Measure>& windows) {
        return sound::windowsHolding(windows, 440, 0.03) >= 1;
    }

    // Where the sound goes, for a failure's message: the server's modules, sinks and
    // streams and, on PipeWire, the links, the clients that made them (this test's is
    // the one with its process id), the default output as the session manager has set it,
    // and what the route's own message log shows.
    static std::string graph() {
        std::string text = sound::serverState();
        if (!kPipeWire)
            return text;
        return text + "links:\n" + sound::runOutput({"pw-link", "-l"}).value_or("?") +
               sound::runOutput({"pw-cli", "ls", "Link"}).value_or("?") + "clients (test " +
               std::to_string(getpid()) + "):\n" +
               sound::runOutput({"pw-cli", "ls", "Client"}).value_or("?") + "defaults:\n" +
               sound::runOutput({"pw-metadata", "-n", "default"}).value_or("?") +
               "the route's messages:\n" + routeMessages();
    }

    // From the route's message log, in order: the default output's values it received, the
    // headphones' objects it was told of and the links it asked for; then its last messages
    // beside the time now (the log's clock is the monotonic one).
    static std::string routeMessages() {
        std::string text;
        std::deque<std::string> lastMessages;
        int valueLines = 0; // still to show of a default output's value
        // The library writes its log through a buffered stream of this process.
        std::fflush(nullptr);
        std::ifstream log(protocolLog());
        for (std::string line; std::getline(log, line);) {
            const auto has = [&](const char* part) { return line.find(part) != std::string::npos; };
            if (has("\"default.audio.sink\""))
                valueLines = 3; // the key, its type and its value
            if (valueLines > 0 || has("\"headphones\"") || has("\"link-factory\"")) {
                text += line + "\n";
                valueLines = std::max(valueLines - 1, 0);
            }
            if (has(" in: id:") || has(" out: id:")) {
                lastMessages.push_back(line);
                if (lastMessages.size() > 6)
                    lastMessages.pop_front();
            }
        }
        text += "last messages:\n";
        for (const std::string& line : lastMessages)
            text += line + "\n";
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "now: %ld.%06ld\n", static_cast<long>(now.tv_sec),
                      now.tv_nsec / 1000);
        return text + stamp;
    }

    static QTemporaryDir* songs_;
    std::unique_ptr<audio::AudioRoute> route_;
};

QTemporaryDir* AudioRouteOnServer::songs_ = nullptr;

TEST(AudioRouteServer, OpensTheServersOwnProtocolFirst) {
    sound::useServer(kServerDir);
    auto route = audio::openAudioRoute();
    EXPECT_EQ(route->server(), kPipeWire ? Server::PipeWire : Server::PulseAudio);
    EXPECT_EQ(route->unavailableReason(), "");
    EXPECT_EQ(route->playbackDevice(), kPipeWire ? "pipewire/tovrik_music" : "pulse/tovrik_music");
    EXPECT_FALSE(route->active());
}

TEST_P(AudioRouteOnServer, MicrophoneCarriesWhatIsPlayedIntoTheSink) {
    const std::string defaultBefore = sound::defaultSource();
    ASSERT_TRUE(route_->create(false)) << route_->lastError();
    EXPECT_TRUE(route_->active());
    ASSERT_TRUE(QTest::qWaitFor([] { return sound::hasDevice("sources", "tovrik_mic"); }, 5000));
    EXPECT_EQ(sound::defaultSource(), defaultBefore);

    auto player = playIntoSink();
    const auto heard = hear("tovrik_mic", sound::From::FirstSound);
    ASSERT_EQ(heard.size(), 6u);
    EXPECT_TRUE(hearsTone(heard)) << "first window: " << heard[0].frequency << " Hz";
}

TEST_P(AudioRouteOnServer, SpeakersGetTheMusicOnlyWhileSwitchedOn) {
    ASSERT_TRUE(route_->create(true)) << route_->lastError();
    auto player = playIntoSink();
    // Switched live, with the route up and the tone playing; back and forth.
    for (const bool speakers : {true, false, true, false}) {
        SCOPED_TRACE(speakers ? "speakers on" : "speakers off");
        ASSERT_TRUE(route_->setAlsoToSpeakers(speakers)) << route_->lastError();
        const auto heard =
            hear("speakers.monitor", speakers ? sound::From::FirstSound : sound::From::Settled);
        ASSERT_EQ(heard.size(), 6u);
        if (speakers) {
            EXPECT_TRUE(hearsTone(heard));
        } else {
            EXPECT_LT(sound::loudest(heard), 0.001);
        }
    }
}

// A second output, `headphones`, for as long as it lives. At its end the speakers and the
// microphone are the defaults again and the output goes, unloaded by its module's index
// (unloading by the module's name would take the speakers along).
class SecondOutput {
  public:
    SecondOutput() {
        std::string index =
            sound::runOutput({"pactl", "load-module", "module-null-sink", "sink_name=headphones",
                              "sink_properties=device.description=Headphones"})
                .value_or("");
        index.erase(std::remove(index.begin(), index.end(), '\n'), index.end());
        module_ = index;
    }
    ~SecondOutput() {
        sound::runOutput({"pactl", "set-default-sink", "speakers"});
        sound::runOutput({"pactl", "set-default-source", "microphone"});
        if (!module_.empty())
            sound::runOutput({"pactl", "unload-module", module_});
    }
    SecondOutput(const SecondOutput&) = delete;
    SecondOutput& operator=(const SecondOutput&) = delete;

    bool loaded() const { return !module_.empty(); }
    bool makeDefault() const {
        return sound::runOutput({"pactl", "set-default-sink", "headphones"}).has_value();
    }
    // Its monitor as the default input, as a second microphone.
    bool makeDefaultInput() const {
        return sound::runOutput({"pactl", "set-default-source", "headphones.monitor"}).has_value();
    }

  private:
    std::string module_;
};

TEST_P(AudioRouteOnServer, SpeakersFollowTheDefaultOutput) {
    ASSERT_TRUE(route_->create(true)) << route_->lastError();
    const SecondOutput headphones;
    ASSERT_TRUE(headphones.loaded());
    auto player = playIntoSink();
    ASSERT_TRUE(hearsTone(hear("speakers.monitor", sound::From::FirstSound)));
    ASSERT_TRUE(headphones.makeDefault());
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return sound::runOutput({"pactl", "get-default-sink"}) == "headphones\n";
        },
        5000))
        << sound::runOutput({"pactl", "get-default-sink"}).value_or("(no answer)");
    EXPECT_TRUE(hearsTone(hear("headphones.monitor", sound::From::FirstSound))) << graph();
    EXPECT_LT(sound::loudest(hear("speakers.monitor", sound::From::Settled)), 0.001) << graph();
}

// Each end's level moves that end alone: the channel's the microphone, the speakers' what
// the user hears; both hold for a route made after they were set, and for a path to the
// speakers switched on later.
TEST_P(AudioRouteOnServer, EachEndsLevelMovesThatEndAlone) {
    ASSERT_TRUE(route_->create(true)) << route_->lastError();
    auto player = playIntoSink();
    const double channelFull = sound::loudest(hear("tovrik_mic", sound::From::FirstSound));
    const double speakersFull = sound::loudest(hear("speakers.monitor", sound::From::FirstSound));
    ASSERT_GT(channelFull, 0.03) << graph();
    ASSERT_GT(speakersFull, 0.03) << graph();
    const auto expectLevels = [&](double channel, double speakers) {
        EXPECT_NEAR(sound::loudest(hear("tovrik_mic", sound::From::Settled)) / channelFull, channel,
                    0.05)
            << graph();
        EXPECT_NEAR(sound::loudest(hear("speakers.monitor", sound::From::Settled)) / speakersFull,
                    speakers, 0.05)
            << graph();
    };
    ASSERT_TRUE(route_->setLevels({.channelPercent = 25}));
    expectLevels(0.25, 1.0);
    ASSERT_TRUE(route_->setLevels({.speakersPercent = 50}));
    expectLevels(1.0, 0.5);

    route_->remove();
    ASSERT_TRUE(route_->setLevels({.speakersPercent = 30, .channelPercent = 60}));
    ASSERT_TRUE(route_->create(false)) << route_->lastError();
    player = playIntoSink();
    ASSERT_TRUE(route_->setAlsoToSpeakers(true));
    EXPECT_NEAR(sound::loudest(hear("tovrik_mic", sound::From::FirstSound)) / channelFull, 0.6,
                0.05)
        << graph();
    EXPECT_NEAR(sound::loudest(hear("speakers.monitor", sound::From::FirstSound)) / speakersFull,
                0.3, 0.05)
        << graph();
}

// The server's default input is the speakers' monitor: the voice is played to the speakers
// (which the route itself leaves out, so nothing loops back). The mix follows the default
// input when another is chosen.
TEST_P(AudioRouteOnServer, OwnMicrophoneJoinsTheMusicInTheChannelAtItsOwnLevel) {
    ASSERT_TRUE(route_->create(false)) << route_->lastError();
    EXPECT_EQ(route_->mixesOwnMicrophone(), GetParam() == Server::PipeWire);
    const auto music = playIntoSink();
    auto speaker = std::make_unique<sound::Child>(
        std::vector<std::string>{"paplay", "-d", "speakers", voice()});
    // The music's and the voice's levels (dBFS) in a recording of `device`, settled.
    const auto levelsIn = [&](const std::string& device) {
        const std::string path = recording(device.c_str());
        EXPECT_TRUE(sound::record(device, path, 2)) << graph();
        return std::pair{sound::bandLevel(path, 400, 480, 1, 1).value_or(-INFINITY),
                         sound::bandLevel(path, 950, 1050, 1, 1).value_or(-INFINITY)};
    };
    const double spoken = levelsIn(sound::defaultSource()).second;
    ASSERT_GT(spoken, -40) << graph();
    const double played = levelsIn("tovrik_mic").first;
    ASSERT_GT(played, -40) << graph();
    const struct {
        int percent;
        double voice; // the voice in the channel, dB beside the microphone's own
    } cases[] = {{100, 0}, {50, -6}, {0, -INFINITY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        ASSERT_TRUE(route_->setLevels({.ownMicrophonePercent = c.percent}));
        const auto [musicLevel, voiceLevel] = levelsIn("tovrik_mic");
        EXPECT_NEAR(musicLevel, played, 1) << graph();
        if (route_->mixesOwnMicrophone() && c.percent > 0)
            EXPECT_NEAR(voiceLevel - spoken, c.voice, 1) << graph();
        else
            EXPECT_LT(voiceLevel, -60) << graph();
    }
    if (!route_->mixesOwnMicrophone())
        return;

    ASSERT_TRUE(route_->setLevels({.ownMicrophonePercent = 100}));
    const SecondOutput headphones;
    ASSERT_TRUE(headphones.loaded());
    speaker.reset();
    const sound::Child secondVoice({"paplay", "-d", "headphones", voice()});
    ASSERT_TRUE(headphones.makeDefaultInput());
    ASSERT_TRUE(
        QTest::qWaitFor([] { return sound::defaultSource() == "headphones.monitor"; }, 5000))
        << sound::defaultSource();
    EXPECT_NEAR(levelsIn("tovrik_mic").second, spoken, 1) << graph();
}

TEST_P(AudioRouteOnServer, RemovedRouteLeavesNoDevice) {
    ASSERT_TRUE(route_->create(true)) << route_->lastError();
    ASSERT_TRUE(QTest::qWaitFor([] { return sound::hasDevice("sources", "tovrik_mic"); }, 5000));
    route_->remove();
    EXPECT_FALSE(route_->active());
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            return !sound::hasDevice("sources", "tovrik_mic") &&
                   sound::sinksNamed("tovrik_music") == 0;
        },
        5000));
    // The speakers' own output is the only sink left that plays anything.
    EXPECT_TRUE(sound::hasDevice("sinks", "speakers"));
}

TEST_P(AudioRouteOnServer, KilledRunLeavesNoSecondSink) {
    {
        sound::Child holder({TOVRIK_ROUTE_HOLDER, protocolName(GetParam())});
        ASSERT_TRUE(holder.started());
        ASSERT_TRUE(
            QTest::qWaitFor([] { return sound::hasDevice("sources", "tovrik_mic"); }, 5000));
        holder.stop(SIGKILL);
    }
    if (GetParam() == Server::PipeWire) {
        // The nodes lived in the killed process: the server drops them with it.
        EXPECT_TRUE(QTest::qWaitFor([] { return sound::sinksNamed("tovrik_music") == 0; }, 5000));
    } else {
        // The server keeps a module after its client died.
        EXPECT_EQ(sound::sinksNamed("tovrik_music"), 1);
    }
    ASSERT_TRUE(route_->create(true)) << route_->lastError();
    EXPECT_TRUE(QTest::qWaitFor([] { return sound::sinksNamed("tovrik_music") == 1; }, 5000))
        << sound::sinksNamed("tovrik_music") << " sinks";
    EXPECT_TRUE(sound::hasDevice("sinks", "tovrik_music"));
    route_->remove();
    EXPECT_TRUE(QTest::qWaitFor([] { return sound::sinksNamed("tovrik_music") == 0; }, 5000));
}

TEST_P(AudioRouteOnServer, SecondRouteIsRefusedWhileTheFirstIsUp) {
    ASSERT_TRUE(route_->create(false)) << route_->lastError();
    auto second = audio::openAudioRoute(GetParam());
    EXPECT_FALSE(second->create(false));
    EXPECT_EQ(second->lastError(), "另一个Tovrik正在使用虚拟麦克风");
    EXPECT_FALSE(second->active());
    EXPECT_TRUE(route_->active());
    EXPECT_EQ(sound::sinksNamed("tovrik_music"), 1);
    // Once the first is gone, the second may build it.
    route_->remove();
    EXPECT_TRUE(second->create(false)) << second->lastError();
}

// PipeWire speaks both protocols; PulseAudio only its own.
std::vector<Server> protocols() {
    if (kPipeWire)
        return {Server::PipeWire, Server::PulseAudio};
    return {Server::PulseAudio};
}

INSTANTIATE_TEST_SUITE_P(Protocols, AudioRouteOnServer, testing::ValuesIn(protocols()),
                         [](const testing::TestParamInfo<Server>& info) {
                             return std::string(protocolName(info.param));
                         });

} // namespace
