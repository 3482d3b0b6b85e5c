#include "loader_fuzz_platform.h"

#include "platform/module/le_bytes.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The loader promised the resolver texts inside module memory; anything else is a fault
// of the loader, reported as a crash so the fuzzer keeps the input.
std::string textAt(ModuleMemory& memory, std::uint32_t address) {
    std::optional<std::string> text =
        le::cString(memory.region(address).from(address), 0, kMaxRoutineName * 64);
    if (!text) {
        std::fprintf(stderr, "resolver got no text at 0x%08x\n", address);
        std::abort();
    }
    return *text;
}

} // namespace

FuzzPlatform::FuzzPlatform() {
    // Images of a few MiB are plenty: larger blocks would only make each run slow.
    memory.maxSize = 4u << 20;
    gate.registerRoutine(kFuzzEntry, [](const NativeCall&) { return 1u; });
    gate.registerRoutine(kFuzzRefusingEntry, [](const NativeCall&) { return 0u; });
    gate.registerRoutine(kFuzzExport, [](const NativeCall&) { return 0u; });
    libraries.add("kernel32.dll", "GetTickCount", [](const NativeCall&) { return 1u; });
    libraries.add("kernel32.dll", "Sleep", [](const NativeCall&) { return 0u; });
    // Answers "Resolved" itself and leaves everything else to the libraries.
    std::uint32_t resolved = gate.publish("fuzz!resolved", [](const NativeCall&) { return 0u; });
    resolver = gate.publish("fuzz!resolver", [resolved](const NativeCall& call) {
        textAt(call.memory, call.arg(0));
        return textAt(call.memory, call.arg(1)) == "Resolved" ? resolved : 0u;
    });
    baseline = memory.liveBlocks();
}
