#include "player/list_file.h"

#include "platform/codepage/file_names.h"

#include <string_view>

namespace player {

const char* const kListFileHeader = "Tovrik播放器列表文件";

namespace {
const char* const kSeparator = "*歌词:";
const char* const kMarker = "*歌词"; // the separator without its colon
const char* const kWideColon = "：";
const char* const kLineBreak = "\r\n";

// Rewrites each "*歌词" + n × "：" + ":" of `text` with n + `delta` full-width colons
// (delta +1 when writing, -1 when reading, where n is at least 1). Searching byte by
// byte is safe: "*" is never the second byte of a GBK character.
Text adjustColons(std::string_view text, int delta) {
    const std::string_view marker = kMarker;
    const std::string_view wide = kWideColon;
    Text out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (std::size_t at = text.find(marker); at != std::string_view::npos;
         at = text.find(marker, at + 1)) {
        std::size_t end = at + marker.size();
        int colons = 0;
        while (text.substr(end, wide.size()) == wide) {
            end += wide.size();
            ++colons;
        }
        if (end >= text.size() || text[end] != ':' || colons + delta < 0)
            continue;
        out.append(text.substr(done, at + marker.size() - done));
        for (int i = 0; i < colons + delta; ++i)
            out.append(wide);
        done = end; // the ":" is copied with what follows
    }
    out.append(text.substr(done));
    return out;
}

// The lines of the text, cut at every `lineBreak`. The search goes byte by byte, as
// does the one for the separator below: neither CR, LF nor "*" is ever the second byte
// of a GBK character, so on well-formed text this finds what a character-wise search
// finds, and where a path or link ends in a dangling lead byte it still finds the line
// break and the separator where formatListFile put them.
template <class Visit>
void forEachLine(std::string_view text, std::string_view lineBreak, Visit visit) {
    for (std::size_t start = 0;;) {
        std::size_t end = text.find(lineBreak, start);
        visit(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return;
        start = end + lineBreak.size();
    }
}

} // namespace

bool fitsListFile(std::string_view path) {
    // CR and LF are never the second byte of a GBK character.
    return path.find_first_of("\r\n") == std::string_view::npos;
}

Bytes formatListFile(const Array<Text>& paths, const Array<Text>& links) {
    std::size_t size = std::string_view(kListFileHeader).size();
    for (int i = 1; i <= paths.count(); ++i)
        size += paths[i].size() + links[i].size() + 16;
    Bytes bytes;
    bytes.reserve(size);
    const auto append = [&bytes](std::string_view piece) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    };
    append(kListFileHeader);
    const std::string_view marker = kMarker;
    for (int i = 1; i <= paths.count(); ++i) {
        append(kLineBreak);
        // Most paths hold no "*歌词" at all: they are copied as they stand.
        if (paths[i].find(marker) == Text::npos)
            append(paths[i]);
        else
            append(adjustColons(paths[i], +1));
        append(kSeparator);
        append(links[i]);
    }
    return bytes;
}

ListFileResult parseListFile(const Bytes& bytes, Array<Text>& paths, Array<Text>& links) {
    if (bytes.empty())
        return ListFileResult::NoContent;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    text = text.substr(0, text.find('\0')); // a text ends at its first zero byte
    const std::string_view bom = "\xEF\xBB\xBF";
    const bool marked = text.substr(0, bom.size()) == bom;
    if (marked)
        text.remove_prefix(bom.size());

    // The header decides the code page and the line ends of the whole file.
    const std::size_t firstLf = text.find('\n');
    std::string_view header = text.substr(0, firstLf);
    const bool crLf = !header.empty() && header.back() == '\r';
    if (crLf)
        header.remove_suffix(1);
    static const Text utf8Header = codepage::fileNameToUtf8(kListFileHeader);
    const bool utf8 = marked || header != kListFileHeader;
    if (header != (utf8 ? std::string_view(utf8Header) : std::string_view(kListFileHeader)))
        return ListFileResult::WrongHeader;
    const std::string_view lineBreak = crLf ? "\r\n" : "\n";

    bool tooLong = false;
    int lines = 0;
    forEachLine(text, lineBreak, [&tooLong, &lines](std::string_view line) {
        tooLong |= line.size() > kMaxListLine;
        ++lines;
    });
    if (tooLong)
        return ListFileResult::LineTooLong;

    paths.clear();
    links.clear();
    paths.reserve(lines - 1); // a song a line after the header, as a rule
    links.reserve(lines - 1);
    const std::string_view separator = kSeparator;
    const std::string_view marker = kMarker;
    bool first = true;
    forEachLine(text, lineBreak, [&](std::string_view raw) {
        if (std::exchange(first, false))
            return; // the header
        // A UTF-8 list's names become the program's text as file names do: what is not
        // UTF-8 keeps its bytes.
        const Text converted = utf8 ? codepage::fileNameFromUtf8(raw) : Text();
        const std::string_view line = utf8 ? std::string_view(converted) : raw;
        const std::size_t at = line.find(separator);
        const std::string_view path = line.substr(0, at);
        if (path.empty())
            return;
        paths.add(path.find(marker) == std::string_view::npos ? Text(path)
                                                              : adjustColons(path, -1));
        links.add(at == std::string_view::npos ? Text(kNoLyricLink)
                                               : Text(line.substr(at + separator.size())));
    });
    return ListFileResult::Read;
}

} // namespace player
