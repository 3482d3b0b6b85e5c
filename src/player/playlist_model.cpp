#include "player/playlist_model.h"

#include "player/player.h"

namespace player {

Playlist& playlist() {
    static Playlist songs;
    return songs;
}

int currentIndex() {
    return playlist().current();
}

std::optional<SongRef> currentSong() {
    const int index = playlist().current();
    if (index < 1 || index > playlist().count())
        return std::nullopt;
    // The mark is no file name: a file named " " in the current folder must not be
    // taken for the song's lyrics.
    const Text& link = playlist().lyricLink(index);
    return SongRef{index, playlist().path(index), link == kNoLyricLink ? Text() : link};
}

} // namespace player
