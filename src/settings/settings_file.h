#pragma once
// The settings file "Tovrik自动喊话挂机.ini" in ConfigDirectory(): one GBK line holding
// the lyrics folder and the two lyric colours, joined by "*+*". It holds nothing else;
// the playlist has its own file.

#include "text/text.h"

namespace settings {

struct LyricSettings {
    Text folder;
    int lyricColour = 0;            // ordinary lines: black
    int highlightColour = 0xFFFFFF; // current line: white
    bool operator==(const LyricSettings&) const = default;
};

Text settingsFilePath();
// The file's text as settings. Anything but exactly three pieces gives the default
// colours and keeps `currentFolder`; a colour number outside 0..0xFFFFFF gives that
// colour's default.
LyricSettings parseSettings(const Text& text, const Text& currentFolder);
Text formatSettings(const LyricSettings& settings);

// The file's settings; `currentFolder` stands where the file gives none (see
// parseSettings). A missing or unreadable file reads as empty text.
LyricSettings readSettings(const Text& currentFolder);
// Writes them, making the file's folder first, and replacing the file atomically (see
// ReplaceFile). Returns 0, or the system's error number: the old file is then whole.
[[nodiscard]] int saveSettings(const LyricSettings& settings);

} // namespace settings
