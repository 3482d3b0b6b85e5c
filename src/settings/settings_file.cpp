#include "settings/settings_file.h"

#include "shell/globals.h"
#include "text/files.h"

namespace {

const Text kSeparator = "*+*";

// A colour piece as a number; anything that is no RGB colour (a hand-edited
// 99999999999999999999 or 1e308, a negative number) gives `fallback`.
int colourFrom(const Text& piece, int fallback) {
    const double value = ToNumber(piece);
    if (!(value >= 0 && value <= 0xFFFFFF))
        return fallback;
    return ToInteger(value);
}

} // namespace

Text settingsFilePath() {
    return ProgramDirectory() + "/" + "Tovrik自动喊话挂机.ini";
}

LyricSettings parseSettings(const Text& text, const Text& currentFolder) {
    LyricSettings settings;
    settings.folder = currentFolder;
    Array<Text> pieces = SplitText(text, kSeparator);
    if (pieces.count() != 3)
        return settings;
    settings.folder = pieces[1];
    settings.lyricColour = colourFrom(pieces[2], settings.lyricColour);
    settings.highlightColour = colourFrom(pieces[3], settings.highlightColour);
    return settings;
}

Text formatSettings(const LyricSettings& settings) {
    return settings.folder + kSeparator + ToText(settings.lyricColour) + kSeparator +
           ToText(settings.highlightColour);
}

void readSettings() {
    // A missing or unreadable file reads as empty text, which gives the defaults.
    LyricSettings settings =
        parseSettings(ToText(ReadWholeFile(settingsFilePath())), g_lyricFolder);
    g_lyricFolder = settings.folder;
    g_lyricColour = settings.lyricColour;
    g_highlightColour = settings.highlightColour;
}

void saveSettings() {
    // A failed write is not reported: the new values still hold for this run.
    WriteWholeFile(settingsFilePath(),
                   ToBytes(formatSettings({g_lyricFolder, g_lyricColour, g_highlightColour})));
}
