#include "player/push_to_talk.h"

#include <algorithm>
#include <utility>

namespace player {

PushToTalk::PushToTalk(KeyHolder& key, ReleaseTimer& timer, std::function<bool()> intoMicrophone,
                       Timing timing)
    : key_(key), timer_(timer), intoMicrophone_(std::move(intoMicrophone)), timing_(timing) {
    timing_.leadMs = std::max(timing_.leadMs, 0);
    timing_.tailMs = std::max(timing_.tailMs, 0);
}

PushToTalk::~PushToTalk() {
    releaseNow();
}

void PushToTalk::press() {
    held_ = key_.press();
}

void PushToTalk::releaseNow() {
    timer_.stop();
    if (held_)
        key_.release();
    held_ = false;
}

void PushToTalk::stopped() {
    playing_ = false;
    if (held_)
        timer_.start(timing_.tailMs);
}

int PushToTalk::beforeEngineStarts() {
    if (!intoMicrophone_()) {
        releaseNow();
        return 0;
    }
    timer_.stop();
    int lead = 0;
    if (!held_) {
        press();
        lead = held_ ? timing_.leadMs : 0;
    }
    // A start the engine refuses announces nothing: unless the music is heard playing
    // by then, the key comes up as after a stop.
    if (held_ && !playing_)
        timer_.start(lead + timing_.tailMs);
    return lead;
}

void PushToTalk::stateChanged(PlayState state) {
    if (state == PlayState::Stopped) {
        stopped();
        return;
    }
    playing_ = true;
    timer_.stop();
}

void PushToTalk::songEnded() {
    stopped();
}

void PushToTalk::positionChanged(int /*ms*/) {
    if (!playing_)
        return;
    const bool into = intoMicrophone_();
    if (into && !held_)
        press();
    else if (!into && held_)
        releaseNow();
}

void PushToTalk::releaseDue() {
    if (!playing_)
        releaseNow();
}

} // namespace player
