#pragma once
// General text and byte-array operations. Texts are GBK byte strings: lengths
// and positions count bytes from 1, and every scanning operation steps over a two-byte
// character (platform/codepage/code_page_rules.h) as one unit, never starting a match on its second
// byte. A lone lead byte at the very end ends a scan.

#include "text/array.h"

#include <cstdint>
#include <string>
#include <vector>

using Text = std::string;
using Bytes = std::vector<std::uint8_t>;

// Length in bytes of the character that starts at byte i (i < size): 1, 2, or 4 for
// GB18030's four-byte characters; 0 for a lone lead byte at the very end. A lead byte
// followed by a byte that is no second byte (as in a Latin-1 file name) is one byte.
std::size_t CharacterLength(const Text& text, std::size_t i);

// Texts
int TextLength(const Text& text);
Text TextLeft(const Text& text, int n);
Text TextRight(const Text& text, int n);
Text TextMid(const Text& text, int start, int n);
Text CharFromCode(int byte);
Text Spaces(int n);
Text RepeatText(int n, const Text& text);
int FindText(const Text& text, const Text& search, int start = 1, bool ignoreCase = false);
// count < 0 replaces every occurrence.
Text ReplaceText(const Text& text, const Text& search, const Text& replacement = {}, int start = 1,
                 int count = -1, bool caseSensitive = true);
// maxCount < 0 keeps every piece.
Array<Text> SplitText(const Text& text, const Text& separator = ",", int maxCount = -1);
Text TrimSpaces(const Text& text);
// File-name pattern match: "*" any run of characters, "?" exactly one character (a
// two-byte character counts as one), ASCII letters regardless of case.
bool MatchesWildcards(const Text& text, const Text& pattern);
Text ToUpper(const Text& text);
Text ToHalfWidth(const Text& text);
int CompareText(const Text& a, const Text& b, bool caseSensitive);
Text ToText(std::int64_t value);
Text ToText(const Bytes& bytes);
Text HexText(int value);
double ToNumber(const Text& text);
int ToInteger(const Text& text);
int ToInteger(double value);

// Byte arrays
int BytesLength(const Bytes& bytes);
Bytes ToBytes(const Text& text);
Bytes ToBytes(std::int32_t value);
Bytes BytesLeft(const Bytes& bytes, int n);
Bytes BytesMid(const Bytes& bytes, int start, int n);
Bytes ReplaceBytes(const Bytes& bytes, const Bytes& search, const Bytes& replacement = {},
                   int start = 1, int count = -1);
