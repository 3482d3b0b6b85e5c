#include "platform/module/module_memory.h"

#include <algorithm>

ModuleBlock::ModuleBlock(ModuleMemory& memory, std::span<const std::uint8_t> content)
    : memory_(memory) {
    address_ =
        memory.allocate(0, static_cast<std::uint32_t>(std::max<std::size_t>(content.size(), 1)));
    if (address_ != 0)
        std::copy(content.begin(), content.end(), memory.region(address_).bytes.begin());
}

ModuleBlock::~ModuleBlock() {
    if (address_ != 0)
        memory_.release(address_);
}
