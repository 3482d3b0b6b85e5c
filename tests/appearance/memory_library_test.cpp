// The in-memory module loader on images made by the PE builder, on simulated module
// memory: mapping, relocations, imports, the DLL entry, exports, and damaged images.

#include "appearance/loader_probe.h"
#include "appearance/memory_library.h"
#include "pe_builder.h"
#include "platform/module/fake_module_memory.h"
#include "platform/module/le_bytes.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace appearance;

using Call = std::array<std::uint32_t, 3>;
using Image = std::vector<std::uint8_t>;

struct LoaderTest : ::testing::Test {
    FakeModuleMemory memory;
    CallGate gate{memory};
    StandInLibraries libraries{gate};
    ModulePlatform platform{memory, gate, libraries};
    std::vector<Call> entryCalls;
    std::uint32_t entryResult = 1;
    std::size_t baseline = 0; // blocks the libraries and the gate hold

    void SetUp() override {
        gate.registerRoutine("test!entry", [this](const NativeCall& call) {
            entryCalls.push_back({call.arg(0), call.arg(1), call.arg(2)});
            return entryResult;
        });
        libraries.add("kernel32.dll", "GetTickCount", [](const NativeCall&) { return 1u; });
        libraries.add("kernel32.dll", "Sleep", [](const NativeCall&) { return 2u; });
        baseline = memory.liveBlocks();
    }

    // A DLL with an entry, exports Alpha (ordinal 5), an unnamed one (6) and Beta (7),
    // one import by name and one by ordinal, and two relocated pointers.
    static PeDescription dll() {
        PeDescription d;
        d.stubs = {"test!entry", "test!alpha", "test!beta"};
        d.entryStub = 0;
        d.ordinalBase = 5;
        d.exports = {{"Alpha", 1}, {"", 2}, {"Beta", 2}};
        d.imports = {{"KERNEL32.DLL", {std::string("GetTickCount"), std::uint16_t{2}}}};
        d.pointers = {1, 2};
        return d;
    }

    std::span<std::uint8_t> mapped(std::uint32_t base) { return memory.region(base).from(base); }
    std::uint32_t kernel32(std::string_view procedure) {
        return libraries.procAddress(libraries.loadLibrary("kernel32"), procedure);
    }
};

// File offset of a relative address, through the section table.
std::uint32_t fileOffset(const PeImage& image, std::uint32_t rva) {
    std::uint16_t sections = *le::u16(image.bytes, image.ntOffset + pe::kNumberOfSections);
    for (std::uint32_t i = 0; i < sections; ++i) {
        std::uint32_t header = image.sectionTableOffset + 40 * i;
        std::uint32_t start = *le::u32(image.bytes, header + 12);
        if (rva >= start && rva < start + *le::u32(image.bytes, header + 8))
            return *le::u32(image.bytes, header + 20) + (rva - start);
    }
    ADD_FAILURE() << "no section holds " << rva;
    return 0;
}

std::uint32_t directory(const PeImage& image, std::uint32_t index) {
    return *le::u32(image.bytes, image.ntOffset + pe::kDirectories + 8 * index);
}

TEST_F(LoaderTest, MapsAtThePreferredBaseAndRewritesRelocationsWithDeltaZero) {
    PeImage image = buildPeImage(dll());
    MemoryLibrary library(platform);
    ASSERT_TRUE(library.loadImage(image.bytes));
    std::uint32_t base = library.imageBase();
    EXPECT_EQ(base, 0x10000000u);
    std::span<std::uint8_t> view = mapped(base);
    ASSERT_EQ(view.size(), image.sizeOfImage);
    // Headers up to the end of the section table, and the sections, are copied.
    EXPECT_TRUE(std::equal(image.bytes.begin(), image.bytes.begin() + image.sectionTableOffset + 40,
                           view.begin()));
    std::vector<std::uint8_t> beta = gateStub("test!beta");
    EXPECT_TRUE(std::equal(beta.begin(), beta.end(), view.begin() + image.stubRvas[2]));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(le::u32(view, image.pointerRvas[i]), base + image.stubRvas[i + 1]);
    EXPECT_EQ(entryCalls, (std::vector<Call>{{base, 1, 0}}));
    EXPECT_EQ(library.entryPointAddress(), base + image.stubRvas[0]);
}

