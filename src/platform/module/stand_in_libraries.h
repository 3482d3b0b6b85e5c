#pragma once
// The system libraries that mapped images import from, standing in for LoadLibraryA and
// GetProcAddress: each library is a table of native routines the program provides,
// published through the call gate. Library names are matched regardless of case, with
// or without ".dll"; procedure names exactly. Ordinals count from 1 in the order the
// procedures were added.

#include "platform/module/call_gate.h"

#include <string>
#include <string_view>
#include <vector>

class StandInLibraries {
  public:
    explicit StandInLibraries(CallGate& gate) : gate_(gate) {}
    ~StandInLibraries();
    StandInLibraries(const StandInLibraries&) = delete;
    StandInLibraries& operator=(const StandInLibraries&) = delete;

    // False when the procedure already exists or could not be published.
    bool add(std::string_view library, const std::string& procedure, NativeRoutine routine);

    // LoadLibraryA: the library's handle, 0 for a library the program does not provide.
    std::uint32_t loadLibrary(std::string_view name);
    // GetProcAddress by name or by ordinal: the procedure's callable address, or 0.
    std::uint32_t procAddress(std::uint32_t module, std::string_view procedure);
    std::uint32_t procAddress(std::uint32_t module, std::uint16_t ordinal);

  private:
    struct Procedure {
        std::string name;
        std::uint32_t address;
    };
    struct Library {
        std::string name;     // normalised
        std::uint32_t handle; // a block holding the name, so the handle is a real address
        std::vector<Procedure> procedures;
    };
    Library* find(std::uint32_t handle);

    CallGate& gate_;
    std::vector<Library> libraries_;
};
