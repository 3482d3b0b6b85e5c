#pragma once
// The structure of the program's texts: a lead byte 0x81..0xFE and the byte after it form
// one character, so a byte after a lead byte is never taken for an ASCII character of its
// own. ASCII letters are the only letters whose case changes. Pure and constexpr; the
// scans of the text operations, the LRC reader and the player use these.

#include <cstddef>
#include <string>
#include <string_view>

namespace codepage {

constexpr bool isLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

// Byte length of the character that starts at byte i: 2 for a lead byte with its partner,
// 1 otherwise, and 0 for a lone lead byte at the very end, which ends every scan.
constexpr std::size_t charLength(std::string_view text, std::size_t i) {
    if (!isLeadByte(static_cast<unsigned char>(text[i])))
        return 1;
    return i + 1 < text.size() ? 2 : 0;
}

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text with its one-byte characters mapped by `map`; two-byte characters stay, and a
// lone lead byte at the end stays as it is.
template <class Map> std::string mapAsciiLetters(std::string_view text, Map map) {
    std::string out(text);
    for (std::size_t i = 0, n; i < out.size() && (n = charLength(out, i)) != 0; i += n)
        if (n == 1)
            out[i] = map(out[i]);
    return out;
}

inline std::string lowerAscii(std::string_view text) {
    return mapAsciiLetters(text, asciiLower);
}

inline std::string upperAscii(std::string_view text) {
    return mapAsciiLetters(text, asciiUpper);
}

} // namespace codepage
