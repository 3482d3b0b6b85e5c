#include "settings/settings_file.h"

#include "platform/paths/paths.h"
#include "platform/paths/program_folders.h"
#include "text/files.h"

namespace settings {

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
    return ConfigDirectory() + "/" + "Tovrik自动喊话挂机.ini";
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

LyricSettings readSettings(const Text& currentFolder) {
    return parseSettings(ToText(ReadWholeFile(settingsFilePath())), currentFolder);
}

int saveSettings(const LyricSettings& settings) {
    if (int error = paths::ensureDirectory(fsPath(ConfigDirectory())))
        return error;
    return ReplaceFile(settingsFilePath(), {ToBytes(formatSettings(settings))});
}

} // namespace settings
