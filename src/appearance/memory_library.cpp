#include "appearance/memory_library.h"

#include "platform/module/le_bytes.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace appearance {

namespace {

constexpr std::uint32_t kNtHeadersSize = 248;
constexpr std::uint32_t kSectionHeaderSize = 40;
constexpr std::uint16_t kExecutableImage = 0x0002;
constexpr std::uint16_t kDll = 0x2000;
constexpr std::uint32_t kProcessAttach = 1;
constexpr std::uint32_t kProcessDetach = 0;
constexpr std::size_t kMaxImportName = 4096;

struct Headers {
    std::uint32_t ntOffset;
    std::uint16_t sections;
    std::uint16_t characteristics;
    std::uint32_t entryPoint;
    std::uint32_t imageBase;
    std::uint32_t sectionAlignment;
    std::uint32_t sizeOfImage;
    std::uint32_t directoryAddress[16];
    std::uint32_t directorySize[16];

    std::uint64_t sectionTableEnd() const {
        return std::uint64_t{ntOffset} + kNtHeadersSize + kSectionHeaderSize * sections;
    }
    bool callsEntry() const { return (characteristics & kDll) && entryPoint != 0; }
};

// The DOS and NT headers at the start of `image`; nothing when they do not fit or a
// signature is wrong.
std::optional<Headers> readHeaders(std::span<const std::uint8_t> image) {
    if (image.size() < 64 || le::u16(image, 0) != 0x5A4D)
        return std::nullopt;
    std::uint32_t ntOffset = *le::u32(image, 60);
    if (!le::fits(image, ntOffset, kNtHeadersSize))
        return std::nullopt;
    auto nt = image.subspan(ntOffset, kNtHeadersSize);
    if (le::u32(nt, 0) != 0x00004550)
        return std::nullopt;
    Headers h{ntOffset,
              *le::u16(nt, 6),
              *le::u16(nt, 22),
              *le::u32(nt, 40),
              *le::u32(nt, 52),
              *le::u32(nt, 56),
              *le::u32(nt, 80),
              {},
              {}};
    for (int i = 0; i < 16; ++i) {
        h.directoryAddress[i] = *le::u32(nt, 120 + 8 * i);
        h.directorySize[i] = *le::u32(nt, 124 + 8 * i);
    }
    return h;
}

struct SectionHeader {
    std::uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
};

// Adds `delta` to every 32-bit absolute address the relocation blocks name. The walk
// ends at a block with address 0 or at the end of the table; a block that leaves the
// image, or one too short to move on, fails the load.
bool relocate(std::span<std::uint8_t> image, std::uint64_t table, std::uint64_t tableEnd,
              std::uint32_t delta) {
    for (std::uint64_t block = table; block < tableEnd;) {
        std::optional<std::uint32_t> page = le::u32(image, block);
        std::optional<std::uint32_t> blockSize = le::u32(image, block + 4);
        if (!page || !blockSize)
            return false;
        if (*page == 0)
            return true;
        if (*blockSize < 8 || !le::fits(image, block, *blockSize))
            return false;
        for (std::uint64_t at = block + 8; at + 2 <= block + *blockSize; at += 2) {
            std::uint16_t entry = *le::u16(image, at);
            if ((entry & 0xF000) != 0x3000)
                continue;
            std::uint64_t target = std::uint64_t{*page} + (entry & 0x0FFF);
            std::optional<std::uint32_t> value = le::u32(image, target);
            if (!value)
                return false;
            le::put32(image, target, *value + delta);
        }
        block += *blockSize;
    }
    return true;
}

// Fills each import slot with the procedure's address from the resolver, else from the
// stand-in libraries. The first procedure that neither knows fails the load.
bool bindImports(ModulePlatform& platform, std::span<std::uint8_t> image, std::uint32_t base,
                 std::uint64_t descriptor, std::uint32_t resolver, std::uint32_t userValue) {
    for (;; descriptor += 20) {
        std::optional<std::uint32_t> nameRva = le::u32(image, descriptor + 12);
        std::optional<std::uint32_t> firstSlot = le::u32(image, descriptor + 16);
        if (!nameRva || !firstSlot)
            return false;
        if (*firstSlot == 0)
            return true;
        std::optional<std::string> libraryName = le::cString(image, *nameRva, kMaxImportName);
        if (!libraryName)
            return false;
        std::uint32_t library = platform.libraries.loadLibrary(*libraryName);
        for (std::uint64_t slot = *firstSlot;; slot += 4) {
            std::optional<std::uint32_t> value = le::u32(image, slot);
            if (!value)
                return false;
            if (*value == 0)
                break;
            std::uint32_t address = 0;
            if (*value & 0x80000000u) {
                auto ordinal = static_cast<std::uint16_t>(*value & 0xFFFF);
                Text number = ToText(ordinal);
                ModuleBlock text(platform.memory,
                                 std::span(reinterpret_cast<const std::uint8_t*>(number.c_str()),
                                           number.size() + 1));
                if (resolver != 0)
                    address =
                        platform.gate.call(resolver, {base + *nameRva, text.address(), userValue})
                            .value_or(0);
                if (address == 0)
                    address = platform.libraries.procAddress(library, ordinal);
            } else {
                std::uint64_t nameAt = std::uint64_t{*value} + 2; // after the 16-bit hint
                std::optional<std::string> name = le::cString(image, nameAt, kMaxImportName);
                if (!name)
                    return false;
                if (resolver != 0)
                    address =
                        platform.gate
                            .call(resolver, {base + *nameRva,
                                             base + static_cast<std::uint32_t>(nameAt), userValue})
                            .value_or(0);
                if (address == 0)
                    address = platform.libraries.procAddress(library, *name);
            }
            if (address == 0)
                return false;
            le::put32(image, slot, address);
        }
    }
}

} // namespace

