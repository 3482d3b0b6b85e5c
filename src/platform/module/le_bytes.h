#pragma once
// Little-endian fields inside a block of bytes. Every read and write checks that the
// whole field lies inside the block, so a damaged offset fails instead of straying.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

namespace le {

inline bool fits(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

inline std::optional<std::uint16_t> u16(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    if (!fits(bytes, offset, 2))
        return std::nullopt;
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline std::optional<std::uint32_t> u32(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    if (!fits(bytes, offset, 4))
        return std::nullopt;
    return static_cast<std::uint32_t>(bytes[offset]) | bytes[offset + 1] << 8 |
           bytes[offset + 2] << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

inline bool put16(std::span<std::uint8_t> bytes, std::uint64_t offset, std::uint16_t value) {
    if (!fits(bytes, offset, 2))
        return false;
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    return true;
}

inline bool put32(std::span<std::uint8_t> bytes, std::uint64_t offset, std::uint32_t value) {
    if (!fits(bytes, offset, 4))
        return false;
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return true;
}

// The zero-terminated text at offset, at most maxLength bytes before its zero; nothing
// when the zero does not come in time.
inline std::optional<std::string> cString(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                          std::size_t maxLength) {
    if (offset >= bytes.size())
        return std::nullopt;
    std::size_t limit = std::min<std::uint64_t>(bytes.size() - offset, maxLength + 1);
    const auto* start = bytes.data() + offset;
    const void* zero = std::memchr(start, 0, limit);
    if (!zero)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(start),
                       static_cast<const std::uint8_t*>(zero) - start);
}

} // namespace le
