#include "player/voice_route.h"

namespace player {

VoiceRoute::VoiceRoute(audio::AudioRoute& route, mci::Mci& mci, Say say)
    : route_(route), mci_(mci), say_(std::move(say)) {
    // The route is down yet: it keeps them for when it is built.
    static_cast<void>(route_.setLevels(levels_));
}

bool VoiceRoute::playIntoRoute() {
    if (mci_.setAudioDevice(route_.playbackDevice()) != 0) {
        route_.remove();
        intoRoute_ = false;
        say_(audio::kRefusedText);
        return false;
    }
    intoRoute_ = true;
    // A layer that cannot even out plays the songs as they are: nothing to tell.
    static_cast<void>(mci_.setLoudnessNormalised(normalised_));
    static_cast<void>(mci_.setFullVolume(true));
    return true;
}

void VoiceRoute::playToDefault() {
    static_cast<void>(mci_.setAudioDevice(""));
    static_cast<void>(mci_.setLoudnessNormalised(false));
    static_cast<void>(mci_.setFullVolume(false));
    intoRoute_ = false;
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
        playToDefault();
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
        playToDefault();
        say_(kServerLostText);
    } else if (route_.active() && !intoRoute_) {
        playIntoRoute();
    }
}

void VoiceRoute::setNormalised(bool on) {
    normalised_ = on;
    if (intoRoute_)
        static_cast<void>(mci_.setLoudnessNormalised(on));
}

void VoiceRoute::setPlayerVolume(int percent) {
    levels_.speakersPercent = percent;
    applyLevels();
}

void VoiceRoute::setChannelVolume(int percent) {
    levels_.channelPercent = percent;
    applyLevels();
}

void VoiceRoute::setOwnMicrophoneVolume(int percent) {
    levels_.ownMicrophonePercent = percent;
    applyLevels();
}

void VoiceRoute::applyLevels() {
    if (!route_.setLevels(levels_))
        say_(route_.lastError());
}

} // namespace player
