#pragma once
// The links of the route to the default devices of a PipeWire server, kept right while
// they are wanted as the devices and the defaults change: the sink's music to the default
// output, the default input (the user's own microphone) to the sink's voice channels; and
// the levels of the route's nodes, set whenever they appear.

#include "platform/audio/audio_route.h"

#include <memory>

struct pw_core;
struct pw_loop;

namespace audio {

// The sink's channels that carry the own microphone to the mixer: the top front ones,
// which no upmix of a player's stereo fills (the rear and side ones may be), and which a
// stream's converter passes on (auxiliary channels it drops). Nothing else feeds them.
inline constexpr const char* kVoiceChannels[] = {"TFL", "TFR"};

// Every call comes with the loop of the core's connection locked.
class RouteLinks {
  public:
    RouteLinks();
    ~RouteLinks();
    RouteLinks(const RouteLinks&) = delete;
    RouteLinks& operator=(const RouteLinks&) = delete;

    // Starts following the graph of `core`'s server; `loop` is the one its events come on.
    void attach(pw_core* core, pw_loop* loop);
    // Removes the links and forgets the graph; before the core goes.
    void detach();
    // Makes the links to the speakers (true) or removes them (false).
    void setWanted(bool on);
    // The speakers' level (on what their links carry), the channel's and the own
    // microphone's (on the sink's channels); the own microphone is linked while its level
    // is above nothing.
    void setLevels(const Levels& levels);

  private:
    class Follower;
    std::unique_ptr<Follower> follower_;
};

} // namespace audio
