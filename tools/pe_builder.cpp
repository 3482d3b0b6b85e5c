#include "pe_builder.h"

#include "platform/module/call_gate.h"
#include "platform/module/le_bytes.h"

#include <algorithm>
#include <map>

namespace {

constexpr std::uint32_t kNtOffset = 0x80;
constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSizeOfHeaders = 0x400;

std::uint32_t alignUp(std::uint32_t value, std::uint32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// A growing section or header: fields are appended, or patched once addresses are known.
struct Block {
    std::vector<std::uint8_t> bytes;

    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }
    std::uint32_t reserve(std::uint32_t count) {
        std::uint32_t at = size();
        bytes.resize(bytes.size() + count, 0);
        return at;
    }
    std::uint32_t text(const std::string& value) {
        std::uint32_t at = reserve(static_cast<std::uint32_t>(value.size() + 1));
        std::ranges::copy(value, bytes.begin() + at);
        return at;
    }
    void align(std::uint32_t alignment) { reserve(alignUp(size(), alignment) - size()); }
    void set16(std::uint32_t at, std::uint16_t value) { le::put16(bytes, at, value); }
    void set32(std::uint32_t at, std::uint32_t value) { le::put32(bytes, at, value); }
};

struct Section {
    const char* name;
    Block* content;
    std::uint32_t characteristics;
    std::uint32_t rva = 0;
};

} // namespace

