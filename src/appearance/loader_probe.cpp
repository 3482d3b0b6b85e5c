#include "appearance/loader_probe.h"

namespace appearance {

bool probeLoader(ModulePlatform& platform, std::span<const std::uint8_t> bytes,
                 std::uint32_t resolver, std::uint32_t userValue) {
    MemoryLibrary library(platform);
    if (!library.loadImage(bytes, resolver, userValue))
        return false;
    for (const char* name : {"SkinH_AttachRes", "skinh_attachres", "1", "2", "0", "-1"})
        library.findExport(name);
    library.entryPointAddress();
    if (!library.unloadImage())
        platform.memory.release(library.imageBase());
    return true;
}

} // namespace appearance
