#pragma once
// One pass of untrusted bytes through the module loader, the way a fuzzer drives it:
// map, look up exports by name and by ordinal, read the entry point, unmap. Returns
// true when the bytes mapped. Whatever the bytes, nothing stays allocated afterwards
// unless the image's own headers were damaged after mapping (which bytes cannot do).

#include "appearance/memory_library.h"

bool probeLoader(ModulePlatform& platform, std::span<const std::uint8_t> bytes);
