#pragma once
// Push-to-talk for voice chats that only carry a player's voice while a key is held: the
// key goes down a short lead before the music starts playing into the virtual microphone,
// so its first note is not cut, and comes up a short tail after the music stops (its end,
// 暂停, the unattended script's stop). Songs that follow each other keep it down: a start
// within the tail takes back the release and needs no new lead. Nothing is held while the
// music does not go into the microphone.
//
// The program only ever lets go a key it put down itself, through its own holder; a key
// the user holds is the user's (XTest's device is not the user's keyboard).
//
// Pure logic: the key is a KeyHolder, the tail a ReleaseTimer; it listens to the player
// and is the core's start gate. User-interface thread only.

#include "platform/input/key_holder.h"
#include "player/core.h"
#include "player/player.h"

#include <functional>

namespace player {

// Calls PushToTalk::releaseDue() once `ms` after start(), unless stopped or started
// again first.
class ReleaseTimer {
  public:
    virtual ~ReleaseTimer() = default;
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
};

class PushToTalk final : public PlayerListener, public StartGate {
  public:
    struct Timing {
        int leadMs = 150; // the key down this long before the music starts
        int tailMs = 300; // and up this long after it stops
    };
    // `key`, `timer` must outlive this object; `intoMicrophone` says whether the music
    // plays into the virtual microphone now.
    PushToTalk(KeyHolder& key, ReleaseTimer& timer, std::function<bool()> intoMicrophone,
               Timing timing);
    // Lets the key go at once.
    ~PushToTalk() override;
    PushToTalk(const PushToTalk&) = delete;
    PushToTalk& operator=(const PushToTalk&) = delete;

    int beforeEngineStarts() override;
    void stateChanged(PlayState state) override;
    void songEnded() override;
    // While a song plays: the microphone switched on or off meanwhile takes or lets go
    // the key (no lead: the music already plays).
    void positionChanged(int ms) override;

    // The timer's call: the tail is over.
    void releaseDue();
    bool holding() const { return held_; }

  private:
    void press();
    void releaseNow();
    // The music stopped: the key comes up after the tail.
    void stopped();

    KeyHolder& key_;
    ReleaseTimer& timer_;
    std::function<bool()> intoMicrophone_;
    Timing timing_;
    bool held_ = false;
    bool playing_ = false;
};

} // namespace player
