#pragma once
// Writes PE32 (i386) images whose code is call-gate stubs: the build-time generator
// makes the skin engine with it, and the loader's tests make their images with it.
// Layout: headers, then .text (stubs), .data (import address tables, then the pointers
// that need relocating), .rdata (export and import tables), .reloc.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct PeImport {
    std::string library;
    std::vector<std::variant<std::string, std::uint16_t>> procedures; // name or ordinal
};

struct PeExport {
    std::string name; // "" exports by ordinal only
    int stub;         // index into PeDescription::stubs
};

struct PeDescription {
    std::uint32_t imageBase = 0x10000000;
    std::uint32_t sectionAlignment = 0x1000;
    std::uint16_t characteristics = 0x2102; // executable image, 32-bit machine, DLL
    std::vector<std::string> stubs;         // native routine names, one stub each in .text
    int entryStub = -1;                     // the entry point's stub; -1: AddressOfEntryPoint 0
    std::string moduleName = "module.dll";  // the export directory's name
    std::uint32_t ordinalBase = 1;
    std::vector<PeExport> exports; // ordinal = ordinalBase + position
    std::vector<PeImport> imports;
    std::vector<int> pointers; // stubs whose absolute address is stored in .data, relocated
};

struct PeImage {
    std::vector<std::uint8_t> bytes;
    std::uint32_t ntOffset = 0;           // e_lfanew
    std::uint32_t sectionTableOffset = 0; // file offset of the first section header
    std::vector<std::uint32_t> stubRvas;
    std::vector<std::vector<std::uint32_t>> importSlotRvas; // per import, per procedure
    std::vector<std::uint32_t> pointerRvas;
    std::uint32_t sizeOfImage = 0;
};

// Field offsets inside the 248 bytes of NT headers.
namespace pe {
inline constexpr std::uint32_t kNumberOfSections = 6;
inline constexpr std::uint32_t kCharacteristics = 22;
inline constexpr std::uint32_t kEntryPoint = 40;
inline constexpr std::uint32_t kImageBase = 52;
inline constexpr std::uint32_t kSectionAlignment = 56;
inline constexpr std::uint32_t kSizeOfImage = 80;
inline constexpr std::uint32_t kDirectories = 120; // 16 entries of (VirtualAddress, Size)
inline constexpr std::uint32_t kExportDirectory = 0;
inline constexpr std::uint32_t kImportDirectory = 1;
inline constexpr std::uint32_t kRelocationDirectory = 5;
} // namespace pe

PeImage buildPeImage(const PeDescription& description);
