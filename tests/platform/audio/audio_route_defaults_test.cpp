// The voice route beside the desktop's own devices, on a PipeWire server as on a machine
// without sound devices: only the dummy output that PipeWire's PulseAudio service keeps
// while no other sink exists, and no default chosen by the user (the fixture
// sound_server.sh starts it as `pipewire-dummy`). The session manager (WirePlumber) picks
// the default output and input by the nodes' rank; ours must lose to every device of the
// desktop, through either protocol the route speaks.

#include "platform/audio/audio_route.h"
#include "platform/audio/sound_tools.h"

#include <gtest/gtest.h>

namespace {

using audio::Server;

const std::string kServerDir = TOVRIK_SOUND_SERVER_DIR;

// An output `speakers` and an input `microphone` of the desktop, as a sound card that is
// plugged in brings them: without a rank of their own, and not chosen as defaults. They go
// at the end, unloaded by their modules' indexes.
class DesktopDevices {
  public:
    DesktopDevices() {
        load({"module-null-sink", "sink_name=speakers",
              "sink_properties=device.description=Speakers"});
        load({"module-remap-source", "master=speakers.monitor", "source_name=microphone",
              "source_properties=device.description=Microphone"});
    }
    ~DesktopDevices() {
        for (auto index = modules_.rbegin(); index != modules_.rend(); ++index)
            sound::runOutput({"pactl", "unload-module", *index});
    }
    DesktopDevices(const DesktopDevices&) = delete;
    DesktopDevices& operator=(const DesktopDevices&) = delete;

    bool loaded() const { return modules_.size() == 2; }

  private:
    void load(std::vector<std::string> args) {
        args.insert(args.begin(), {"pactl", "load-module"});
        std::string index = sound::runOutput(args).value_or("");
        index.erase(std::remove(index.begin(), index.end(), '\n'), index.end());
        if (!index.empty())
            modules_.push_back(index);
    }

    std::vector<std::string> modules_;
};

// Both defaults are `sink` and `source` within 5 s.
bool defaultsBecome(const std::string& sink, const std::string& source) {
    return QTest::qWaitFor(
        [&] {
            return sound::defaultDevice("sink") == sink && sound::defaultDevice("source") == source;
        },
        5000);
}

std::string defaults() {
    return "default sink " + sound::defaultDevice("sink") + ", default source " +
           sound::defaultDevice("source") + "\n" + sound::serverState();
}

class AudioRouteBesideTheDesktop : public testing::TestWithParam<Server> {
  protected:
    static void SetUpTestSuite() { sound::useServer(kServerDir); }
};

TEST_P(AudioRouteBesideTheDesktop, DevicesOfTheDesktopBecomeTheDefaultsNotOurs) {
    ASSERT_TRUE(defaultsBecome("auto_null", "auto_null.monitor")) << defaults();
    auto route = audio::openAudioRoute(GetParam());
    ASSERT_TRUE(route->create(false)) << route->lastError();
    ASSERT_TRUE(QTest::qWaitFor([] { return sound::hasDevice("sources", "tovrik_mic"); }, 5000));
    {
        // A device that appears while the route is up outranks it at once; our sink and
        // microphone stay what a program chooses on purpose.
        const DesktopDevices desktop;
        ASSERT_TRUE(desktop.loaded());
        EXPECT_TRUE(defaultsBecome("speakers", "microphone")) << defaults();
        // Building the route again beside them leaves the defaults where they are.
        route->remove();
        ASSERT_TRUE(route->create(true)) << route->lastError();
        ASSERT_TRUE(
            QTest::qWaitFor([] { return sound::hasDevice("sources", "tovrik_mic"); }, 5000));
        EXPECT_TRUE(defaultsBecome("speakers", "microphone")) << defaults();
    }
    // Without the route and the devices, the machine is as it was.
    route->remove();
    EXPECT_TRUE(defaultsBecome("auto_null", "auto_null.monitor")) << defaults();
}

INSTANTIATE_TEST_SUITE_P(Protocols, AudioRouteBesideTheDesktop,
                         testing::Values(Server::PipeWire, Server::PulseAudio),
                         [](const testing::TestParamInfo<Server>& info) {
                             return std::string(info.param == Server::PipeWire ? "pipewire"
                                                                               : "pulseaudio");
                         });

} // namespace