TEST_F(LoaderTest, MovesRelocatedValuesByTheDeltaAtAnotherBase) {
    memory.refuseExact = true; // the preferred base is taken
    PeImage image = buildPeImage(dll());
    MemoryLibrary library(platform);
    ASSERT_TRUE(library.loadImage(image.bytes));
    std::uint32_t base = library.imageBase();
    EXPECT_NE(base, 0x10000000u);
    EXPECT_EQ(memory.allocations[baseline].address, 0x10000000u) << "asked there first";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(le::u32(mapped(base), image.pointerRvas[i]), base + image.stubRvas[i + 1]);
    EXPECT_EQ(entryCalls, (std::vector<Call>{{base, 1, 0}}));
}

TEST_F(LoaderTest, FailsWhenNoMemoryCanBeHad) {
    memory.refuseExact = memory.refuseAnywhere = true;
    MemoryLibrary library(platform);
    EXPECT_FALSE(library.loadImage(buildPeImage(dll()).bytes));
    EXPECT_EQ(library.imageBase(), 0u);
    EXPECT_TRUE(entryCalls.empty());
}

TEST_F(LoaderTest, BindsImportsByNameAndByOrdinal) {
    PeImage image = buildPeImage(dll());
    MemoryLibrary library(platform);
    ASSERT_TRUE(library.loadImage(image.bytes));
    std::span<std::uint8_t> view = mapped(library.imageBase());
    EXPECT_EQ(le::u32(view, image.importSlotRvas[0][0]), kernel32("GetTickCount"));
    EXPECT_EQ(le::u32(view, image.importSlotRvas[0][1]), kernel32("Sleep")) << "ordinal 2";
    EXPECT_EQ(gate.call(*le::u32(view, image.importSlotRvas[0][1]), {}), 2u);
}

TEST_F(LoaderTest, AskedResolverComesFirstAndZeroFallsBackToTheLibraries) {
    struct Asked {
        std::string library, procedure;
        std::uint32_t user;
    };
    std::vector<Asked> asked;
    std::uint32_t special = gate.publish("test!special", [](const NativeCall&) { return 77u; });
    std::uint32_t resolver = gate.publish("test!resolver", [&](const NativeCall& call) {
        auto text = [&](std::uint32_t at) {
            return le::cString(call.memory.region(at).from(at), 0, 100).value_or("?");
        };
        asked.push_back({text(call.arg(0)), text(call.arg(1)), call.arg(2)});
        return asked.back().procedure == "2" ? special : 0u;
    });
    PeImage image = buildPeImage(dll());
    MemoryLibrary library(platform);
    ASSERT_TRUE(library.loadImage(image.bytes, resolver, 0xC0FFEE));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].library, "KERNEL32.DLL");
    EXPECT_EQ(asked[0].procedure, "GetTickCount");
    EXPECT_EQ(asked[1].procedure, "2") << "an ordinal is passed as its decimal text";
    EXPECT_EQ(asked[1].user, 0xC0FFEEu);
    std::span<std::uint8_t> view = mapped(library.imageBase());
    EXPECT_EQ(le::u32(view, image.importSlotRvas[0][0]), kernel32("GetTickCount"));
    EXPECT_EQ(le::u32(view, image.importSlotRvas[0][1]), special);
}

TEST_F(LoaderTest, AnUnresolvableImportFailsAndReleasesTheMemory) {
    struct Case {
        const char* name;
        PeImport import;
    };
    for (const Case& c : {Case{"unknown procedure", {"kernel32.dll", {std::string("NoSuchProc")}}},
                          Case{"unknown ordinal", {"kernel32.dll", {std::uint16_t{9}}}},
                          Case{"unknown library", {"gdi32.dll", {std::string("GetTickCount")}}}}) {
        SCOPED_TRACE(c.name);
        PeDescription d = dll();
        d.imports.push_back(c.import);
        MemoryLibrary library(platform);
        EXPECT_FALSE(library.loadImage(buildPeImage(d).bytes));
        EXPECT_EQ(library.imageBase(), 0u);
        EXPECT_EQ(memory.liveBlocks(), baseline);
        EXPECT_TRUE(entryCalls.empty());
    }
}

