#pragma once
// A PE32 module mapped from bytes in memory by our own loader: headers, sections, base
// relocations, imports (through an optional resolver, else the stand-in system
// libraries), the DLL entry, and export lookup by name or ordinal. Every read is bounded
// by the input bytes or by the mapped block, so a damaged image fails cleanly. Code
// addresses are only ever called through the call gate.
//
// Copying gives a second object for the same mapping; destroying one leaves the mapping
// in place (the program never unmaps its skin engine).

#include "platform/module/module_platform.h"
#include "text/text.h"

namespace appearance {

class MemoryLibrary {
  public:
    MemoryLibrary() = default; // on the process's module platform
    explicit MemoryLibrary(ModulePlatform& platform) : platform_(&platform) {}

    // The destroy operation of the program's end: the mapping stays where it is.
    void destroy() {}

    // Maps the image, unloading a mapped one first (one whose mapped headers were
    // overwritten is released without its detach call). `resolver` is a code address called
    // with (library name address, procedure name address, userValue) for each import; it
    // returns the procedure's address, or 0 to let the stand-in libraries answer. True
    // when an image is mapped afterwards.
    [[nodiscard]] bool loadImage(std::span<const std::uint8_t> bytes, std::uint32_t resolver = 0,
                                 std::uint32_t userValue = 0);
    // True when nothing is mapped afterwards; a mapping whose headers no longer carry
    // their signatures is kept.
    bool unloadImage();
    // The export's address by exact name, or by ordinal written in decimal; 0 if absent.
    std::uint32_t findExport(const Text& name) const;
    // Base plus AddressOfEntryPoint; 0 when nothing is mapped.
    std::uint32_t entryPointAddress() const;
    std::uint32_t imageBase() const { return handle_; }
    ModulePlatform& platform() const { return platform_ ? *platform_ : processModulePlatform(); }

  private:
    std::uint32_t map(std::span<const std::uint8_t> bytes, std::uint32_t resolver,
                      std::uint32_t userValue);
    std::span<std::uint8_t> mapped() const;

    ModulePlatform* platform_ = nullptr;
    std::uint32_t handle_ = 0;
};

} // namespace appearance
