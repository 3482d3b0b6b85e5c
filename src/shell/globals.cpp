#include "shell/globals.h"

Text g_lyricFolder;
Array<LabelRef> g_labelsAbove;
Array<LabelRef> g_labelsBelow;
LabelRef g_currentLineLabel;
int g_shownLine = 0;
int g_lyricColour = 0;
int g_highlightColour = 0;
int g_lyricsDocked = 0;
int g_dockOffsetX = 0;
int g_dockOffsetY = 0;

void resetShellGlobals() {
    g_lyricFolder.clear();
    g_labelsAbove.clear();
    g_labelsBelow.clear();
    g_currentLineLabel = nullptr;
    g_shownLine = 0;
    g_lyricColour = 0;
    g_highlightColour = 0;
    g_lyricsDocked = 0;
    g_dockOffsetX = 0;
    g_dockOffsetY = 0;
}
