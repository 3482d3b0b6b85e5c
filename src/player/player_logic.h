#pragma once
// The player's decisions that need no window: time texts, the title marquee, the next
// song after a song end, what a drop accepts and what a deletion does to the current
// song.

#include "player/player.h"
#include "text/text.h"

#include <functional>

namespace player {

// Minutes and seconds, each of at least two digits: 65 -> "01:05", 6000 -> "100:00".
Text timeText(int seconds);

// The title moved one character to the left, its first character going to the end:
// one byte when the first byte is at most 0x80, else the two bytes of a GBK character
// or the four of a GB18030 one. A title too short to rotate comes back as it is.
Text rotateTitle(const Text& title);

// What follows the end of a song: the current song from then on, and the song to
// start (0 = none).
struct SongEnd {
    int currentSong;
    int next;
};
// `pickRandom(1, count)` chooses under PlayMode::Random.
SongEnd songAfterEnd(PlayMode mode, int currentSong, int count,
                     const std::function<int(int, int)>& pickRandom);

// A file is taken as a song only when its last three characters are "mp3" or "MP3".
bool isDroppedSong(const Text& text);
// The paths of one drop's text: one file comes as its path, several as every path
// followed by CR LF.
Array<Text> droppedPaths(const Text& text);

// Deleting playlist entry `deleted` (1-based) while `currentSong` is current.
struct SongDeletion {
    int currentSong;
    bool stopPlayback; // the current song itself was deleted
};
SongDeletion afterDeletingSong(int deleted, int currentSong);

} // namespace player
