#pragma once
// The options file "Tovrik选项.ini", in the folder of the settings file: the program's
// switches that are not lyric settings, in the INI form QSettings reads and writes
// (ASCII section and key names):
//
//   [VirtualMicrophone]
//   Enabled=false
//   AlsoToSpeakers=true
//
//   [Automation]
//   StopKey=F8
//
//   [VoiceChat]
//   PushToTalkKey=
//   PushToTalkLeadMs=150
//   ...
//
//   [DesktopLyrics]
//   Key=F7
//   ...
//
// A missing file, entry or unreadable value gives that option's default; the file holds
// these options only, and is written whole.
//
// The program reads the file once, at start-up (loadOptions), and hands each part to the
// subsystem whose behaviour it sets; settings keeps the whole value, so a part that
// changes is written with the others as they stand, without reading the file again.

#include "platform/input/hotkey.h"
#include "text/text.h"

#include <optional>
#include <string>

namespace settings {

// The file's name, in the local code page like every text of the program.
inline const Text kOptionsFileName = "Tovrik选项.ini";

// [VirtualMicrophone]: the voice menu's choices.
struct VoiceOptions {
    bool virtualMicrophone = false; // music into the virtual microphone
    bool alsoToSpeakers = true;     // and from the speakers at the same time
    bool operator==(const VoiceOptions&) const = default;
};

// [Automation]: the unattended script's.
struct AutomationOptions {
    std::string stopKey{kDefaultHotkey}; // its start/stop key, ASCII
    bool operator==(const AutomationOptions&) const = default;
};

// [VoiceChat]: the music in a voice chat beside the microphone itself.
struct VoiceChatOptions {
    // The key held down while a song plays into the microphone; none (an empty value):
    // no key is held.
    std::optional<std::string> pushToTalkKey{};
    int pushToTalkLeadMs = 150;    // pressed this long before the music starts
    int pushToTalkTailMs = 300;    // released this long after it stops
    bool normaliseLoudness = true; // one loudness for every song in the channel
    int voiceVolume = 100;         // the music's level in the channel, percent
    bool ownMicrophone = false;    // the user's own microphone mixed into the channel
    int ownMicrophoneVolume = 100; // its level there, percent
    bool operator==(const VoiceChatOptions&) const = default;
};

// [DesktopLyrics]: the lyrics bar that floats over every window.
struct DesktopLyricsOptions {
    std::string key = "F7"; // shows and hides it, ASCII
    bool shown = false;
    bool locked = false;    // takes no mouse input
    std::optional<int> x{}; // none: not placed yet
    std::optional<int> y{};
    int width = 800;
    int height = 120;
    int fontSize = 28;
    std::string textColour = "#FFFFFF"; // a line not yet sung, "#RRGGBB"
    std::string fillColour = "#FFC400"; // what has been sung
    bool operator==(const DesktopLyricsOptions&) const = default;
};

struct Options {
    VoiceOptions voice{};
    AutomationOptions automation{};
    VoiceChatOptions chat{};
    DesktopLyricsOptions desktopLyrics{};
    bool operator==(const Options&) const = default;
};

// The options a file's bytes hold, read as QSettings reads an INI file: "[Section]"
// lines, "Key=Value" lines with blanks around either trimmed, ";" and "#" comment lines,
// a value in double quotes with \" and \\ escapes, an unquoted value up to a ";".
// Booleans are true/false or 1/0 in any case, numbers decimal; an empty key gives the
// default key, except where none is an option's value (std::optional): empty is none.
Options parseOptions(const Bytes& content);
// The file's bytes for `options`, as QSettings writes them.
Bytes formatOptions(const Options& options);

// The options in the file at `path`; the defaults when it is missing, unreadable or no
// regular file (a FIFO or a device is never opened).
Options readOptions(const Text& path);
// Replaces the file atomically (a temporary file in the same folder, renamed over it).
// Returns 0, or the system's error number; the old file is then untouched.
[[nodiscard]] int writeOptions(const Text& path, const Options& options);

// The program's options file: kOptionsFileName in ConfigDirectory().
Text optionsFilePath();
// Start-up: reads the program's options file and keeps what it holds.
Options loadOptions();
// The one writer of the program's options file: writes `options` to optionsFilePath(),
// making its folder first, and keeps them as the program's options, also when the write
// fails, so that the next save carries them. Returns 0, or the system's error number.
[[nodiscard]] int saveOptions(const Options& options);
// The program's options as start-up read them, with every save since.
const Options& keptOptions();
// saveOptions with the part `part` (&Options::voice, ...) as `value` and every other
// part as start-up read it or as saved since.
template <typename Part> [[nodiscard]] int saveOptions(Part Options::*part, const Part& value) {
    Options options = keptOptions();
    options.*part = value;
    return saveOptions(options);
}
// saveOptions with one option of a part changed and every other as the program holds
// it: subsystems that own options of the same part never write over each other's.
template <typename Part, typename T>
[[nodiscard]] int saveOption(Part Options::*part, T Part::*option, const T& value) {
    Options options = keptOptions();
    options.*part.*option = value;
    return saveOptions(options);
}

} // namespace settings
