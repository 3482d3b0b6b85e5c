#include "command_line.h"

#include <climits>
#include <unistd.h>

CommandLine parseCommandLine(const std::vector<std::string>& words) {
    CommandLine line;
    bool help = false;
    bool version = false;
    bool options = true;
    for (const std::string& word : words) {
        if (!options || word.compare(0, 2, "--") != 0) {
            line.songs.push_back(word);
        } else if (word == "--") {
            options = false;
        } else if (word == "--help") {
            help = true;
        } else if (word == "--version") {
            version = true;
        } else if (word == "--verbose") {
            line.verbose = true;
        } else if (word == "--virtual-microphone") {
            line.virtualMicrophone = true;
        } else {
            line.action = CommandLine::Action::Refused;
            line.error = "tovrik: unknown option '" + word +
                         "'\nTry 'tovrik --help' for the options; after '--' every word is "
                         "a song.\n";
            return line;
        }
    }
    if (help)
        line.action = CommandLine::Action::Help;
    else if (version)
        line.action = CommandLine::Action::Version;
    return line;
}

std::string helpText() {
    // UTF-8 literals: the program's other narrow literals are in the local code page.
    return reinterpret_cast<const char*>(
        u8"Usage: tovrik [--verbose] [--virtual-microphone] [SONG...]\n"
        u8"A music player with a playlist, an LRC lyrics window, picture skins and an\n"
        u8"unattended mouse and keyboard script. The songs given are added to the list\n"
        u8"(a folder gives its MP3 files) and the last one plays. While the program runs,\n"
        u8"a second start hands its songs and options to it and ends.\n"
        u8"\n"
        u8"Options:\n"
        u8"  --virtual-microphone  play into the virtual microphone \"Tovrik麦克风\",\n"
        u8"                        which voice chats list as a microphone\n"
        u8"  --verbose             show the media library's messages on standard error\n"
        u8"  --help                show this help and exit\n"
        u8"  --version             show the version and exit\n"
        u8"  --                    end of the options: every later word is a song\n"
        u8"\n"
        u8"Keys:\n"
        u8"  F8                    start the unattended script, or stop it, whichever\n"
        u8"                        window has the focus; another key with StopKey=\n"
        u8"                        under [Automation] in Tovrik选项.ini\n"
        u8"\n"
        u8"Files:\n"
        u8"  A program whose own folder is writable (a portable copy) keeps its files\n"
        u8"  there. An installed program keeps Tovrik自动喊话挂机.ini and Tovrik选项.ini in\n"
        u8"  $XDG_CONFIG_HOME/tovrik (~/.config/tovrik), and Tovrik播放列表 and Tovrik图片\n"
        u8"  in $XDG_DATA_HOME/tovrik (~/.local/share/tovrik).\n");
}

std::string versionText() {
    return std::string("tovrik ") + TOVRIK_VERSION + "\n";
}

std::vector<std::string> handOverWords(const CommandLine& line) {
    std::vector<std::string> words;
    if (line.verbose)
        words.push_back("--verbose");
    if (line.virtualMicrophone)
        words.push_back("--virtual-microphone");
    words.push_back("--");
    char folder[PATH_MAX];
    const bool known = ::getcwd(folder, sizeof folder) != nullptr;
    for (const std::string& song : line.songs)
        words.push_back(song.empty() || song.starts_with('/') || !known
                            ? song
                            : std::string(folder) + "/" + song);
    return words;
}
