#pragma once
// The process-wide state that the handlers share. Created at start-up, released by the
// clean-up routine at the end. Globals whose type belongs to a subsystem live there:
// the skin engine (appearance/skin_engine.h), the media player (player/player.h) and
// the lyric timeline (lyrics/timeline.h).

#include "shell/controls.h"
#include "text/text.h"

#include <QPointer>

// Names one label of the lyrics window; empty once that window has closed.
using LabelRef = QPointer<TransparentLabel>;

extern int g_currentSong;             // 1-based index of the loaded or playing song; 0 = none
extern Array<Text> g_songPaths;       // full path of each playlist entry
extern int g_progressUpdating;        // 1 while the program itself moves the seek bar
extern Array<Text> g_lyricLinks;      // parallel to g_songPaths: linked lyric file, or " "
extern Text g_lyricFolder;            // lyrics folder, stored with a trailing "/"
extern Array<LabelRef> g_labelsAbove; // labels above the current line, nearest first
extern Array<LabelRef> g_labelsBelow; // labels below the current line, nearest first
extern LabelRef g_currentLineLabel;   // the label of the current lyric line
extern int g_shownLine;               // index of the lyric line last drawn
extern int g_lyricColour;             // RGB of ordinary lyric lines
extern int g_highlightColour;         // RGB of the current lyric line
extern int g_lyricsDocked;            // 1 while the lyrics window follows the main window
extern int g_dockOffsetX;             // lyrics left - main left, fixed when docking
extern int g_dockOffsetY;             // lyrics top - main top, fixed when docking

// Puts every global above back to its initial value (start-up, clean-up and tests).
void resetShellGlobals();
