#pragma once
// Links from the route's sink to the default output of a PipeWire server, kept right
// while they are wanted, as the outputs and the default change; and the levels of the
// route's two ends, set on its nodes whenever they appear.

#include "platform/audio/audio_route.h"

#include <memory>

struct pw_core;
struct pw_loop;

namespace audio {

// Every call comes with the loop of the core's connection locked.
class SpeakerLinks {
  public:
    SpeakerLinks();
    ~SpeakerLinks();
    SpeakerLinks(const SpeakerLinks&) = delete;
    SpeakerLinks& operator=(const SpeakerLinks&) = delete;

    // Starts following the graph of `core`'s server; `loop` is the one its events come on.
    void attach(pw_core* core, pw_loop* loop);
    // Removes the links and forgets the graph; before the core goes.
    void detach();
    // Makes the links (true) or removes them (false).
    void setWanted(bool on);
    // The speakers' level (on what the links carry) and the channel's (on the microphone).
    void setLevels(const Levels& levels);

  private:
    class Follower;
    std::unique_ptr<Follower> follower_;
};

} // namespace audio
