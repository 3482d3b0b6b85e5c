#pragma once
// Starting songs and the transport controls of the main window.

#include "player/player_logic.h"

// Starts playlist entry `index` (1-based); an index outside the playlist does nothing.
void playSong(int index);
// The end of the current song: stops following it and starts the next one by the
// checked play mode.
void songEnded();

// The half-second tick of the player timer while a song is followed: title marquee, seek bar and
// played time, and the song end.
void playerTick();

// The transport handlers.
void previousClicked();
void nextClicked();
void playlistActivated(); // double-click, or Enter, on 列表框1
void seekBarMoved();

// Moves the seek bar without its change handler taking it for the user's seek.
void moveSeekBar(int seconds);
