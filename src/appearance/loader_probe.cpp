#include "appearance/loader_probe.h"

bool probeLoader(ModulePlatform& platform, std::span<const std::uint8_t> bytes) {
    MemoryLibrary library(platform);
    if (!library.loadImage(bytes))
        return false;
    for (const char* name : {"SkinH_AttachRes", "skinh_attachres", "1", "2", "0", "-1"})
        library.findExport(name);
    library.entryPointAddress();
    if (!library.unloadImage())
        platform.memory.release(library.imageBase());
    return true;
}
