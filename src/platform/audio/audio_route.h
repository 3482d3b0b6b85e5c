#pragma once
// The voice route: a virtual microphone that voice chats can choose, fed by the player.
// A sink `tovrik_music` that the player plays into and a source `tovrik_mic` that carries
// what the sink receives; optionally a loopback of the sink to the default output, so the
// user hears what the channel hears. The system's default source is never changed.
//
// Threads: every call comes from one thread (the caller's user-interface thread). The
// server watcher runs on a thread of the route's own: it must only post to the caller's
// thread, never touch widgets.

#include <functional>
#include <memory>
#include <string>

namespace audio {

// How the route reaches the sound server: PipeWire's own protocol, or the PulseAudio
// protocol (served by PulseAudio, or by PipeWire's PulseAudio service).
enum class Server { None, PipeWire, PulseAudio };

// What the route tells its watcher about the server after it was opened.
enum class ServerChange {
    Lost,     // the server went away: the sink is gone, play to the default output
    Restored, // the server is back; a route that was on has been built again
};

// What the route says to the user (GBK): why it is unavailable, or why create() failed.
inline constexpr const char* kNoServerText = "没有找到PipeWire或PulseAudio";
inline constexpr const char* kServerAwayText = "声音服务器暂时不可用，回来后会自动建立虚拟麦克风";
inline constexpr const char* kRefusedText = "声音服务器没有建立虚拟麦克风";
inline constexpr const char* kOtherInstanceText = "另一个Tovrik正在使用虚拟麦克风";

// How loud the music is at each end of the route, in percent of what plays into the sink
// (100 keeps it): at the speakers and in the channel, each apart from the other; and the
// user's own microphone (the system's default input) in the channel beside the music,
// never at the speakers (0: not mixed in at all, so the microphone is not opened).
struct Levels {
    int speakersPercent = 100;
    int channelPercent = 100;
    int ownMicrophonePercent = 0;
    bool operator==(const Levels&) const = default;
};

class AudioRoute {
  public:
    virtual ~AudioRoute() = default;

    virtual Server server() const = 0;
    // Why the route cannot be made at all (GBK, for the user); empty when a server answered.
    virtual std::string unavailableReason() const = 0;

    // Builds the sink and the source, and the loopback when `alsoToSpeakers`. Modules that
    // a killed earlier run left behind are removed first. False, with lastError(), when no
    // server answers or the server refused; nothing is left half-built then.
    [[nodiscard]] virtual bool create(bool alsoToSpeakers) = 0;
    // Switches the loopback to the default output while the route stays up; remembered
    // for the next create() when the route is down. False if the server refused.
    [[nodiscard]] virtual bool setAlsoToSpeakers(bool on) = 0;
    // Sets the levels; live while the route is up, remembered for the next create() when
    // it is down. False if the server refused.
    [[nodiscard]] virtual bool setLevels(const Levels& levels) = 0;
    // Whether the levels' own microphone reaches the channel on this server.
    virtual bool mixesOwnMicrophone() const = 0;
    // Takes the route down (a game may still hold the source open: it simply loses it).
    virtual void remove() = 0;
    virtual bool active() const = 0;

    // The libmpv `audio-device` value that plays into the sink, as "pipewire/tovrik_music"
    // or "pulse/tovrik_music"; empty without a server.
    virtual std::string playbackDevice() const = 0;
    // The last failure of create(), setAlsoToSpeakers() or setLevels(), GBK, for the user.
    virtual std::string lastError() const = 0;

    // Called on the route's own thread when the server goes away or comes back.
    virtual void setServerWatcher(std::function<void(ServerChange)> watcher) = 0;
};

// Asks the machine's sound server: PipeWire through its own library first (the nodes then
// live in this process and vanish with it, even after a kill), else the PulseAudio
// protocol (PulseAudio, or PipeWire's PulseAudio service). Without either the route is
// unavailable and says why. The libraries are loaded here, not with the program.
std::unique_ptr<AudioRoute> openAudioRoute();
// The same through one protocol only (None: a route without a server).
std::unique_ptr<AudioRoute> openAudioRoute(Server protocol);

} // namespace audio
