#pragma once
// The program's command line: options first taken out of the words, the rest are songs.
// Read before anything else starts, so --help and --version work without a display.

#include <string>
#include <vector>

struct CommandLine {
    enum class Action {
        Run,     // start the program with `songs`
        Help,    // print helpText() and exit
        Version, // print versionText() and exit
        Refused, // print `error` to stderr and exit with kUsageError
    };
    Action action = Action::Run;
    bool verbose = false;           // --verbose: the media library's messages on stderr
    bool virtualMicrophone = false; // --virtual-microphone: the option turned on
    std::vector<std::string> songs; // every other word, in order
    std::string error;              // why the words were refused
    bool operator==(const CommandLine&) const = default;
};

// The exit status for words that are no valid command line.
inline constexpr int kUsageError = 2;

// Reads the words after the program's name. A word starting with "--" is an option
// wherever it stands, until a word "--": every word after that is a song, so a file
// named "--x.mp3" can still be given. An unknown option refuses the whole line; --help
// wins over --version, both over running.
CommandLine parseCommandLine(const std::vector<std::string>& words);

// The texts printed for --help and --version (UTF-8, ending in a new line).
std::string helpText();
std::string versionText();

// The words that hand this command line to the program already running, which runs in
// a folder of its own: the options, then "--" and every song made absolute from the
// current folder (its bytes otherwise as given).
std::vector<std::string> handOverWords(const CommandLine& line);
