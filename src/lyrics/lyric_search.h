#pragma once
// Finding the current song's lyric file (linked file, then beside the song, then in the
// lyrics folder; ".LRC" or ".Lrc" where no ".lrc" is) and linking one by hand. A file
// that yields nothing to show leaves the not-found state, as no file does.
//
// A search started for a song switch runs on a thread of its own. It works on a snapshot
// of the current playlist entry taken on the user-interface thread, reads and parses aside, and
// hands its result back to the user-interface thread, which publishes the timeline and
// writes the window. Every search has a generation number; only the newest one's result
// is applied, so a slow search for an earlier song never overwrites a later song's lyrics.

#include "lyrics/timeline.h"
#include "player/player.h"
#include "text/text.h"

#include <optional>

namespace lyrics {

// What a search reads, copied when it starts.
struct LyricSearchRequest {
    bool validSong = false; // the current song has a playlist entry
    Text songPath;
    Text link;   // linked lyric file, empty when none
    Text folder; // lyrics folder, with its trailing "/"
};

struct LyricSearchResult {
    bool found = false;                    // a lyric file exists at the chosen path
    std::optional<LyricTimeline> timeline; // set when the file was read
};

// The snapshot of `song` (none: no song) with the lyrics folder; user-interface thread.
LyricSearchRequest
lyricSearchSnapshot(const std::optional<player::SongRef>& song = player::currentSong());
// The path of the first candidate that exists, or "" when none does. Any thread.
Text findLyricFile(const LyricSearchRequest& request);
// Finds, reads and parses. Any thread; touches no global.
LyricSearchResult runLyricSearch(const LyricSearchRequest& request);

// The whole search on the calling (user-interface) thread.
void searchLyrics();
// Starts a search for `song` on a new thread; called on the user-interface thread.
void startLyricSearch(const std::optional<player::SongRef>& song = player::currentSong());
// Number of search threads that have not yet finished their work.
int lyricSearchesRunning();

// Asks for a lyric file, links it to the current song, saves the list and shows it.
void linkLyricFile();

} // namespace lyrics
