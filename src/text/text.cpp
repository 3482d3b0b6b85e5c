#include "text/text.h"

#include "platform/codepage/code_page_rules.h"
#include "platform/codepage/codepage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

unsigned char byteAt(const Text& text, std::size_t i) {
    return static_cast<unsigned char>(text[i]);
}

bool isDigitByte(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}

// True when `search` occurs at byte i of `text`, comparing the text's characters as
// units: case is ignored only for one-byte characters, and a match must not end inside
// a two-byte character.
bool matchesAt(const Text& text, std::size_t i, const Text& search, bool ignoreCase) {
    std::size_t k = 0;
    while (k < search.size()) {
        std::size_t unit = std::max<std::size_t>(codepage::charLength(text, i), 1);
        if (i + unit > text.size() || k + unit > search.size())
            return false;
        if (unit == 1 && ignoreCase) {
            if (codepage::asciiLower(text[i]) != codepage::asciiLower(search[k]))
                return false;
        } else if (text.compare(i, unit, search, k, unit) != 0) {
            return false;
        }
        i += unit;
        k += unit;
    }
    return true;
}

// Wildcard match from pattern byte p and text byte t on; see MatchesWildcards.
bool wildcardsFrom(const Text& text, std::size_t t, const Text& pattern, std::size_t p) {
    while (p < pattern.size()) {
        if (pattern[p] == '*') {
            while (p < pattern.size() && pattern[p] == '*')
                ++p;
            if (p == pattern.size())
                return true;
            for (std::size_t i = t; i < text.size();
                 i += std::max<std::size_t>(codepage::charLength(text, i), 1))
                if (wildcardsFrom(text, i, pattern, p))
                    return true;
            return false;
        }
        if (t >= text.size())
            return false;
        std::size_t textUnit = std::max<std::size_t>(codepage::charLength(text, t), 1);
        if (pattern[p] == '?') {
            ++p;
        } else {
            std::size_t patternUnit = std::max<std::size_t>(codepage::charLength(pattern, p), 1);
            if (patternUnit != textUnit)
                return false;
            if (textUnit == 1 ? codepage::asciiLower(pattern[p]) != codepage::asciiLower(text[t])
                              : pattern.compare(p, 2, text, t, 2) != 0)
                return false;
            p += patternUnit;
        }
        t += textUnit;
    }
    return t == text.size();
}

// Byte index at which scanning may begin matches for a 1-based start: clamped below to
// the first byte; may be past the end.
std::size_t startIndex(int start) {
    return start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
}

// Full-width forms U+FF01..U+FF5E and the ideographic space U+3000 in the local code
// page, keyed by their two bytes, mapped to the ASCII character they stand for.
const std::array<char, 0x10000>& halfWidthTable() {
    static const std::array<char, 0x10000> table = [] {
        std::array<char, 0x10000> t{};
        auto addChar = [&t](char32_t wide, char ascii) {
            char utf8[3] = {static_cast<char>(0xE0 | (wide >> 12)),
                            static_cast<char>(0x80 | ((wide >> 6) & 0x3F)),
                            static_cast<char>(0x80 | (wide & 0x3F))};
            std::string local = codepage::utf8ToLocal(std::string_view(utf8, 3));
            if (local.size() == 2)
                t[static_cast<unsigned char>(local[0]) << 8 |
                  static_cast<unsigned char>(local[1])] = ascii;
        };
        for (char32_t c = 0xFF01; c <= 0xFF5E; ++c)
            addChar(c, static_cast<char>(c - 0xFF01 + 0x21));
        addChar(0x3000, ' ');
        return t;
    }();
    return table;
}

// The span of a decimal number (digits, optional fraction, optional exponent) at the
// start of `s`, without sign; empty when `s` does not start with one.
std::string_view decimalSpan(std::string_view s) {
    auto digitsFrom = [&s](std::size_t i) {
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i;
    };
    std::size_t end = digitsFrom(0);
    bool hasDigits = end > 0;
    if (end < s.size() && s[end] == '.') {
        std::size_t fractionEnd = digitsFrom(end + 1);
        hasDigits = hasDigits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!hasDigits)
        return {};
    if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < s.size() && (s[exponent] == '+' || s[exponent] == '-'))
            ++exponent;
        std::size_t exponentEnd = digitsFrom(exponent);
        if (exponentEnd > exponent)
            end = exponentEnd;
    }
    return s.substr(0, end);
}

