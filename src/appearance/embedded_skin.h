#pragma once
// The skin engine image and the built-in skin resource, generated at build time
// (tools/make_skin_engine.cpp) and compiled into the program.

#include <cstdint>
#include <span>

namespace appearance {

std::span<const std::uint8_t> embeddedSkinEngine();
std::span<const std::uint8_t> builtInSkinResource();

// Where the engine keeps what its entry routine checks on attach (relative addresses).
struct SkinEngineLayout {
    std::uint32_t entryRva;       // the DllMain stub
    std::uint32_t selfPointerRva; // holds the absolute address of the DllMain stub
    std::uint32_t tickSlotRva;    // import slot of kernel32.dll!GetTickCount
};
extern const SkinEngineLayout kSkinEngineLayout;

} // namespace appearance
