#pragma once
// The list file that keeps the playlist between runs: GBK text, lines joined by CR LF,
// no line break after the last line. Line 1 is the header, then one line per song:
// path, "*歌词:", linked lyric file (" " when none).

#include "shell/text.h"

extern const char* const kListFileHeader;

Bytes formatListFile(const Array<Text>& paths, const Array<Text>& links);

enum class ListFileResult { Read, NoContent, WrongHeader };
// Reads the songs of a list file. A file without bytes has no content (like a missing
// file); a first line other than the header is refused, and `paths`/`links` are then
// left alone. Empty lines, and lines with an empty path, hold no song and are passed
// over; a line without the separator is a song without a linked lyric file.
ListFileResult parseListFile(const Bytes& bytes, Array<Text>& paths, Array<Text>& links);
