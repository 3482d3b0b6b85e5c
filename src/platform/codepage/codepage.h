#pragma once
// The local code page. Texts inside the program are GBK; at the file system and at the
// widgets they cross through GB18030, which agrees with GBK on every GBK character and
// also encodes everything outside it (four-byte sequences), so no file name is lost.
// A conversion never fails a whole text: a byte sequence that cannot be converted
// becomes U+FFFD (towards Unicode) or "?" (towards the code page), and the rest goes on.
// Any thread may convert at any time: each thread keeps converters of its own.

#include <optional>
#include <string>
#include <string_view>

namespace codepage {

std::string localToUtf8(std::string_view local);
std::string utf8ToLocal(std::string_view utf8);
std::string utf16ToLocal(std::u16string_view utf16);
// UTF-16 as raw bytes in the given byte order (the content of a UTF-16 file after its
// mark); an odd last byte is a cut-short unit and becomes "?".
enum class ByteOrder { LittleEndian, BigEndian };
std::string utf16ToLocal(std::string_view bytes, ByteOrder order);
std::u16string localToUtf16(std::string_view local);
// `bytes` in the encoding that iconv knows by `encoding` (windows-1250, big5, shift_jis,
// ...), in the code page; nothing when iconv knows no such encoding. The name comes from
// files: only letters, digits and "-_.:+" are taken, never a path.
std::optional<std::string> namedToLocal(std::string_view bytes, std::string_view encoding);

} // namespace codepage
