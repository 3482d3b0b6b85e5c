#include "player/announce.h"

#include <algorithm>
#include <vector>

namespace player {

namespace {

PlayState announcedState = PlayState::Stopped;

std::vector<PlayerListener*>& listeners() {
    static std::vector<PlayerListener*> subscribed;
    return subscribed;
}

// Tells a copy of the list: a listener may unsubscribe, or start the next song (which
// announces again), while it is being told.
template <class Call> void tellAll(Call call) {
    const std::vector<PlayerListener*> now = listeners();
    for (PlayerListener* listener : now)
        call(*listener);
}

} // namespace

void subscribe(PlayerListener& listener) {
    if (std::find(listeners().begin(), listeners().end(), &listener) == listeners().end())
        listeners().push_back(&listener);
}

void unsubscribe(PlayerListener& listener) {
    std::erase(listeners(), &listener);
}

void announceSongStarted(const SongRef& song) {
    tellAll([&](PlayerListener& listener) { listener.songStarted(song); });
}

PlayState playState() {
    return announcedState;
}

void announceState(PlayState state) {
    announcedState = state;
    tellAll([&](PlayerListener& listener) { listener.stateChanged(state); });
}

void resetPlayState() {
    announcedState = PlayState::Stopped;
}

void announceSongEnded() {
    announcedState = PlayState::Stopped;
    tellAll([](PlayerListener& listener) { listener.songEnded(); });
}

void announceVolumeChanged() {
    tellAll([](PlayerListener& listener) { listener.volumeChanged(); });
}

void announceSongMissing(int index) {
    tellAll([&](PlayerListener& listener) { listener.songMissing(index); });
}

void announcePosition(int ms) {
    tellAll([&](PlayerListener& listener) { listener.positionChanged(ms); });
}

void announceJump(int seconds) {
    tellAll([&](PlayerListener& listener) { listener.jumped(seconds); });
}

void announceListChanged(const ListChange& change) {
    tellAll([&](PlayerListener& listener) { listener.listChanged(change); });
}

void announcePlayModeChanged() {
    tellAll([](PlayerListener& listener) { listener.playModeChanged(); });
}

} // namespace player
