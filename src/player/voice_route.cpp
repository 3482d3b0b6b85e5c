#include "player/voice_route.h"

namespace player {

VoiceRoute::VoiceRoute(audio::AudioRoute& route, mci::Mci& mci, Say say)
    : route_(route), mci_(mci), say_(std::move(say)) {}

bool VoiceRoute::playIntoRoute() {
    if (mci_.setAudioDevice(route_.playbackDevice()) != 0) {
        route_.remove();
        intoRoute_ = false;
        say_(audio::kRefusedText);
        return false;
    }
    intoRoute_ = true;
    return true;
}

bool VoiceRoute::turnOn(bool alsoToSpeakers) {
    if (intoRoute_) {
        setAlsoToSpeakers(alsoToSpeakers);
        return true;
    }
    if (!route_.create(alsoToSpeakers)) {
        say_(route_.lastError());
        return false;
    }
    return playIntoRoute();
}

void VoiceRoute::turnOff() {
    if (intoRoute_)
        mci_.setAudioDevice("");
    intoRoute_ = false;
    route_.remove();
}

void VoiceRoute::setAlsoToSpeakers(bool on) {
    if (!route_.setAlsoToSpeakers(on))
        say_(route_.lastError());
}

void VoiceRoute::serverChanged(audio::ServerChange change) {
    if (change == audio::ServerChange::Lost) {
        if (!intoRoute_)
            return;
        intoRoute_ = false;
        mci_.setAudioDevice("");
        say_(kServerLostText);
    } else if (route_.active() && !intoRoute_) {
        playIntoRoute();
    }
}

} // namespace player
