#pragma once
// Our skin resource format (".SHE"): a palette and a Qt style sheet, padded with zeros
// to a fixed size. All fields little-endian:
//   ".SHE"  u16 version (1)  u16 colour count  u32 style sheet length
//   colour count x (u32 role, u32 RGB with red in the low byte)
//   style sheet (UTF-8), then zeros up to kSkinResourceSize.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace appearance {

inline constexpr std::size_t kSkinResourceSize = 8224;

enum class SkinRole : std::uint32_t {
    Window,
    WindowText,
    Base,
    AlternateBase,
    Text,
    Button,
    ButtonText,
    BrightText,
    Highlight,
    HighlightedText,
    Light,
    Midlight,
    Mid,
    Dark,
    Shadow,
    ToolTipBase,
    ToolTipText,
    Link,
    PlaceholderText,
    Count
};

struct SkinColour {
    SkinRole role;
    std::uint32_t rgb; // red in the low byte
    bool operator==(const SkinColour&) const = default;
};

struct SkinResource {
    std::vector<SkinColour> palette;
    std::string styleSheet;
    bool operator==(const SkinResource&) const = default;
};

// Exactly kSkinResourceSize bytes; empty when the skin does not fit.
std::vector<std::uint8_t> encodeSkinResource(const SkinResource& skin);
// Nothing when the bytes are not a well-formed resource (any length that holds it all).
std::optional<SkinResource> decodeSkinResource(std::span<const std::uint8_t> bytes);

} // namespace appearance
