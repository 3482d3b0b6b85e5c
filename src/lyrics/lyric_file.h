#pragma once
// Reading lyric files. The encoding is decided per file: a byte-order mark names UTF-8,
// UTF-16LE or UTF-16BE; without one, bytes that are valid UTF-8 and hold at least one
// multi-byte character are UTF-8, and anything else is in the encoding its
// [encoding:NAME] tag names (windows-1250, big5, shift_jis, ...) or else GB18030 (of
// which GBK is a part, so GBK files read byte for byte as they are). Zero bytes that pad
// a file's end are no part of its text. The text comes out in the program's
// code page. Only regular files of a bounded size are read, so a FIFO, a device or a
// huge file never stalls the search. Pure: no globals, no Qt.

#include "lyrics/timeline.h"
#include "text/text.h"

#include <optional>

namespace lyrics {

// Largest lyric file that is read; real ones are well under 1 MiB.
constexpr std::size_t kMaxLyricFileBytes = 8 << 20;

enum class LyricEncoding { Gb18030, Utf8, Utf16LE, Utf16BE, NotText };

// The encoding of a lyric file's content; NotText for bytes holding a zero byte
// outside UTF-16, other than the zero bytes at its end. Gb18030 stands for every
// encoding that is neither UTF-8 nor UTF-16.
LyricEncoding lyricEncoding(const Bytes& content);

// The text of a lyric file's content in the program's code page, without its mark;
// empty for content that is not text. A text ends at its first zero character.
Text lyricFileText(const Bytes& content);

// The content of the regular file at `path`, or nothing when it is not a regular file,
// cannot be read or is larger than kMaxLyricFileBytes.
std::optional<Bytes> readLyricFile(const Text& path);

// Reads and parses the lyric file at `path`. When no file exists there, returns false
// and leaves `timeline` as it was; otherwise `timeline` is set (a file that cannot be
// read counts as empty) and the result is that of parseLrc.
bool loadLyricFile(const Text& path, std::optional<LyricTimeline>& timeline);

} // namespace lyrics
