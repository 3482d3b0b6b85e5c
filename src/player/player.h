#pragma once
// The player side of the main window: binds every player event to its handler.

// Called once at start-up, before the main window is shown.
void registerPlayerHandlers();

// The half-second tick of 时钟1 while a song is followed: title marquee, seek bar and
// played time, and the song end.
void playerTick();