TEST_F(LoaderTest, AnEntryRefusingTheAttachIsDetachedAndReleased) {
    entryResult = 0;
    MemoryLibrary library(platform);
    EXPECT_FALSE(library.loadImage(buildPeImage(dll()).bytes));
    ASSERT_EQ(entryCalls.size(), 2u);
    std::uint32_t base = entryCalls[0][0];
    EXPECT_EQ(entryCalls, (std::vector<Call>{{base, 1, 0}, {base, 0, 0}}));
    EXPECT_EQ(library.imageBase(), 0u);
    EXPECT_EQ(memory.liveBlocks(), baseline);
}

TEST_F(LoaderTest, AnEntryThatIsNotAStubCountsAsRefused) {
    PeDescription d = dll();
    d.stubs[0] = "test!unregistered";
    MemoryLibrary library(platform);
    EXPECT_FALSE(library.loadImage(buildPeImage(d).bytes));
    EXPECT_EQ(memory.liveBlocks(), baseline);
}

// An entry point past the end of the image that happens to reach another routine (here
// wrapping past 4 GiB from the preferred base) must not get that routine called.
TEST_F(LoaderTest, AnEntryPointOutsideTheImageFailsTheLoadWithoutACall) {
    bool called = false;
    std::uint32_t elsewhere = gate.publish("test!elsewhere", [&called](const NativeCall&) {
        called = true;
        return 1u;
    });
    baseline = memory.liveBlocks();
    PeImage image = buildPeImage(dll());
    std::uint32_t imageBase = *le::u32(image.bytes, image.ntOffset + pe::kImageBase);
    le::put32(image.bytes, image.ntOffset + pe::kEntryPoint, elsewhere - imageBase);
    MemoryLibrary library(platform);
    EXPECT_FALSE(library.loadImage(image.bytes));
    EXPECT_FALSE(called);
    EXPECT_EQ(memory.liveBlocks(), baseline);
}

TEST_F(LoaderTest, OnlyADllWithAnEntryPointHasItsEntryCalled) {
    struct Case {
        const char* name;
        std::uint16_t characteristics;
        int entryStub;
    };
    for (Case c :
         {Case{"executable, not a DLL", 0x0102, 0}, Case{"DLL without entry", 0x2102, -1}}) {
        SCOPED_TRACE(c.name);
        PeDescription d = dll();
        d.characteristics = c.characteristics;
        d.entryStub = c.entryStub;
        MemoryLibrary library(platform);
        ASSERT_TRUE(library.loadImage(buildPeImage(d).bytes));
        EXPECT_TRUE(library.unloadImage());
        EXPECT_TRUE(entryCalls.empty());
    }
}

