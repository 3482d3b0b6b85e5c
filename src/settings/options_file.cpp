#include "settings/options_file.h"

#include "platform/paths/paths.h"
#include "platform/paths/program_folders.h"
#include "text/files.h"

#include <charconv>
#include <map>
#include <optional>
#include <variant>

namespace settings {
namespace {

// A longer line is no hand-edited option: such a file is refused without reading on.
constexpr std::size_t kLongestLine = 4096;

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The value as QSettings reads it: a quoted one unescaped, else up to a comment.
std::string valueOf(const std::string& raw) {
    if (raw.empty() || raw.front() != '"')
        return trimmed(raw.substr(0, raw.find(';')));
    std::string value;
    for (std::size_t i = 1; i < raw.size() && raw[i] != '"'; ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size())
            ++i;
        value += raw[i];
    }
    return value;
}

// Every "Section/Key" of the text with its value; a later entry replaces an earlier one.
std::map<std::string, std::string> entries(const std::string& text) {
    std::map<std::string, std::string> found;
    std::string section;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            section =
                close == std::string::npos ? std::string() : trimmed(line.substr(1, close - 1));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || section.empty())
            continue;
        found[section + "/" + trimmed(line.substr(0, equals))] =
            valueOf(trimmed(line.substr(equals + 1)));
    }
    return found;
}

std::optional<bool> booleanOf(std::string value) {
    for (char& c : value) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (value == "true" || value == "1")
        return true;
    if (value == "false" || value == "0")
        return false;
    return std::nullopt;
}

// A value in the form QSettings writes it: quoted when it holds anything but letters,
// digits and "+-_.", which its reader would otherwise take apart or trim.
std::string written(const std::string& value) {
    const bool plain =
        !value.empty() && value.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                  "0123456789+-_.") == std::string::npos;
    if (plain)
        return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

const char* written(bool value) {
    return value ? "true" : "false";
}
std::string written(int value) {
    return std::to_string(value);
}
template <typename T> std::string written(const std::optional<T>& value) {
    return value ? std::string(written(*value)) : std::string();
}

// How an option is read from its entry's value: a value that is no boolean or no number,
// or an empty key, leaves the default. True when the value was taken.
bool take(const std::string& value, bool& option) {
    const std::optional<bool> read = booleanOf(value);
    option = read.value_or(option);
    return read.has_value();
}
bool take(const std::string& value, std::string& option) {
    if (value.empty())
        return false;
    option = value;
    return true;
}
bool take(const std::string& value, int& option) {
    int number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc() || stop != end)
        return false;
    option = number;
    return true;
}
// An empty value is none; anything else is read as the option's type is.
template <typename T> bool take(const std::string& value, std::optional<T>& option) {
    if (value.empty()) {
        option.reset();
        return true;
    }
    T read{};
    if (!take(value, read))
        return false;
    option = read;
    return true;
}

// Where an option lives in Options.
template <typename T> using Field = T& (*)(Options&);

// One entry of the file and the option it holds, in the file's order; the entries of a
// section stand together. A new option is a member of its part and a row here.
struct Entry {
    const char* section;
    const char* key;
    std::variant<Field<bool>, Field<std::string>, Field<int>, Field<std::optional<std::string>>,
                 Field<std::optional<int>>>
        field;
};

