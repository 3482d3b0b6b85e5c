#include "player/list_file.h"

const char* const kListFileHeader = "Tovrik播放器列表文件";

namespace {
const char* const kSeparator = "*歌词:";
const char* const kLineBreak = "\r\n";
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
    const Array<Text> lines = SplitText(ToText(bytes), kLineBreak);
    if (lines.empty() || lines[1] != kListFileHeader)
        return ListFileResult::WrongHeader;
    paths.clear();
    links.clear();
    for (int i = 2; i <= lines.count(); ++i) {
        const Text& line = lines[i];
        const int separator = FindText(line, kSeparator);
        const Text path = separator < 1 ? line : TextLeft(line, separator - 1);
        if (path.empty())
            continue;
        paths.add(path);
        links.add(separator < 1 ? Text(" ") : line.substr(separator - 1 + Text(kSeparator).size()));
    }
    return ListFileResult::Read;
}
