#pragma once
// The process-wide state that the handlers share. Created at start-up, released by the
// clean-up routine at the end. Globals whose type belongs to a subsystem live there:
// the skin engine (appearance/skin_engine.h), the media player and the playlist
// (player/) and the lyric timeline (lyrics/timeline.h).

#include "shell/controls.h"
#include "text/text.h"

#include <QPointer>

// Names one label of the lyrics window; empty once that window has closed.
using LabelRef = QPointer<TransparentLabel>;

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
