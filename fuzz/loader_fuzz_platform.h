#pragma once
// What the loader's fuzz target runs on, shared with the seed writer: heap-backed module
// memory (so AddressSanitizer sees every stray read or write), the routines the seed
// images' stubs name, a stand-in kernel32 and an import resolver.

#include "platform/module/fake_module_memory.h"
#include "platform/module/module_platform.h"

#include <string>

// Stub names the seeds use: an entry that accepts the attach and one that refuses it.
inline constexpr const char* kFuzzEntry = "fuzz!entry";
inline constexpr const char* kFuzzRefusingEntry = "fuzz!refuse";
inline constexpr const char* kFuzzExport = "fuzz!export";

struct FuzzPlatform {
    FakeModuleMemory memory;
    CallGate gate{memory};
    StandInLibraries libraries{gate};
    ModulePlatform platform{memory, gate, libraries};
    std::uint32_t resolver = 0;
    std::size_t baseline = 0; // blocks the gate and the libraries hold

    FuzzPlatform();
};
