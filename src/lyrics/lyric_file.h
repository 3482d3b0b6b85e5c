#pragma once
// Reading lyric files: GBK text, or UTF-8 that starts with a byte-order mark. The UTF-8
// converter is the player's own and deliberately narrow: it decodes three-byte sequences
// (where the Chinese characters lie), passes every other byte through, and turns "/"
// into "\". Every read is bounded by the data: a cut-short or malformed sequence never
// reads past it. Pure: no globals, no Qt.

#include "lyrics/timeline.h"
#include "shell/text.h"

#include <optional>

// GBK text of UTF-16LE code units (an odd last byte is ignored); cut at a zero unit,
// since texts end at their first zero byte.
Text wideToLocal(const Bytes& units);

// GBK text of one three-byte UTF-8 sequence (CR LF pairs inside it are removed first).
// A sequence that is not well-formed (fewer than three bytes, a lead byte outside
// E0..EF, a continuation byte outside 80..BF) gives "?", the code page's default
// character.
Text decodeUtf8Sequence(const Bytes& sequence);

// GBK text of UTF-8 bytes, by the converter's rules.
Text utf8ToLocal(const Bytes& bytes);

// The text of a lyric file's content: UTF-8 when it starts with EF BB, else GBK up to
// the first zero byte.
Text lyricFileText(const Bytes& content);

// Reads and parses the lyric file at `path`. When no file exists there, returns false
// and leaves `timeline` as it was; otherwise `timeline` is set (an unreadable file
// counts as empty) and the result is that of parseLrc.
bool loadLyricFile(const Text& path, std::optional<LyricTimeline>& timeline);
