#include "lyrics/lyric_file.h"

#include "lyrics/lrc.h"
#include "platform/codepage/codepage.h"
#include "shell/files.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kSlash = 0x2F;
constexpr std::uint8_t kSpace = 0x20;
constexpr std::uint8_t kSequenceLead = 0xE0;

bool isContinuation(std::uint8_t byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// A plain run's text ends at its first zero byte; the pieces after it still count.
Text runText(const Bytes& bytes, std::size_t begin, std::size_t end) {
    auto stop = std::find(bytes.begin() + begin, bytes.begin() + end, 0);
    return Text(bytes.begin() + begin, stop);
}

} // namespace

Text wideToLocal(const Bytes& units) {
    std::u16string wide(units.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8);
    Text local = codepage::utf16ToLocal(wide);
    return local.substr(0, std::strlen(local.c_str()));
}

Text decodeUtf8Sequence(const Bytes& sequence) {
    Bytes b;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        if (sequence[i] == 0x0D && i + 1 < sequence.size() && sequence[i + 1] == 0x0A)
            ++i;
        else
            b.push_back(sequence[i]);
    }
    if (b.size() != 3 || b[0] < 0xE0 || b[0] > 0xEF || !isContinuation(b[1]) ||
        !isContinuation(b[2]))
        return "?";
    int code = (b[0] - 0xE0) * 4096 + (b[1] - 0x80) * 64 + (b[2] - 0x80);
    return wideToLocal(
        {static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8)});
}

Text utf8ToLocal(const Bytes& bytes) {
    // One walk both cuts the pieces and joins their texts: each piece's text depends
    // only on the piece itself.
    Text out;
    std::size_t runStart = 0;
    std::size_t p = 0;
    auto closeRun = [&] { out += runText(bytes, runStart, p); };
    while (p < bytes.size()) {
        std::uint8_t b = bytes[p];
        if (b >= kSequenceLead) {
            closeRun();
            std::size_t end = std::min(p + 3, bytes.size());
            out += decodeUtf8Sequence(Bytes(bytes.begin() + p, bytes.begin() + end));
            p = runStart = end;
        } else if (b == kSlash || b == kSpace) {
            closeRun();
            out += b == kSlash ? "\\" : " ";
            runStart = ++p;
        } else {
            ++p;
        }
    }
    closeRun();
    return out;
}

Text lyricFileText(const Bytes& content) {
    if (content.size() >= 2 && content[0] == 0xEF && content[1] == 0xBB)
        return utf8ToLocal(content);
    return ToText(content);
}

bool loadLyricFile(const Text& path, std::optional<LyricTimeline>& timeline) {
    if (!PathExists(path))
        return false;
    timeline.emplace();
    return parseLrc(lyricFileText(ReadWholeFile(path)), *timeline);
}
