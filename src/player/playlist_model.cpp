#include "player/playlist_model.h"

#include "player/player.h"

#include <utility>

namespace player {

namespace {

Playlist& songs() {
    static Playlist entries;
    return entries;
}

std::function<void()>& pendingSettle() {
    static std::function<void()> settle;
    return settle;
}

} // namespace

Playlist& playlist() {
    // Taken out first: the settling itself uses the playlist.
    if (std::function<void()> settle = std::exchange(pendingSettle(), {}))
        settle();
    return songs();
}

void settleBeforeUse(std::function<void()> settle) {
    pendingSettle() = std::move(settle);
}

// Loading entries never moves the current one: asking for it waits for no load.
int currentIndex() {
    return songs().current();
}

std::optional<SongRef> currentSong() {
    const int index = songs().current();
    if (index < 1 || index > playlist().count())
        return std::nullopt;
    // The mark is no file name: a file named " " in the current folder must not be
    // taken for the song's lyrics.
    const Text& link = playlist().lyricLink(index);
    return SongRef{index, playlist().path(index), link == kNoLyricLink ? Text() : link};
}

} // namespace player