const Entry kEntries[] = {
    {"VirtualMicrophone", "Enabled",
     +[](Options& o) -> bool& { return o.voice.virtualMicrophone; }},
    {"VirtualMicrophone", "AlsoToSpeakers",
     +[](Options& o) -> bool& { return o.voice.alsoToSpeakers; }},
    {"Automation", "StopKey", +[](Options& o) -> std::string& { return o.automation.stopKey; }},
    {"VoiceChat", "PushToTalkKey",
     +[](Options& o) -> std::optional<std::string>& { return o.chat.pushToTalkKey; }},
    {"VoiceChat", "PushToTalkLeadMs", +[](Options& o) -> int& { return o.chat.pushToTalkLeadMs; }},
    {"VoiceChat", "PushToTalkTailMs", +[](Options& o) -> int& { return o.chat.pushToTalkTailMs; }},
    {"VoiceChat", "NormaliseLoudness",
     +[](Options& o) -> bool& { return o.chat.normaliseLoudness; }},
    {"VoiceChat", "VoiceVolume", +[](Options& o) -> int& { return o.chat.voiceVolume; }},
    {"VoiceChat", "OwnMicrophone", +[](Options& o) -> bool& { return o.chat.ownMicrophone; }},
    {"VoiceChat", "OwnMicrophoneVolume",
     +[](Options& o) -> int& { return o.chat.ownMicrophoneVolume; }},
    {"DesktopLyrics", "Key", +[](Options& o) -> std::string& { return o.desktopLyrics.key; }},
    {"DesktopLyrics", "Shown", +[](Options& o) -> bool& { return o.desktopLyrics.shown; }},
    {"DesktopLyrics", "Locked", +[](Options& o) -> bool& { return o.desktopLyrics.locked; }},
    {"DesktopLyrics", "X", +[](Options& o) -> std::optional<int>& { return o.desktopLyrics.x; }},
    {"DesktopLyrics", "Y", +[](Options& o) -> std::optional<int>& { return o.desktopLyrics.y; }},
    {"DesktopLyrics", "Width", +[](Options& o) -> int& { return o.desktopLyrics.width; }},
    {"DesktopLyrics", "Height", +[](Options& o) -> int& { return o.desktopLyrics.height; }},
    {"DesktopLyrics", "FontSize", +[](Options& o) -> int& { return o.desktopLyrics.fontSize; }},
    {"DesktopLyrics", "TextColour",
     +[](Options& o) -> std::string& { return o.desktopLyrics.textColour; }},
    {"DesktopLyrics", "FillColour",
     +[](Options& o) -> std::string& { return o.desktopLyrics.fillColour; }},
};

// The program's options as start-up read them, with every save since.
Options& kept() {
    static Options options;
    return options;
}

} // namespace

Options parseOptions(const Bytes& content) {
    const std::map<std::string, std::string> found =
        entries(std::string(content.begin(), content.end()));
    Options options;
    for (const Entry& entry : kEntries) {
        const auto value = found.find(std::string(entry.section) + "/" + entry.key);
        if (value != found.end())
            std::visit([&](auto field) { take(value->second, field(options)); }, entry.field);
    }
    return options;
}

Bytes formatOptions(const Options& options) {
    Options values = options; // the fields reach into a value they may change
    std::string text;
    const char* section = nullptr;
    for (const Entry& entry : kEntries) {
        if (!section || std::string_view(section) != entry.section) {
            text += std::string(section ? "\n[" : "[") + entry.section + "]\n";
            section = entry.section;
        }
        text += std::string(entry.key) + "=" +
                std::visit([&](auto field) { return std::string(written(field(values))); },
                           entry.field) +
                "\n";
    }
    return Bytes(text.begin(), text.end());
}

Options readOptions(const Text& path) {
    Bytes content;
    if (ReadFile(path, content, kLongestLine) != ReadError::None)
        return {};
    return parseOptions(content);
}

int writeOptions(const Text& path, const Options& options) {
    return ReplaceFile(path, {formatOptions(options)});
}

Text optionsFilePath() {
    return ConfigDirectory() + "/" + kOptionsFileName;
}

Options loadOptions() {
    kept() = readOptions(optionsFilePath());
    return kept();
}

int saveOptions(const Options& options) {
    kept() = options;
    if (int error = paths::ensureDirectory(fsPath(ConfigDirectory())))
        return error;
    return writeOptions(optionsFilePath(), options);
}

const Options& keptOptions() {
    return kept();
}

} // namespace settings
