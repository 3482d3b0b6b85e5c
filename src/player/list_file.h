#pragma once
// The list file that keeps the playlist between runs: GBK text, lines joined by CR LF,
// no line break after the last line. Line 1 is the header, then one line per song:
// path, "*歌词:", linked lyric file (kNoLyricLink when none).
//
// A song path may itself hold the separator. Written, every "*歌词" that is followed by
// full-width colons "：" and a colon ":" gets one full-width colon more, so a written path
// never holds the separator; reading takes the first separator of a line and takes one
// full-width colon out again. Paths without such a run are written as they stand, so
// the program's earlier lists read unchanged. The link is everything after the
// separator and needs no such care.
//
// A path is stored as the program's text for it. Where two files of one folder have
// names that read alike (UTF-8 and GBK bytes of the same characters), the one kept by its
// own bytes starts with "※=" (platform/codepage/file_names.h), so each line names its own
// file; every path without that mark reads as it always did.

#include "text/text.h"

#include <string_view>

namespace player {

// The list file's mark for "no linked lyric file". Other subsystems never see it:
// player::SongRef::lyricLink is empty instead.
inline constexpr std::string_view kNoLyricLink = " ";

extern const char* const kListFileHeader;
// The longest line read: a path and a link, each as long as a path can be, and the
// separator. A longer line is no list line.
constexpr std::size_t kMaxListLine = 2 * 4096 + 256;

// Whether the list file can hold a song at `path`: a line break (CR or LF) in it would
// end its line early.
bool fitsListFile(std::string_view path);

Bytes formatListFile(const Array<Text>& paths, const Array<Text>& links);

enum class ListFileResult { Read, NoContent, WrongHeader, LineTooLong };
// Reads the songs of a list file. A file without bytes has no content (like a missing
// file); a first line other than the header, or a line longer than kMaxListLine, is
// refused, and `paths`/`links` are then left alone. What is plainly a list is read: CR
// LF or LF line ends (as the header's line ends), GBK or UTF-8 text, with or without a
// byte order mark. Empty lines, and lines with an empty path, hold no song and are
// passed over; a line without the separator is a song without a linked lyric file.
[[nodiscard]] ListFileResult parseListFile(const Bytes& bytes, Array<Text>& paths,
                                           Array<Text>& links);

} // namespace player
