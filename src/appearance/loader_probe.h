#pragma once
// One pass of untrusted bytes through the module loader, the way a fuzzer drives it:
// map, look up exports by name and by ordinal, read the entry point, unmap. Returns
// true when the bytes mapped. Nothing stays allocated afterwards, also when the image's
// own relocations or imports overwrote its mapped headers (unloadImage keeps such a
// mapping, so the probe releases it itself).

#include "appearance/memory_library.h"

bool probeLoader(ModulePlatform& platform, std::span<const std::uint8_t> bytes);
