#pragma once
// Where the media layer's messages go: the media library's own, and the sound
// libraries' under it. Nothing of them reaches the terminal unless asked for.

#include <string_view>

namespace mci {

enum class LogLevel {
    Quiet,   // warnings and errors are taken in and dropped
    Verbose, // everything down to libmpv's "v" level is written to stderr
};

// Chooses how much is reported. Takes effect for media instances made afterwards, so it
// is set at start-up, before the first song opens.
void setLogLevel(LogLevel level);
LogLevel logLevel();

// One message, `source` naming who said it (e.g. "ao/pulse", "alsa"); written to stderr
// as one line when verbose, dropped otherwise. Safe to call from any thread.
void logMessage(std::string_view source, std::string_view level, std::string_view text);

// Routes alsa-lib's own error printing (its "cannot find card" lines when outputs are
// probed on a machine without a sound card) through logMessage. A no-op when alsa-lib is
// not loaded into the process; called once the media library is, as it brings alsa-lib.
void captureSoundLibraryMessages();

} // namespace mci
