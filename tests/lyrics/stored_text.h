#pragma once
// Lyric file contents: one text stored in each encoding that lyric files come in.

#include "platform/codepage/codepage.h"
#include "text/text.h"

#include <QString>
#include <string>
#include <utility>

enum class Storage { Gbk, Utf8, Utf8Mark, Utf16LE, Utf16BE };

// The file content of `text` stored in `form`. GBK comes from the code page, UTF-8 from
// Qt, UTF-16 byte by byte.
inline Bytes stored(const std::u16string& text, Storage form) {
    switch (form) {
    case Storage::Gbk: {
        const std::string local = codepage::utf16ToLocal(text);
        return Bytes(local.begin(), local.end());
    }
    case Storage::Utf8:
    case Storage::Utf8Mark: {
        const QByteArray utf8 = QString::fromStdU16String(text).toUtf8();
        Bytes bytes = form == Storage::Utf8Mark ? Bytes{0xEF, 0xBB, 0xBF} : Bytes{};
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
        return bytes;
    }
    case Storage::Utf16LE:
    case Storage::Utf16BE: {
        const bool little = form == Storage::Utf16LE;
        Bytes bytes = little ? Bytes{0xFF, 0xFE} : Bytes{0xFE, 0xFF};
        for (char16_t unit : text) {
            const auto low = static_cast<std::uint8_t>(unit & 0xFF);
            const auto high = static_cast<std::uint8_t>(unit >> 8);
            bytes.push_back(little ? low : high);
            bytes.push_back(little ? high : low);
        }
        return bytes;
    }
    }
    return {};
}

inline constexpr std::pair<Storage, const char*> kStoredForms[] = {
    {Storage::Gbk, "GBK"},
    {Storage::Utf8, "UTF-8 without mark"},
    {Storage::Utf8Mark, "UTF-8 with mark"},
    {Storage::Utf16LE, "UTF-16LE"},
    {Storage::Utf16BE, "UTF-16BE"}};
