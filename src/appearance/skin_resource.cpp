#include "appearance/skin_resource.h"

#include "platform/module/le_bytes.h"

#include <algorithm>

namespace appearance {

namespace {

constexpr std::uint8_t kMagic[] = {'.', 'S', 'H', 'E'};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeaderSize = 12;

} // namespace

std::vector<std::uint8_t> encodeSkinResource(const SkinResource& skin) {
    std::size_t used = kHeaderSize + 8 * skin.palette.size() + skin.styleSheet.size();
    if (used > kSkinResourceSize)
        return {};
    std::vector<std::uint8_t> bytes(kSkinResourceSize, 0);
    std::ranges::copy(kMagic, bytes.begin());
    le::put16(bytes, 4, kVersion);
    le::put16(bytes, 6, static_cast<std::uint16_t>(skin.palette.size()));
    le::put32(bytes, 8, static_cast<std::uint32_t>(skin.styleSheet.size()));
    std::size_t at = kHeaderSize;
    for (const SkinColour& colour : skin.palette) {
        le::put32(bytes, at, static_cast<std::uint32_t>(colour.role));
        le::put32(bytes, at + 4, colour.rgb);
        at += 8;
    }
    std::ranges::copy(skin.styleSheet, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

std::optional<SkinResource> decodeSkinResource(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize ||
        !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin()) ||
        le::u16(bytes, 4) != kVersion)
        return std::nullopt;
    std::uint16_t colours = *le::u16(bytes, 6);
    std::uint32_t sheetLength = *le::u32(bytes, 8);
    std::uint64_t sheetStart = kHeaderSize + 8ull * colours;
    if (!le::fits(bytes, sheetStart, sheetLength))
        return std::nullopt;
    SkinResource skin;
    for (std::uint64_t at = kHeaderSize; at < sheetStart; at += 8) {
        std::uint32_t role = *le::u32(bytes, at);
        if (role >= static_cast<std::uint32_t>(SkinRole::Count))
            return std::nullopt;
        skin.palette.push_back({static_cast<SkinRole>(role), *le::u32(bytes, at + 4)});
    }
    skin.styleSheet.assign(reinterpret_cast<const char*>(bytes.data() + sheetStart), sheetLength);
    return skin;
}

} // namespace appearance
