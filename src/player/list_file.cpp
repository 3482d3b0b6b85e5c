#include "player/list_file.h"

#include <string_view>

const char* const kListFileHeader = "Tovrik播放器列表文件";

namespace {
const char* const kSeparator = "*歌词:";
const char* const kLineBreak = "\r\n";

// The lines of the text, cut at every CR LF. The search goes byte by byte, as does the
// one for the separator below: neither CR, LF nor "*" is ever the second byte of a GBK
// character, so on well-formed text this finds what a character-wise search finds,
// and where a path or link ends in a dangling lead byte it still finds the line break
// and the separator where formatListFile put them, instead of taking them as that
// character's second byte and joining two songs or growing a path.
Array<std::string_view> splitLines(std::string_view text) {
    Array<std::string_view> lines;
    const std::string_view lineBreak = kLineBreak;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find(lineBreak, start);
        lines.add(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return lines;
        start = end + lineBreak.size();
    }
}
} // namespace

Bytes formatListFile(const Array<Text>& paths, const Array<Text>& links) {
    Text text = kListFileHeader;
    for (int i = 1; i <= paths.count(); ++i)
        text += kLineBreak + paths[i] + kSeparator + links[i];
    return ToBytes(text);
}

ListFileResult parseListFile(const Bytes& bytes, Array<Text>& paths, Array<Text>& links) {
    if (bytes.empty())
        return ListFileResult::NoContent;
    const Text text = ToText(bytes);
    const Array<std::string_view> lines = splitLines(text);
    if (text.empty() || lines[1] != kListFileHeader)
        return ListFileResult::WrongHeader;
    paths.clear();
    links.clear();
    const std::string_view separator = kSeparator;
    for (int i = 2; i <= lines.count(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t at = line.find(separator);
        const std::string_view path = line.substr(0, at);
        if (path.empty())
            continue;
        paths.add(Text(path));
        links.add(at == std::string_view::npos ? Text(" ")
                                               : Text(line.substr(at + separator.size())));
    }
    return ListFileResult::Read;
}
