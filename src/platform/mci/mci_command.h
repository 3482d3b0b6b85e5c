#pragma once
// The command strings the media control layer understands, parsed into one value so
// that a device implementation never looks at the text itself.

#include <string>

namespace mci {

struct Command {
    enum class Verb {
        Close,          // close A
        Play,           // play A
        PlayFrom,       // play A from N
        Stop,           // stop A
        SeekToStart,    // seek A to start
        StatusPosition, // status A position
        StatusLength,   // status A length
        SetTimeFormat,  // set A time format milliseconds
        SetVolume,      // setaudio A left|right volume to N
    };
    enum class Channel { Left, Right };

    Verb verb = Verb::Close;
    std::string alias;
    int value = 0; // milliseconds for PlayFrom, 0..1000 for SetVolume
    Channel channel = Channel::Left;
};

// Keywords match regardless of case; words are separated by blanks. Answers 0 and
// fills `command`, or the error code for a text this layer does not understand.
[[nodiscard]] int parseCommand(const std::string& text, Command& command);

} // namespace mci