bool MemoryLibrary::loadImage(std::span<const std::uint8_t> bytes, std::uint32_t resolver,
                              std::uint32_t userValue) {
    // A mapping that cannot be unloaded (its headers were overwritten) is released
    // without its detach call: once handle_ moves on, nothing could ever free it.
    if (handle_ != 0 && !unloadImage())
        platform().memory.release(handle_);
    handle_ = map(bytes, resolver, userValue);
    return handle_ != 0;
}

std::uint32_t MemoryLibrary::map(std::span<const std::uint8_t> bytes, std::uint32_t resolver,
                                 std::uint32_t userValue) {
    std::optional<Headers> h = readHeaders(bytes);
    if (!h || !(h->characteristics & kExecutableImage) || bytes.size() < h->sectionTableEnd())
        return 0;
    std::vector<SectionHeader> sections;
    for (std::uint64_t at = h->ntOffset + std::uint64_t{kNtHeadersSize}; at < h->sectionTableEnd();
         at += kSectionHeaderSize)
        sections.push_back({*le::u32(bytes, at + 8), *le::u32(bytes, at + 12),
                            *le::u32(bytes, at + 16), *le::u32(bytes, at + 20)});

    // The image's extent: SizeOfImage, raised to cover every section's aligned end.
    std::uint64_t size = h->sizeOfImage;
    for (const SectionHeader& s : sections) {
        if (h->sectionAlignment == 0)
            return 0;
        std::uint64_t end = std::uint64_t{s.virtualAddress} +
                            std::max<std::uint32_t>(s.rawSize, s.virtualSize & 0xFFFF);
        std::uint64_t alignment = h->sectionAlignment;
        size = std::max(size, (end + alignment - 1) / alignment * alignment);
    }
    if (size == 0 || size > 0xFFFFFFFFu || size < h->sectionTableEnd())
        return 0;
    // The entry is called at base + entryPoint: beyond the image that address is some
    // other module's code (or, wrapped past 4 GiB, anything at all), never this DLL's.
    if (h->callsEntry() && h->entryPoint >= size)
        return 0;

    ModuleMemory& memory = platform().memory;
    auto imageSize = static_cast<std::uint32_t>(size);
    std::uint32_t base = memory.allocate(h->imageBase, imageSize);
    if (base == 0)
        base = memory.allocate(0, imageSize);
    if (base == 0)
        return 0;
    std::span<std::uint8_t> image = memory.region(base).bytes.first(imageSize);
    auto fail = [&] {
        memory.release(base);
        return 0u;
    };

    std::copy_n(bytes.begin(), h->sectionTableEnd(), image.begin());
    for (const SectionHeader& s : sections) {
        if (s.rawSize == 0 || s.virtualAddress == 0)
            continue;
        if (!le::fits(bytes, s.rawOffset, s.rawSize) ||
            !le::fits(image, s.virtualAddress, s.rawSize))
            return fail();
        std::copy_n(bytes.begin() + s.rawOffset, s.rawSize, image.begin() + s.virtualAddress);
    }
    // Applied also when the image sits at its preferred base (delta 0).
    const int relocations = 5, imports = 1;
    if (h->directorySize[relocations] > 0 &&
        !relocate(image, h->directoryAddress[relocations],
                  std::uint64_t{h->directoryAddress[relocations]} + h->directorySize[relocations],
                  base - h->imageBase))
        return fail();
    if (h->directoryAddress[imports] > 0 &&
        !bindImports(platform(), image, base, h->directoryAddress[imports], resolver, userValue))
        return fail();
    // An entry point of 0 would be the headers: such a DLL has no entry to call.
    if (h->callsEntry()) {
        std::uint32_t entry = base + h->entryPoint;
        if (platform().gate.call(entry, {base, kProcessAttach, 0}).value_or(0) == 0) {
            platform().gate.call(entry, {base, kProcessDetach, 0});
            return fail();
        }
    }
    return base;
}

