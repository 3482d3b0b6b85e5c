#include "lyrics/lyric_file.h"

#include "lyrics/lrc.h"
#include "platform/codepage/codepage.h"
#include "text/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace lyrics {

namespace {

using ByteView = std::basic_string_view<std::uint8_t>;

bool startsWith(const Bytes& content, std::initializer_list<std::uint8_t> mark) {
    return content.size() >= mark.size() && std::equal(mark.begin(), mark.end(), content.begin());
}

bool isContinuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// Valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) holding at
// least one multi-byte character. Plain ASCII is not taken for UTF-8: it reads the same
// either way.
bool isMultiByteUtf8(ByteView content) {
    bool multiByte = false;
    for (std::size_t i = 0; i < content.size();) {
        const std::uint8_t b = content[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint8_t low = 0x80, high = 0xBF; // range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > content.size() || content[i + 1] < low || content[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if (!isContinuation(content[i + k]))
                return false;
        multiByte = true;
        i += length;
    }
    return multiByte;
}

// The content without the zero bytes some editors pad a file's end with.
ByteView unpadded(const Bytes& content) {
    std::size_t size = content.size();
    while (size > 0 && content[size - 1] == 0)
        --size;
    return {content.data(), size};
}

std::string_view after(ByteView content, std::size_t mark) {
    return {reinterpret_cast<const char*>(content.data()) + mark, content.size() - mark};
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The name in the first [encoding:NAME] tag that opens a line (blanks before it allowed;
// "encoding" in any case), or nothing. At the start of a line a "[" is never the second
// byte of a character, whatever the encoding.
std::optional<std::string_view> declaredEncoding(std::string_view text) {
    constexpr std::string_view kKey = "encoding:";
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == text.npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        const bool tagged =
            line.size() > kKey.size() + 1 && line[0] == '[' &&
            std::equal(kKey.begin(), kKey.end(), line.begin() + 1,
                       [](char key, char c) { return key == (c | (key == ':' ? 0 : 0x20)); });
        const std::size_t close = line.find(']');
        if (tagged && close != line.npos) {
            std::string_view name = line.substr(kKey.size() + 1, close - kKey.size() - 1);
            while (!name.empty() && isBlank(name.front()))
                name.remove_prefix(1);
            while (!name.empty() && isBlank(name.back()))
                name.remove_suffix(1);
            return name;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Text that is neither UTF-8 nor UTF-16: in the encoding its [encoding:] tag names, when
// iconv knows that encoding, else GB18030.
Text legacyText(std::string_view bytes) {
    if (std::optional<std::string_view> name = declaredEncoding(bytes))
        if (std::optional<std::string> text = codepage::namedToLocal(bytes, *name))
            return std::move(*text);
    return Text(bytes);
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

LyricEncoding lyricEncoding(const Bytes& content) {
    if (startsWith(content, {0xEF, 0xBB, 0xBF}))
        return LyricEncoding::Utf8;
    if (startsWith(content, {0xFF, 0xFE}))
        return LyricEncoding::Utf16LE;
    if (startsWith(content, {0xFE, 0xFF}))
        return LyricEncoding::Utf16BE;
    const ByteView text = unpadded(content);
    if (text.find(std::uint8_t{0}) != text.npos)
        return LyricEncoding::NotText;
    return isMultiByteUtf8(text) ? LyricEncoding::Utf8 : LyricEncoding::Gb18030;
}

Text lyricFileText(const Bytes& content) {
    Text text;
    const ByteView whole(content.data(), content.size());
    switch (lyricEncoding(content)) {
    case LyricEncoding::Utf8:
        text = codepage::utf8ToLocal(
            after(unpadded(content), startsWith(content, {0xEF, 0xBB, 0xBF}) ? 3 : 0));
        break;
    case LyricEncoding::Utf16LE:
        text = codepage::utf16ToLocal(after(whole, 2), codepage::ByteOrder::LittleEndian);
        break;
    case LyricEncoding::Utf16BE:
        text = codepage::utf16ToLocal(after(whole, 2), codepage::ByteOrder::BigEndian);
        break;
    case LyricEncoding::Gb18030:
        text = legacyText(after(unpadded(content), 0));
        break;
    case LyricEncoding::NotText:
        break;
    }
    // A UTF-16 text may hold a zero character (some editors end files with one).
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::optional<Bytes> readLyricFile(const Text& path) {
    if (path.empty())
        return std::nullopt;
    // Not blocking: opening a FIFO for reading would otherwise wait for a writer.
    FdCloser file{::open(fsPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    struct stat info;
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) > kMaxLyricFileBytes)
        return std::nullopt;
    Bytes content(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    // One byte more than the size: a file that grew past the bound since fstat is
    // still refused.
    while (filled < content.size()) {
        const ssize_t n = ::read(file.fd, content.data() + filled, content.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
        if (filled > kMaxLyricFileBytes)
            return std::nullopt;
        if (filled == content.size())
            content.resize(std::min(content.size() * 2, kMaxLyricFileBytes + 1));
    }
    content.resize(filled);
    return content;
}

bool loadLyricFile(const Text& path, std::optional<LyricTimeline>& timeline) {
    if (!PathExists(path))
        return false;
    timeline.emplace();
    std::optional<Bytes> content = readLyricFile(path);
    const bool parsed = parseLrc(content ? lyricFileText(*content) : Text{}, *timeline);
    timeline->source = path;
    return parsed;
}

} // namespace lyrics