TEST_F(LoaderTest, FindsExportsByExactNameAndByDecimalOrdinal) {
    PeImage image = buildPeImage(dll());
    MemoryLibrary library(platform);
    EXPECT_EQ(library.findExport("Alpha"), 0u) << "nothing mapped yet";
    ASSERT_TRUE(library.loadImage(image.bytes));
    std::uint32_t alpha = library.imageBase() + image.stubRvas[1];
    std::uint32_t beta = library.imageBase() + image.stubRvas[2];
    struct Case {
        const char* name;
        std::uint32_t address;
    };
    for (Case c :
         {Case{"Alpha", alpha}, Case{"Beta", beta}, Case{"alpha", 0}, Case{"BETA", 0},
          Case{"Alph", 0}, Case{"Gamma", 0}, Case{"", 0}, Case{"5", alpha}, Case{"6", beta},
          Case{"7", beta}, Case{"4", 0}, Case{"8", 0}, Case{"05", 0}, Case{"-1", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(library.findExport(c.name), c.address);
    }
}

TEST_F(LoaderTest, UnloadDetachesReleasesAndKeepsADamagedMapping) {
    PeImage image = buildPeImage(dll());
    MemoryLibrary library(platform);
    ASSERT_TRUE(library.loadImage(image.bytes));
    std::uint32_t base = library.imageBase();
    mapped(base)[0] = 'X'; // the mapped headers lost their signature
    EXPECT_FALSE(library.unloadImage());
    EXPECT_EQ(library.imageBase(), base);
    mapped(base)[0] = 'M';
    memory.refuseRelease = true;
    EXPECT_FALSE(library.unloadImage()) << "release failed";
    memory.refuseRelease = false;
    EXPECT_TRUE(library.unloadImage());
    EXPECT_EQ(library.imageBase(), 0u);
    EXPECT_EQ(library.entryPointAddress(), 0u);
    EXPECT_EQ(library.findExport("Alpha"), 0u);
    EXPECT_TRUE(library.unloadImage()) << "nothing mapped";
    EXPECT_EQ(memory.liveBlocks(), baseline);
    EXPECT_EQ(entryCalls.back(), (Call{base, 0, 0}));
}

TEST_F(LoaderTest, ASecondLoadUnloadsTheFirstAndCopiesShareTheMapping) {
    PeImage image = buildPeImage(dll());
    MemoryLibrary library(platform);
    ASSERT_TRUE(library.loadImage(image.bytes));
    std::uint32_t first = library.imageBase();
    {
        MemoryLibrary copy = library;
        EXPECT_EQ(copy.imageBase(), first);
        EXPECT_NE(copy.findExport("Beta"), 0u);
        copy.destroy();
    } // neither destroy nor the destructor unmaps
    EXPECT_TRUE(memory.region(first));
    EXPECT_NE(library.findExport("Beta"), 0u);
    ASSERT_TRUE(library.loadImage(image.bytes));
    EXPECT_EQ(entryCalls,
              (std::vector<Call>{{first, 1, 0}, {first, 0, 0}, {library.imageBase(), 1, 0}}));
    EXPECT_EQ(memory.liveBlocks(), baseline + 1);
}

// A section laid over the headers wipes the mapped signatures: unloadImage must keep
// such a mapping, but the next loadImage and the probe must not lose it.
TEST_F(LoaderTest, AMappingWithOverwrittenHeadersIsKeptByUnloadAndFreedByTheNextLoad) {
    PeImage damaged = buildPeImage(dll());
    le::put32(damaged.bytes, damaged.sectionTableOffset + 40 * 3 + 12, 0x40); // .reloc
    MemoryLibrary library(platform);
    ASSERT_TRUE(library.loadImage(damaged.bytes));
    const std::uint32_t first = library.imageBase();
    EXPECT_FALSE(library.unloadImage()) << "the mapped headers lost their signature";
    EXPECT_EQ(library.imageBase(), first);
    ASSERT_TRUE(library.loadImage(buildPeImage(dll()).bytes));
    EXPECT_EQ(memory.liveBlocks(), baseline + 1) << "the unreadable mapping was released";
    EXPECT_EQ(entryCalls, (std::vector<Call>{{first, 1, 0}, {library.imageBase(), 1, 0}}))
        << "no detach call through headers that cannot be read";
    EXPECT_TRUE(library.unloadImage());
    EXPECT_TRUE(probeLoader(platform, damaged.bytes));
    EXPECT_EQ(memory.liveBlocks(), baseline);
}

// One damaged image per check of the loader; each must fail with nothing left behind.
TEST_F(LoaderTest, DamagedImagesFailCleanly) {
    const PeImage good = buildPeImage(dll());
    const std::uint32_t nt = good.ntOffset, table = good.sectionTableOffset;
    auto put = [](std::uint32_t offset, std::uint32_t value) {
        return [=](Image& bytes) { le::put32(bytes, offset, value); };
    };
    auto put16 = [](std::uint32_t offset, std::uint16_t value) {
        return [=](Image& bytes) { le::put16(bytes, offset, value); };
    };
    auto cut = [](std::size_t size) { return [=](Image& bytes) { bytes.resize(size); }; };
    const std::uint32_t relocations = fileOffset(good, directory(good, pe::kRelocationDirectory));
    const std::uint32_t imports = fileOffset(good, directory(good, pe::kImportDirectory));
    const std::uint32_t slot = fileOffset(good, good.importSlotRvas[0][0]);
    struct Case {
        const char* name;
        std::function<void(Image&)> damage;
    };
    const std::vector<Case> cases = {
        {"shorter than 64 bytes", cut(63)},
        {"no MZ", put16(0, 0x5A4E)},
        {"NT headers past the end", put(60, 0xFFFFFFF0)},
        {"NT headers cut", cut(nt + 247)},
        {"no PE signature", put(nt, 0x00004551)},
        {"not an executable image", put16(nt + pe::kCharacteristics, 0x2100)},
        {"section table past the end", put16(nt + pe::kNumberOfSections, 400)},
        {"section alignment 0", put(nt + pe::kSectionAlignment, 0)},
        {"image size 0 and no sections",
         [&](Image& b) {
             put(nt + pe::kSizeOfImage, 0)(b), put16(nt + pe::kNumberOfSections, 0)(b);
         }},
        {"section beyond 4 GiB", put(table + 12, 0xFFFFF000)},
        {"section data past the input", put(table + 20, 0x7FFFFFF0)},
        {"section data size past the input", put(table + 16, 0x00100000)},
        {"relocation table outside the image", put(nt + pe::kDirectories + 40, 0x7FFFFFF0)},
        {"relocation block of size 0", put(relocations + 4, 0)},
        {"relocation block longer than the image", put(relocations + 4, 0x00100000)},
        {"relocation target outside the image", put(relocations, 0x00FFF000)},
        {"import table outside the image", put(nt + pe::kDirectories + 8, 0x7FFFFFF0)},
        {"library name outside the image", put(imports + 12, 0x7FFFFFF0)},
        {"import slots outside the image", put(imports + 16, 0x7FFFFFF0)},
        {"procedure name outside the image", put(slot, 0x7FFFFF00)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image bytes = good.bytes;
        c.damage(bytes);
        MemoryLibrary library(platform);
        EXPECT_FALSE(library.loadImage(bytes));
        EXPECT_EQ(library.imageBase(), 0u);
        EXPECT_EQ(memory.liveBlocks(), baseline);
        EXPECT_TRUE(entryCalls.empty());
    }
}

TEST_F(LoaderTest, DamagedExportTablesFindNothingTheyCannotReach) {
    const PeImage good = buildPeImage(dll());
    const std::uint32_t exports = directory(good, pe::kExportDirectory);
    struct Case {
        const char* name;
        std::uint32_t offset; // in the mapped image
        std::uint32_t value;
        bool byName, byOrdinal; // Alpha still found through the tables left whole
    };
    for (Case c :
         {Case{"directory outside", good.ntOffset + pe::kDirectories, 0x7FFFFFF0, false, false},
          Case{"directory size 0", good.ntOffset + pe::kDirectories + 4, 0, false, false},
          Case{"functions outside", exports + 28, 0x7FFFFFF0, false, false},
          Case{"names outside", exports + 32, 0x7FFFFFF0, false, true},
          Case{"name ordinals outside", exports + 36, 0x7FFFFFF0, false, true},
          Case{"endless names", exports + 24, 0xFFFFFFFF, true, true},
          Case{"ordinal base far away", exports + 16, 0x80000000, true, false}}) {
        SCOPED_TRACE(c.name);
        MemoryLibrary library(platform);
        ASSERT_TRUE(library.loadImage(good.bytes));
        le::put32(mapped(library.imageBase()), c.offset, c.value);
        EXPECT_EQ(library.findExport("Gamma"), 0u);
        EXPECT_EQ(library.findExport("9"), 0u);
        EXPECT_EQ(library.findExport("Alpha") != 0, c.byName);
        EXPECT_EQ(library.findExport("5") != 0, c.byOrdinal);
        EXPECT_TRUE(library.unloadImage());
    }
}

// What a fuzzer would do, in miniature: every cut and many random damages, through
// the same entry a fuzz target uses. Nothing may stay allocated afterwards.
TEST_F(LoaderTest, RandomDamageNeverLeavesMemoryBehind) {
    const Image good = buildPeImage(dll()).bytes;
    std::mt19937 random(20261212);
    int mapped = 0;
    for (std::size_t size = 0; size < good.size(); size += 7)
        mapped += probeLoader(platform, std::span(good).first(size)) ? 1 : 0;
    for (int i = 0; i < 3000; ++i) {
        Image bytes = good;
        for (int flips = 1 + i % 4; flips > 0; --flips)
            bytes[random() % 0x600] = static_cast<std::uint8_t>(random()); // headers and tables
        mapped += probeLoader(platform, bytes) ? 1 : 0;
        ASSERT_EQ(memory.liveBlocks(), baseline) << "damage " << i;
    }
    EXPECT_GT(mapped, 0) << "some damage is harmless";
}

} // namespace
