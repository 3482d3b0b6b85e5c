#pragma once
// Memory for mapped module images, addressed like on a 32-bit system: every block lies
// below 4 GiB and is named by its 32-bit address. The blocks are readable and writable
// but never executable: nothing mapped here is ever run as machine code.

#include <cstdint>
#include <span>

// One live block: its address and its bytes. Empty when there is no block.
struct MemoryRegion {
    std::uint32_t base = 0;
    std::span<std::uint8_t> bytes;

    explicit operator bool() const { return !bytes.empty(); }
    // The bytes from `address` to the end of the block; empty when outside it.
    std::span<std::uint8_t> from(std::uint32_t address) const {
        if (address < base || address - base >= bytes.size())
            return {};
        return bytes.subspan(address - base);
    }
};

// Used from the user-interface thread only.
class ModuleMemory {
  public:
    virtual ~ModuleMemory() = default;
    // Reserves `size` zeroed bytes exactly at `address`, or anywhere when `address` is 0.
    // Returns the block's address, 0 on failure.
    virtual std::uint32_t allocate(std::uint32_t address, std::uint32_t size) = 0;
    // Frees the block that starts at `base`; false when there is none.
    [[nodiscard]] virtual bool release(std::uint32_t base) = 0;
    // The live block holding `address`, or an empty region. Every access to module
    // memory goes through this, so no read or write leaves a live block.
    virtual MemoryRegion region(std::uint32_t address) = 0;
};

// A block that lives for one scope, holding the given bytes (texts passed by address).
class ModuleBlock {
  public:
    ModuleBlock(ModuleMemory& memory, std::span<const std::uint8_t> content);
    ~ModuleBlock();
    ModuleBlock(const ModuleBlock&) = delete;
    ModuleBlock& operator=(const ModuleBlock&) = delete;
    std::uint32_t address() const { return address_; } // 0 when it could not be made

  private:
    ModuleMemory& memory_;
    std::uint32_t address_ = 0;
};
