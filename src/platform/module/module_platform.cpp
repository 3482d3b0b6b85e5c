#include "platform/module/module_platform.h"

#include "platform/module/mapped_memory.h"

#include <chrono>

namespace {

std::uint32_t tickCount(const NativeCall&) {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct ProcessModules {
    MappedModuleMemory memory;
    CallGate gate{memory};
    StandInLibraries libraries{gate};
    ModulePlatform platform{memory, gate, libraries};

    ProcessModules() { libraries.add("kernel32.dll", "GetTickCount", tickCount); }
};

} // namespace

ModulePlatform& processModulePlatform() {
    static ProcessModules modules;
    return modules.platform;
}
