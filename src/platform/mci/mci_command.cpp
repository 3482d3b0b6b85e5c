#include "platform/mci/mci_command.h"

#include "platform/mci/mci.h"

#include <charconv>
#include <vector>

namespace mci {
namespace {

bool sameWord(const std::string& word, const char* keyword) {
    std::size_t i = 0;
    for (; i < word.size() && keyword[i] != '\0'; ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != keyword[i])
            return false;
    }
    return i == word.size() && keyword[i] == '\0';
}

// A non-negative decimal number that fits an int, written with digits only.
bool parseNumber(const std::string& word, int& value) {
    if (word.empty() || word[0] < '0' || word[0] > '9')
        return false;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

// Checks the words after the alias against a fixed pattern; "#" stands for a number.
int matchTail(const std::vector<std::string>& words, std::initializer_list<const char*> tail,
              int* number = nullptr) {
    if (words.size() < 2 + tail.size())
        return kMissingParameter;
    if (words.size() > 2 + tail.size())
        return kUnrecognizedKeyword;
    std::size_t i = 2;
    for (const char* keyword : tail) {
        const std::string& word = words[i++];
        if (keyword[0] == '#') {
            if (!parseNumber(word, *number))
                return kOutOfRange;
        } else if (!sameWord(word, keyword)) {
            return kUnrecognizedKeyword;
        }
    }
    return kOk;
}

// The words of a command, split at white space. (The position query runs every 10 ms
// while lyrics show: no stream, no locale.)
std::vector<std::string> splitWords(const std::string& text) {
    static constexpr const char* kSpace = " \t\n\v\f\r";
    std::vector<std::string> words;
    for (std::size_t start = text.find_first_not_of(kSpace); start != std::string::npos;) {
        const std::size_t end = text.find_first_of(kSpace, start);
        words.emplace_back(text, start, end - start);
        start = text.find_first_not_of(kSpace, end);
    }
    return words;
}

} // namespace

int parseCommand(const std::string& text, Command& command) {
    const std::vector<std::string> words = splitWords(text);
    if (words.empty())
        return kUnrecognizedCommand;
    if (words.size() < 2)
        return kMissingParameter;
    command = Command{};
    command.alias = words[1];
    const std::string& verb = words[0];
    using V = Command::Verb;
    if (sameWord(verb, "close")) {
        command.verb = V::Close;
        return matchTail(words, {});
    }
    if (sameWord(verb, "stop")) {
        command.verb = V::Stop;
        return matchTail(words, {});
    }
    if (sameWord(verb, "play")) {
        if (words.size() == 2) {
            command.verb = V::Play;
            return kOk;
        }
        command.verb = V::PlayFrom;
        return matchTail(words, {"from", "#"}, &command.value);
    }
    if (sameWord(verb, "seek")) {
        command.verb = V::SeekToStart;
        return matchTail(words, {"to", "start"});
    }
    if (sameWord(verb, "status")) {
        if (words.size() == 3 && sameWord(words[2], "length")) {
            command.verb = V::StatusLength;
            return kOk;
        }
        command.verb = V::StatusPosition;
        return matchTail(words, {"position"});
    }
    if (sameWord(verb, "set")) {
        command.verb = V::SetTimeFormat;
        return matchTail(words, {"time", "format", "milliseconds"});
    }
    if (sameWord(verb, "setaudio")) {
        command.verb = V::SetVolume;
        if (words.size() > 2 && sameWord(words[2], "right"))
            command.channel = Command::Channel::Right;
        const char* channel = command.channel == Command::Channel::Right ? "right" : "left";
        int result = matchTail(words, {channel, "volume", "to", "#"}, &command.value);
        if (result == kOk && command.value > 1000)
            return kOutOfRange;
        return result;
    }
    return kUnrecognizedCommand;
}

} // namespace mci
