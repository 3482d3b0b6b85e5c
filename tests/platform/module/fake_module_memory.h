#pragma once
// Module memory simulated on the heap, in an address space of its own: blocks are
// placed at the asked address or from 0x30000000 up. Switches make allocations or
// releases fail, and every allocation is recorded.

#include "platform/module/module_memory.h"

#include <map>
#include <vector>

class FakeModuleMemory : public ModuleMemory {
  public:
    struct Allocation {
        std::uint32_t address, size;
        bool operator==(const Allocation&) const = default;
    };
    std::vector<Allocation> allocations;
    bool refuseExact = false;    // the wanted address is taken
    bool refuseAnywhere = false; // no room anywhere
    bool refuseRelease = false;
    std::uint32_t maxSize = 64u << 20; // larger blocks fail, as in a crowded address space

    std::uint32_t allocate(std::uint32_t address, std::uint32_t size) override {
        allocations.push_back({address, size});
        if (size == 0 || size > maxSize)
            return 0;
        if (address != 0 && (refuseExact || !isFree(address, size)))
            return 0;
        if (address == 0 && (refuseAnywhere || (address = findFree(size)) == 0))
            return 0;
        blocks_[address].assign(size, 0);
        return address;
    }
    bool release(std::uint32_t base) override { return !refuseRelease && blocks_.erase(base) == 1; }
    MemoryRegion region(std::uint32_t address) override {
        auto after = blocks_.upper_bound(address);
        if (after == blocks_.begin())
            return {};
        auto& [base, bytes] = *std::prev(after);
        if (address - base >= bytes.size())
            return {};
        return {base, std::span(bytes)};
    }
    std::size_t liveBlocks() const { return blocks_.size(); }

  private:
    bool isFree(std::uint64_t address, std::uint64_t size) const {
        if (address + size > (std::uint64_t{1} << 32))
            return false;
        for (const auto& [base, bytes] : blocks_)
            if (address < base + bytes.size() && base < address + size)
                return false;
        return true;
    }
    std::uint32_t findFree(std::uint32_t size) const {
        for (std::uint64_t address = 0x30000000; address + size <= (std::uint64_t{1} << 32);
             address += 0x10000)
            if (isFree(address, size))
                return static_cast<std::uint32_t>(address);
        return 0;
    }

    std::map<std::uint32_t, std::vector<std::uint8_t>> blocks_;
};
