#include "shell/globals.h"

int g_currentSong = 0;
Array<Text> g_songPaths;
int g_progressUpdating = 0;
Array<Text> g_lyricLinks;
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
    g_currentSong = 0;
    g_songPaths.clear();
    g_progressUpdating = 0;
    g_lyricLinks.clear();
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
