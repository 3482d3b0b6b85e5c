#pragma once
// One pass of untrusted bytes through the module loader, the way a fuzzer drives it:
// map (with the given import resolver, if any), look up exports by name and by ordinal,
// read the entry point, unmap. Returns true when the bytes mapped. Nothing stays
// allocated afterwards, also when the image's own relocations or imports overwrote its
// mapped headers (unloadImage keeps such a mapping, so the probe releases it itself).

#include "appearance/memory_library.h"

namespace appearance {

bool probeLoader(ModulePlatform& platform, std::span<const std::uint8_t> bytes,
                 std::uint32_t resolver = 0, std::uint32_t userValue = 0);

} // namespace appearance
