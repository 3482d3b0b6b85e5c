#include "platform/module/call_gate.h"

#include "platform/module/le_bytes.h"

#include <algorithm>

std::vector<std::uint8_t> gateStub(std::string_view routine) {
    std::vector<std::uint8_t> stub(kGateMarker.size() + routine.size() + 1, 0);
    std::ranges::copy(kGateMarker, stub.begin());
    std::ranges::copy(routine, stub.begin() + kGateMarker.size());
    return stub;
}

CallGate::~CallGate() {
    for (std::uint32_t stub : stubs_)
        memory_.release(stub);
}

void CallGate::registerRoutine(const std::string& name, NativeRoutine routine) {
    routines_[name] = std::move(routine);
}

void CallGate::removeRoutine(const std::string& name) {
    routines_.erase(name);
}

std::uint32_t CallGate::publish(const std::string& name, NativeRoutine routine) {
    if (name.empty() || name.size() > kMaxRoutineName)
        return 0;
    std::vector<std::uint8_t> stub = gateStub(name);
    std::uint32_t address = memory_.allocate(0, static_cast<std::uint32_t>(stub.size()));
    if (address == 0)
        return 0;
    std::ranges::copy(stub, memory_.region(address).bytes.begin());
    stubs_.push_back(address);
    registerRoutine(name, std::move(routine));
    return address;
}

std::string CallGate::routineAt(std::uint32_t address) {
    std::span<const std::uint8_t> bytes = memory_.region(address).from(address);
    if (bytes.size() < kGateMarker.size() ||
        !std::equal(kGateMarker.begin(), kGateMarker.end(), bytes.begin()))
        return {};
    std::optional<std::string> name = le::cString(bytes, kGateMarker.size(), kMaxRoutineName);
    if (!name || !routines_.contains(*name))
        return {};
    return *name;
}

std::optional<std::uint32_t> CallGate::call(std::uint32_t address,
                                            std::span<const std::uint32_t> args) {
    std::string name = routineAt(address);
    if (name.empty())
        return std::nullopt;
    // A copy: the routine may register or remove routines while it runs.
    NativeRoutine routine = routines_.find(name)->second;
    return routine(NativeCall{memory_, args});
}
