#pragma once
// Module memory from mmap: at the wanted address when it is free (never replacing an
// existing mapping), otherwise anywhere below 4 GiB.

#include "platform/module/module_memory.h"

#include <map>

class MappedModuleMemory final : public ModuleMemory {
  public:
    MappedModuleMemory() = default;
    ~MappedModuleMemory() override;
    MappedModuleMemory(const MappedModuleMemory&) = delete;
    MappedModuleMemory& operator=(const MappedModuleMemory&) = delete;

    std::uint32_t allocate(std::uint32_t address, std::uint32_t size) override;
    [[nodiscard]] bool release(std::uint32_t base) override;
    MemoryRegion region(std::uint32_t address) override;
    std::size_t liveBlocks() const { return blocks_.size(); }

  private:
    std::map<std::uint32_t, std::uint32_t> blocks_; // address -> size
};
