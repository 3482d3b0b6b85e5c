#include "platform/module/mapped_memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;

void* mapAt(std::uint64_t address, std::size_t size, int flags) {
    void* block = mmap(reinterpret_cast<void*>(address), size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void* mapExactly(std::uint64_t address, std::size_t size) {
    if (address % static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) != 0)
        return nullptr;
    void* block = mapAt(address, size, MAP_FIXED_NOREPLACE);
    // Kernels before 4.17 take the flag as a mere hint and may map elsewhere.
    if (block && reinterpret_cast<std::uintptr_t>(block) != address) {
        munmap(block, size);
        return nullptr;
    }
    return block;
}

bool belowFourGiB(const void* block, std::size_t size) {
    return reinterpret_cast<std::uintptr_t>(block) + size <= kFourGiB;
}

void* mapLow(std::size_t size) {
#ifdef MAP_32BIT
    if (void* block = mapAt(0, size, MAP_32BIT)) {
        if (belowFourGiB(block, size))
            return block;
        munmap(block, size);
    }
#endif
    // Without MAP_32BIT, or once its lowest 2 GiB are full, try free spots one by one.
    constexpr std::uint64_t step = std::uint64_t{1} << 24;
    for (std::uint64_t hint = step; hint + size <= kFourGiB; hint += step)
        if (void* block = mapExactly(hint, size))
            return block;
    return nullptr;
}

} // namespace

MappedModuleMemory::~MappedModuleMemory() {
    for (auto [base, size] : blocks_)
        munmap(reinterpret_cast<void*>(static_cast<std::uintptr_t>(base)), size);
}

std::uint32_t MappedModuleMemory::allocate(std::uint32_t address, std::uint32_t size) {
    if (size == 0 || address + std::uint64_t{size} > kFourGiB)
        return 0;
    void* block = address != 0 ? mapExactly(address, size) : mapLow(size);
    if (!block)
        return 0;
    auto base = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block));
    blocks_[base] = size;
    return base;
}

bool MappedModuleMemory::release(std::uint32_t base) {
    auto found = blocks_.find(base);
    if (found == blocks_.end() ||
        munmap(reinterpret_cast<void*>(static_cast<std::uintptr_t>(base)), found->second) != 0)
        return false;
    blocks_.erase(found);
    return true;
}

MemoryRegion MappedModuleMemory::region(std::uint32_t address) {
    auto after = blocks_.upper_bound(address);
    if (after == blocks_.begin())
        return {};
    auto [base, size] = *std::prev(after);
    if (address - base >= size)
        return {};
    auto* start = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(base));
    return {base, std::span(start, size)};
}