// Reads a plain decimal span independently of the process locale.
double parseDecimal(std::string_view span) {
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    std::string copy(span);
    return strtod_l(copy.c_str(), nullptr, cLocale);
}

} // namespace

std::size_t CharacterLength(const Text& text, std::size_t i) {
    if (!codepage::isLeadByte(byteAt(text, i)))
        return 1;
    if (i + 1 >= text.size())
        return 0;
    // GB18030's four-byte characters (emoji, Korean, rare Chinese): lead, digit, lead,
    // digit. Their second half must never be taken for a character of its own.
    const unsigned char next = byteAt(text, i + 1);
    if (isDigitByte(next) && i + 3 < text.size() && codepage::isLeadByte(byteAt(text, i + 2)) &&
        isDigitByte(byteAt(text, i + 3)))
        return 4;
    // A byte that can follow no lead byte ("/", ".", a control byte: a Latin-1 file
    // name's bytes) is a character of its own, and so is the lead byte before it.
    if (next < 0x40 || next == 0x7F || next == 0xFF)
        return 1;
    return 2;
}

// Texts

int TextLength(const Text& text) {
    return static_cast<int>(text.size());
}

Text TextLeft(const Text& text, int n) {
    return n < 1 ? Text() : text.substr(0, static_cast<std::size_t>(n));
}

Text TextRight(const Text& text, int n) {
    if (n < 1)
        return {};
    std::size_t count = std::min(text.size(), static_cast<std::size_t>(n));
    return text.substr(text.size() - count);
}

Text TextMid(const Text& text, int start, int n) {
    if (start < 1 || static_cast<std::size_t>(start) > text.size() || n < 1)
        return {};
    return text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(n));
}

Text CharFromCode(int byte) {
    return Text(1, static_cast<char>(byte));
}

Text Spaces(int n) {
    return n < 1 ? Text() : Text(static_cast<std::size_t>(n), ' ');
}

Text RepeatText(int n, const Text& text) {
    Text out;
    if (n < 1)
        return out;
    out.reserve(text.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

int FindText(const Text& text, const Text& search, int start, bool ignoreCase) {
    if (search.empty())
        return text.empty() ? -1 : 1;
    std::size_t from = startIndex(start);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t unit = codepage::charLength(text, i);
        if (unit == 0)
            break;
        if (i >= from && matchesAt(text, i, search, ignoreCase))
            return static_cast<int>(i) + 1;
        i += unit;
    }
    return -1;
}

namespace {

// Rebuilds `text` character by character: `step(out, i, unit)` appends what stands for
// the character at byte i (unit bytes long) and gives how many bytes it consumed. Bytes
// after a cut-off last character are kept as they stand.
template <class Step> Text rewriteByCharacter(const Text& text, Step step) {
    Text out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t unit = codepage::charLength(text, i);
        if (unit == 0)
            break;
        i += step(out, i, unit);
    }
    out.append(text, i);
    return out;
}

} // namespace

Text ReplaceText(const Text& text, const Text& search, const Text& replacement, int start,
                 int count, bool caseSensitive) {
    // Scans character by character and never re-scans a replacement.
    std::size_t from = startIndex(start);
    if (search.empty() || count == 0 || from >= text.size())
        return text;
    return rewriteByCharacter(text, [&](Text& out, std::size_t i, std::size_t unit) {
        if (i >= from && count != 0 && matchesAt(text, i, search, !caseSensitive)) {
            out += replacement;
            if (count > 0)
                --count;
            return search.size();
        }
        out.append(text, i, unit);
        return unit;
    });
}

Array<Text> SplitText(const Text& text, const Text& separator, int maxCount) {
    Array<Text> pieces;
    if (text.empty() || maxCount == 0)
        return pieces;
    if (separator.empty()) {
        pieces.add(text);
        return pieces;
    }
    std::size_t pieceStart = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t unit = codepage::charLength(text, i);
        if (unit == 0)
            break;
        if (matchesAt(text, i, separator, false)) {
            pieces.add(text.substr(pieceStart, i - pieceStart));
            if (pieces.count() == maxCount)
                return pieces;
            i += separator.size();
            pieceStart = i;
            continue;
        }
        i += unit;
    }
    if (pieceStart < text.size())
        pieces.add(text.substr(pieceStart));
    return pieces;
}