std::span<std::uint8_t> MemoryLibrary::mapped() const {
    if (handle_ == 0)
        return {};
    return platform().memory.region(handle_).from(handle_);
}

bool MemoryLibrary::unloadImage() {
    if (handle_ == 0)
        return true;
    std::optional<Headers> h = readHeaders(mapped());
    if (!h)
        return false;
    if (h->callsEntry())
        platform().gate.call(handle_ + h->entryPoint, {handle_, kProcessDetach, 0});
    if (platform().memory.release(handle_))
        handle_ = 0;
    return handle_ == 0;
}

std::uint32_t MemoryLibrary::findExport(const Text& name) const {
    std::span<std::uint8_t> image = mapped();
    std::optional<Headers> h = readHeaders(image);
    const int exports = 0;
    if (!h || h->directorySize[exports] == 0)
        return 0;
    std::uint64_t directory = h->directoryAddress[exports];
    std::optional<std::uint32_t> ordinalBase = le::u32(image, directory + 16);
    std::optional<std::uint32_t> functionCount = le::u32(image, directory + 20);
    std::optional<std::uint32_t> nameCount = le::u32(image, directory + 24);
    std::optional<std::uint32_t> functions = le::u32(image, directory + 28);
    std::optional<std::uint32_t> names = le::u32(image, directory + 32);
    std::optional<std::uint32_t> ordinals = le::u32(image, directory + 36);
    if (!ordinals) // the last field: the directory fits
        return 0;
    auto function = [&](std::uint64_t index) -> std::uint32_t {
        if (index >= *functionCount)
            return 0;
        std::optional<std::uint32_t> rva = le::u32(image, *functions + 4 * index);
        return rva && *rva != 0 ? handle_ + *rva : 0;
    };

    if (ToText(ToInteger(name)) == name) {
        std::int64_t index = std::int64_t{ToInteger(name)} - *ordinalBase;
        return index < 0 ? 0 : function(static_cast<std::uint64_t>(index));
    }
    // The names lie back to back in table order: each starts after the one before.
    std::optional<std::uint32_t> nameAt = *nameCount > 0 ? le::u32(image, *names) : std::nullopt;
    if (!nameAt)
        return 0;
    std::uint64_t at = *nameAt;
    for (std::uint64_t i = 0; i < *nameCount; ++i) {
        std::optional<std::string> exported = le::cString(image, at, image.size());
        std::optional<std::uint16_t> ordinal = le::u16(image, *ordinals + 2 * i);
        if (!exported || !ordinal)
            return 0;
        if (*exported == name)
            if (std::uint32_t address = function(*ordinal))
                return address;
        at += exported->size() + 1;
    }
    return 0;
}

std::uint32_t MemoryLibrary::entryPointAddress() const {
    std::optional<Headers> h = readHeaders(mapped());
    return h ? handle_ + h->entryPoint : 0;
}

} // namespace appearance
