#pragma once
// The shell's own window handlers: opening and closing the lyrics window, carrying a
// docked lyrics window along with the main window, and opening the lyric settings window.

// Opens the lyrics window owned by the main window, beside its right edge with a
// 5-pixel gap, top edges aligned.
void openLyricsWindowBeside();
void registerShellHandlers();
