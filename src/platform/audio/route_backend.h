#pragma once
// The contract between the route (audio_route.cpp) and the code for one sound server.
// A backend is used from one thread at a time; the route serialises its calls.

#include "platform/audio/audio_route.h"

#include <functional>
#include <memory>
#include <string>

namespace audio {

// The names the route gives its nodes. Descriptions are UTF-8, as sound servers expect,
// whatever the program's own text encoding is.
inline constexpr const char* kSinkName = "tovrik_music";
inline constexpr const char* kSourceName = "tovrik_mic";
inline constexpr const char8_t* kSinkDescription = u8"Tovrik音乐";
inline constexpr const char8_t* kSourceDescription = u8"Tovrik麦克风";

// A level in percent as the linear gain the servers take; never below silence.
inline float gainOf(int percent) {
    return percent > 0 ? static_cast<float>(percent) / 100.0f : 0.0f;
}

// The rank the session manager gives our nodes when it picks the default output and input,
// and a stream without a target: below every node it ranks itself (WirePlumber gives
// devices several hundred and more, its dummy output 500, a node without a rank -1), so
// any output or input of the desktop is chosen before ours, whenever it appears.
inline constexpr const char* kSessionPriority = "-1000";

inline const char* utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

class RouteBackend {
  public:
    virtual ~RouteBackend() = default;

    virtual Server server() const = 0;
    // Connects to the server; true once it answered. `onLost` is called on the library's
    // thread when an established connection breaks; it must only hand the news on.
    [[nodiscard]] virtual bool connect(std::function<void()> onLost) = 0;
    // Closes the connection; whatever was built goes with it where the server allows.
    virtual void disconnect() = 0;

    // Removes what a killed earlier run left behind, then builds sink and source, with the
    // levels last set. False if anything failed; what was built is taken down again.
    [[nodiscard]] virtual bool build() = 0;
    virtual void tearDown() = 0;
    // Adds or removes the path from a built route's sink to the default output (a loopback,
    // or on PipeWire links from the sink's monitor ports), which follows the default as it
    // changes; it carries the speakers' level.
    [[nodiscard]] virtual bool setLoopback(bool on) = 0;
    // Sets the levels: the speakers' on the path to the default output, the music's and
    // the own microphone's in what the microphone carries; now where they are built, and
    // on those built later.
    [[nodiscard]] virtual bool setLevels(const Levels& levels) = 0;
    // Whether setLevels() mixes the own microphone in; where not, it leaves it out.
    virtual bool mixesOwnMicrophone() const = 0;

    // libmpv's output name for this server ("pipewire" or "pulse").
    virtual const char* outputName() const = 0;
};

} // namespace audio

namespace audio {

// The backends, each nullptr when its client library is missing on this machine.
std::unique_ptr<RouteBackend> makePipeWireBackend();
std::unique_ptr<RouteBackend> makePulseBackend();

} // namespace audio