PeImage buildPeImage(const PeDescription& d) {
    PeImage image;
    Block text, data, rdata, reloc;

    for (const std::string& stub : d.stubs) {
        text.align(16);
        image.stubRvas.push_back(text.size()); // section-relative until laid out
        std::vector<std::uint8_t> bytes = gateStub(stub);
        text.bytes.insert(text.bytes.end(), bytes.begin(), bytes.end());
    }

    // Import address tables, one zero-terminated run of slots per library.
    std::uint32_t iatStart = data.size();
    for (const PeImport& import : d.imports) {
        std::vector<std::uint32_t> slots;
        for (std::size_t i = 0; i < import.procedures.size(); ++i)
            slots.push_back(data.reserve(4));
        data.reserve(4);
        image.importSlotRvas.push_back(slots);
    }
    std::uint32_t iatSize = data.size() - iatStart;
    for (std::size_t i = 0; i < d.pointers.size(); ++i)
        image.pointerRvas.push_back(data.reserve(4));

    // Export directory, its three tables and the names back to back.
    std::uint32_t exportDirectory = 0, exportSize = 0, functions = 0, names = 0, ordinals = 0;
    std::uint32_t moduleName = 0;
    std::vector<std::uint32_t> nameTexts;
    std::vector<std::uint16_t> nameOrdinals;
    if (!d.exports.empty()) {
        exportDirectory = rdata.reserve(40);
        functions = rdata.reserve(static_cast<std::uint32_t>(4 * d.exports.size()));
        std::size_t named =
            std::ranges::count_if(d.exports, [](auto& e) { return !e.name.empty(); });
        names = rdata.reserve(static_cast<std::uint32_t>(4 * named));
        ordinals = rdata.reserve(static_cast<std::uint32_t>(2 * named));
        for (std::size_t i = 0; i < d.exports.size(); ++i)
            if (!d.exports[i].name.empty()) {
                nameTexts.push_back(rdata.text(d.exports[i].name));
                nameOrdinals.push_back(static_cast<std::uint16_t>(i));
            }
        moduleName = rdata.text(d.moduleName);
        exportSize = rdata.size() - exportDirectory;
        rdata.align(4);
    }
    // Import descriptors (ending with a zero one), library names, hint/name entries.
    std::uint32_t importDirectory =
        rdata.reserve(static_cast<std::uint32_t>(20 * (d.imports.size() + 1)));
    std::vector<std::uint32_t> libraryNames;
    std::vector<std::vector<std::uint32_t>> hintNames(d.imports.size());
    for (std::size_t i = 0; i < d.imports.size(); ++i) {
        libraryNames.push_back(rdata.text(d.imports[i].library));
        for (const auto& procedure : d.imports[i].procedures) {
            rdata.align(2);
            std::uint32_t at = 0;
            if (const auto* name = std::get_if<std::string>(&procedure)) {
                at = rdata.reserve(2);
                rdata.text(*name);
            }
            hintNames[i].push_back(at);
        }
    }

    // Base relocations: one block per 4 KiB page of pointers, an even number of entries.
    std::map<std::uint32_t, std::vector<std::uint16_t>> pages; // filled after layout
    std::vector<Section> sections;
    for (Section s : {Section{".text", &text, 0x60000020}, Section{".data", &data, 0xC0000040},
                      Section{".rdata", &rdata, 0x40000040}})
        if (s.content->size() > 0)
            sections.push_back(s);
    std::uint32_t rva = alignUp(kSizeOfHeaders, d.sectionAlignment);
    for (Section& s : sections) {
        s.rva = rva;
        rva = alignUp(rva + s.content->size(), d.sectionAlignment);
    }
    auto rvaOf = [&](const Block& block) {
        for (const Section& s : sections)
            if (s.content == &block)
                return s.rva;
        return 0u;
    };
    std::uint32_t textRva = rvaOf(text), dataRva = rvaOf(data), rdataRva = rvaOf(rdata);
    for (std::uint32_t& stub : image.stubRvas)
        stub += textRva;
    for (auto& slots : image.importSlotRvas)
        for (std::uint32_t& slot : slots)
            slot += dataRva;
    for (std::size_t i = 0; i < d.pointers.size(); ++i) {
        std::uint32_t at = image.pointerRvas[i];
        image.pointerRvas[i] += dataRva;
        data.set32(at, d.imageBase + image.stubRvas.at(d.pointers[i]));
        std::uint32_t target = image.pointerRvas[i];
        pages[target & ~0xFFFu].push_back(static_cast<std::uint16_t>(0x3000 | (target & 0xFFF)));
    }
    for (auto& [page, entries] : pages) {
        if (entries.size() % 2)
            entries.push_back(0); // type 0: padding, skipped
        std::uint32_t at = reloc.reserve(8);
        reloc.set32(at, page);
        reloc.set32(at + 4, static_cast<std::uint32_t>(8 + 2 * entries.size()));
        for (std::uint16_t entry : entries)
            reloc.set16(reloc.reserve(2), entry);
    }
    if (reloc.size() > 0) {
        sections.push_back({".reloc", &reloc, 0x42000040, rva});
        rva = alignUp(rva + reloc.size(), d.sectionAlignment);
    }
    image.sizeOfImage = rva;

    // Tables that hold addresses, now that the sections have them.
    if (!d.exports.empty()) {
        rdata.set32(exportDirectory + 12, rdataRva + moduleName);
        rdata.set32(exportDirectory + 16, d.ordinalBase);
        rdata.set32(exportDirectory + 20, static_cast<std::uint32_t>(d.exports.size()));
        rdata.set32(exportDirectory + 24, static_cast<std::uint32_t>(nameTexts.size()));
        rdata.set32(exportDirectory + 28, rdataRva + functions);
        rdata.set32(exportDirectory + 32, rdataRva + names);
        rdata.set32(exportDirectory + 36, rdataRva + ordinals);
        for (std::size_t i = 0; i < d.exports.size(); ++i)
            rdata.set32(functions + 4 * static_cast<std::uint32_t>(i),
                        image.stubRvas.at(d.exports[i].stub));
        for (std::size_t i = 0; i < nameTexts.size(); ++i) {
            rdata.set32(names + 4 * static_cast<std::uint32_t>(i), rdataRva + nameTexts[i]);
            rdata.set16(ordinals + 2 * static_cast<std::uint32_t>(i), nameOrdinals[i]);
        }
    }
    for (std::size_t i = 0; i < d.imports.size(); ++i) {
        std::uint32_t descriptor = importDirectory + 20 * static_cast<std::uint32_t>(i);
        rdata.set32(descriptor + 12, rdataRva + libraryNames[i]);
        std::uint32_t firstSlot =
            image.importSlotRvas[i].empty() ? 0 : image.importSlotRvas[i].front();
        rdata.set32(descriptor + 16, firstSlot);
        for (std::size_t p = 0; p < d.imports[i].procedures.size(); ++p) {
            const auto& procedure = d.imports[i].procedures[p];
            std::uint32_t value = std::holds_alternative<std::uint16_t>(procedure)
                                      ? 0x80000000u | std::get<std::uint16_t>(procedure)
                                      : rdataRva + hintNames[i][p];
            data.set32(image.importSlotRvas[i][p] - dataRva, value);
        }
    }

    // Headers: DOS header, NT headers, section table; then the raw section data.
    Block file;
    file.reserve(kSizeOfHeaders);
    file.set16(0, 0x5A4D);
    file.set32(60, kNtOffset);
    Block nt;
    nt.reserve(248);
    nt.set32(0, 0x00004550);
    nt.set16(4, 0x014C);
    nt.set16(pe::kNumberOfSections, static_cast<std::uint16_t>(sections.size()));
    nt.set16(20, 224);
    nt.set16(pe::kCharacteristics, d.characteristics);
    nt.set16(24, 0x010B);
    nt.set32(pe::kEntryPoint, d.entryStub >= 0 ? image.stubRvas.at(d.entryStub) : 0);
    nt.set32(44, textRva);
    nt.set32(pe::kImageBase, d.imageBase);
    nt.set32(pe::kSectionAlignment, d.sectionAlignment);
    nt.set32(60, kFileAlignment);
    nt.set16(64, 4);
    nt.set16(72, 4);
    nt.set32(pe::kSizeOfImage, image.sizeOfImage);
    nt.set32(84, kSizeOfHeaders);
    nt.set16(92, 2);
    nt.set32(96, 0x100000);
    nt.set32(100, 0x1000);
    nt.set32(104, 0x100000);
    nt.set32(108, 0x1000);
    nt.set32(116, 16);
    auto directory = [&](std::uint32_t index, std::uint32_t address, std::uint32_t size) {
        nt.set32(pe::kDirectories + 8 * index, address);
        nt.set32(pe::kDirectories + 8 * index + 4, size);
    };
    if (!d.exports.empty())
        directory(pe::kExportDirectory, rdataRva + exportDirectory, exportSize);
    if (!d.imports.empty())
        directory(pe::kImportDirectory, rdataRva + importDirectory,
                  static_cast<std::uint32_t>(20 * (d.imports.size() + 1)));
    if (reloc.size() > 0)
        directory(pe::kRelocationDirectory, rvaOf(reloc), reloc.size());
    if (iatSize > 0)
        directory(12, dataRva + iatStart, iatSize);
    std::ranges::copy(nt.bytes, file.bytes.begin() + kNtOffset);
    image.ntOffset = kNtOffset;
    image.sectionTableOffset = kNtOffset + 248;

    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        std::uint32_t header = image.sectionTableOffset + 40 * static_cast<std::uint32_t>(i);
        std::uint32_t raw = file.size();
        std::ranges::copy(std::string(s.name), file.bytes.begin() + header);
        file.set32(header + 8, s.content->size());
        file.set32(header + 12, s.rva);
        file.set32(header + 16, alignUp(s.content->size(), kFileAlignment));
        file.set32(header + 20, raw);
        file.set32(header + 36, s.characteristics);
        file.bytes.insert(file.bytes.end(), s.content->bytes.begin(), s.content->bytes.end());
        file.align(kFileAlignment);
    }
    image.bytes = std::move(file.bytes);
    return image;
}
