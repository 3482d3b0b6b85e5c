#pragma once
// The player's core: the engine and the song it plays, that song's length, the play mode,
// the volume, the playlist's changes, and following the song while it plays. Every change
// is announced to the listeners (player/player.h); the main window's panel is one of them
// and sends the user's actions here. No widgets. Player-internal: other subsystems use
// player/player.h.

#include "player/player.h"
#include "text/text.h"

namespace player {

// Starts entry `index` (1-based). An index outside the playlist does nothing; an entry
// whose file is gone is announced as missing and nothing else changes.
void playSong(int index);
// The end of the current song: stops following it, announces the end and starts the next
// one by the play mode. The engine tells it; a song the engine refused ends at the first
// tick of following it, so a list of broken files does not stand still.
void songEnded();

// Following the song: while it is followed, its position is announced every half second.
// A song start and a jump start it, the song's end stops it; play and stop leave it alone.
bool followingSong();
void followSong(bool on);
// One tick of following (the half-second timer calls it): the position announced, or the
// end of a song the engine refused.
void followTick();

// The playlist's changes, each announced (listChanged) and the list file saved by the
// caller. Appends `paths`, each with the link at the same place of `links` (kNoLyricLink
// when none).
void appendEntries(const Array<Text>& paths, const Array<Text>& links);
// Removes entry `index` (1-based); the current song stops when it is the one removed.
void removeEntry(int index);
// Every entry replaced (a list file read), or none (deleting all): the current index stays.
void replaceEntries(Array<Text> paths, Array<Text> links, Array<Text> titles);

// Asked each time the engine is to start playing (a song, 播放, a jump), just before it
// does: the engine starts the returned number of milliseconds later, while the windows
// go on working. A command that comes meanwhile replaces the start that waited.
class StartGate {
  public:
    virtual ~StartGate() = default;
    virtual int beforeEngineStarts() = 0;
};
// The gate asked, or none (nullptr): the engine then starts at once. It must stay alive
// until it is replaced.
void setStartGate(StartGate* gate);

} // namespace player
