#pragma once
// The services a module loader works with: memory, the call gate and the stand-in
// system libraries. The process has one real set; tests build their own.

#include "platform/module/call_gate.h"
#include "platform/module/stand_in_libraries.h"

struct ModulePlatform {
    ModuleMemory& memory;
    CallGate& gate;
    StandInLibraries& libraries;
};

// mmap memory, one gate, and the stand-in kernel32.dll (GetTickCount).
ModulePlatform& processModulePlatform();
