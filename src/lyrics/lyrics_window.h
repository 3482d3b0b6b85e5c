#pragma once
// Where the lyrics window stands: opened beside the main window, snapped and docked to
// it when dragged near, carried along while docked, and shown or hidden by the main
// window's 歌词标签. User-interface thread only.

// Opens the lyrics window owned by the main window, beside its right edge with a
// 5-pixel gap, top edges aligned.
void openLyricsWindowBeside();
// The same, and the window follows the main window from then on (start-up).
void openLyricsWindowDocked();
// Snaps the moved lyrics window to the main window and records the docking offsets
// (the lyrics window's position-changed handler).
void dockLyricsWindow();
// True while the lyrics window follows the main window.
bool lyricsWindowDocked();
// Not docked, no offsets.
void resetDocking();

// Binds the lyrics window's position handler and the two main-window events that move
// or toggle it: the main window's position-changed event is lyrics' alone, the event
// table holding one handler per window, control and event.
void registerLyricsWindowHandlers();
