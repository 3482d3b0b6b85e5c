#pragma once
// The lyrics subsystem's entry points for start-up and the player.

#include "lyrics/timeline.h"
#include "player/player.h"

// Binds the handlers of the lyrics window, the lyric settings window, and the about and
// group-page buttons.
void registerLyricsHandlers();

// Starts the lyric search for the current song on a thread of its own (every song
// switch); call on the user-interface thread.
void startLyricSearch();

// The lyrics window's ear on the player: a song start sets off the lyric search, a song
// end stops the lyric timer. Start-up subscribes it.
player::PlayerListener& lyricsPlayerListener();

// Snaps the moved lyrics window to the main window and records the docking offsets
// (the lyrics window's position-changed handler).
void dockLyricsWindow();