Text TrimSpaces(const Text& text) {
    auto isSpaceAt = [&text](std::size_t i, std::size_t unit) {
        return (unit == 1 && text[i] == ' ') ||
               (unit == 2 && byteAt(text, i) == 0xA1 && byteAt(text, i + 1) == 0xA1);
    };
    std::size_t first = text.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size();) {
        // A lone lead byte at the end is kept as it is: it is not a space.
        std::size_t unit = codepage::charLength(text, i);
        std::size_t step = unit == 0 ? 1 : unit;
        if (!isSpaceAt(i, unit)) {
            first = std::min(first, i);
            last = i + step;
        }
        i += step;
    }
    return first >= last ? Text() : text.substr(first, last - first);
}

bool MatchesWildcards(const Text& text, const Text& pattern) {
    return wildcardsFrom(text, 0, pattern, 0);
}

Text ToUpper(const Text& text) {
    return codepage::upperAscii(text);
}

Text ToHalfWidth(const Text& text) {
    const auto& table = halfWidthTable();
    return rewriteByCharacter(text, [&](Text& out, std::size_t i, std::size_t unit) {
        const char ascii = unit == 2 ? table[byteAt(text, i) << 8 | byteAt(text, i + 1)] : 0;
        if (ascii != 0)
            out += ascii;
        else
            out.append(text, i, unit);
        return unit;
    });
}

int CompareText(const Text& a, const Text& b, bool caseSensitive) {
    std::size_t common = std::min(a.size(), b.size());
    bool trailByte = false;
    for (std::size_t i = 0; i < common; ++i) {
        // Case folding touches only ASCII letters, which are never lead bytes; the byte
        // after a lead byte is compared exactly even where it looks like a letter.
        char ca = a[i];
        char cb = b[i];
        if (!caseSensitive && !trailByte) {
            ca = codepage::asciiLower(ca);
            cb = codepage::asciiLower(cb);
        }
        if (ca != cb)
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        trailByte = !trailByte && codepage::isLeadByte(static_cast<unsigned char>(ca));
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

Text ToText(std::int64_t value) {
    return std::to_string(value);
}

Text ToText(const Bytes& bytes) {
    auto end = std::find(bytes.begin(), bytes.end(), 0);
    return Text(bytes.begin(), end);
}

Text HexText(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(value));
    return buffer;
}

double ToNumber(const Text& text) {
    Text half = ToHalfWidth(text);
    std::string_view s = half;
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::string_view span = decimalSpan(s.substr(i));
    if (span.empty())
        return 0.0;
    double value = parseDecimal(span);
    return negative ? -value : value;
}

int ToInteger(const Text& text) {
    return ToInteger(ToNumber(text));
}

int ToInteger(double value) {
    // Values outside the int range saturate instead of overflowing.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// Byte arrays

int BytesLength(const Bytes& bytes) {
    return static_cast<int>(bytes.size());
}

Bytes ToBytes(const Text& text) {
    return Bytes(text.begin(), text.end());
}

Bytes ToBytes(std::int32_t value) {
    auto u = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
}

Bytes BytesLeft(const Bytes& bytes, int n) {
    if (n < 1)
        return {};
    return Bytes(bytes.begin(),
                 bytes.begin() + std::min(bytes.size(), static_cast<std::size_t>(n)));
}

Bytes BytesMid(const Bytes& bytes, int start, int n) {
    if (start < 1 || static_cast<std::size_t>(start) > bytes.size() || n < 1)
        return {};
    std::size_t from = static_cast<std::size_t>(start) - 1;
    std::size_t count = std::min(bytes.size() - from, static_cast<std::size_t>(n));
    return Bytes(bytes.begin() + from, bytes.begin() + from + count);
}

Bytes ReplaceBytes(const Bytes& bytes, const Bytes& search, const Bytes& replacement, int start,
                   int count) {
    std::size_t from = startIndex(start);
    if (search.empty() || count == 0 || from >= bytes.size())
        return bytes;
    Bytes out(bytes.begin(), bytes.begin() + from);
    auto it = bytes.begin() + from;
    while (it != bytes.end()) {
        auto found =
            count != 0 ? std::search(it, bytes.end(), search.begin(), search.end()) : bytes.end();
        out.insert(out.end(), it, found);
        if (found == bytes.end())
            break;
        out.insert(out.end(), replacement.begin(), replacement.end());
        it = found + static_cast<std::ptrdiff_t>(search.size());
        if (count > 0)
            --count;
    }
    return out;
}
