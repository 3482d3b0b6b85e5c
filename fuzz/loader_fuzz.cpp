// libFuzzer target: untrusted bytes through MemoryLibrary (loadImage with and without an
// import resolver, findExport by name and ordinal, entryPointAddress, unloadImage).
// Besides AddressSanitizer's findings, module memory left allocated after a pass is a
// fault.

#include "appearance/loader_probe.h"
#include "loader_fuzz_platform.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzPlatform fuzz;
    std::span<const std::uint8_t> bytes(data, size);
    // The last byte's low bit picks the resolver; the image itself is all of the bytes.
    bool withResolver = size > 0 && (data[size - 1] & 1);
    appearance::probeLoader(fuzz.platform, bytes, withResolver ? fuzz.resolver : 0, 0x5EED);
    if (fuzz.memory.liveBlocks() != fuzz.baseline) {
        std::fprintf(stderr, "module memory left allocated: %zu blocks, %zu expected\n",
                     fuzz.memory.liveBlocks(), fuzz.baseline);
        std::abort();
    }
    fuzz.memory.allocations.clear();
    return 0;
}
