#pragma once
// The call gate: how the program "calls a code address" in module memory without ever
// running foreign machine code. A callable address holds a stub: the gate marker and
// the name of a native routine that the program registered. The gate reads the stub
// (inside a live block only) and runs that routine; every other address is refused.

#include "platform/module/module_memory.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Starts with ud2, so a processor sent there by mistake stops at once.
inline constexpr std::array<std::uint8_t, 8> kGateMarker = {0x0F, 0x0B, 'T', 'V',
                                                            'K',  'G',  'A', 'T'};
inline constexpr std::size_t kMaxRoutineName = 64;

// The stub bytes for a routine: marker, name, terminating zero.
std::vector<std::uint8_t> gateStub(std::string_view routine);

// What a native routine gets: the module memory (to read what arguments point to) and
// the 32-bit arguments of the call.
struct NativeCall {
    ModuleMemory& memory;
    std::span<const std::uint32_t> args;
    std::uint32_t arg(std::size_t index) const { return index < args.size() ? args[index] : 0; }
};
using NativeRoutine = std::function<std::uint32_t(const NativeCall&)>;

class CallGate {
  public:
    explicit CallGate(ModuleMemory& memory) : memory_(memory) {}
    ~CallGate();
    CallGate(const CallGate&) = delete;
    CallGate& operator=(const CallGate&) = delete;

    ModuleMemory& memory() { return memory_; }

    // Makes `routine` callable at every stub that names it (replacing an earlier one).
    void registerRoutine(const std::string& name, NativeRoutine routine);
    void removeRoutine(const std::string& name);
    // Registers the routine and writes a stub for it into a block of its own; the stub's
    // address, 0 when the name is too long or no memory was left.
    std::uint32_t publish(const std::string& name, NativeRoutine routine);

    // The registered routine named by the stub at `address`, or "".
    std::string routineAt(std::uint32_t address);
    // Runs the routine at `address` with the arguments; nothing when the address holds
    // no stub of a registered routine.
    std::optional<std::uint32_t> call(std::uint32_t address, std::span<const std::uint32_t> args);
    std::optional<std::uint32_t> call(std::uint32_t address,
                                      std::initializer_list<std::uint32_t> args) {
        return call(address, std::span(args.begin(), args.size()));
    }

  private:
    ModuleMemory& memory_;
    std::map<std::string, NativeRoutine, std::less<>> routines_;
    std::vector<std::uint32_t> stubs_; // blocks written by publish
};
