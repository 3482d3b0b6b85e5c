// Module memory (real mmap and the heap double), the call gate and the stand-in system
// libraries.

#include "platform/module/fake_module_memory.h"
#include "platform/module/le_bytes.h"
#include "platform/module/mapped_memory.h"
#include "platform/module/module_platform.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// The permission letters /proc/self/maps shows for the mapping that starts at `base`.
std::string permissionsAt(std::uint32_t base) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        if (std::stoull(range.substr(0, range.find('-')), nullptr, 16) == base)
            return permissions;
    }
    return {};
}

TEST(MappedMemoryTest, BlocksLieBelowFourGiBZeroedAndNeverExecutable) {
    MappedModuleMemory memory;
    std::uint32_t base = memory.allocate(0, 10000);
    ASSERT_NE(base, 0u);
    MemoryRegion region = memory.region(base + 9999);
    EXPECT_EQ(region.base, base);
    ASSERT_EQ(region.bytes.size(), 10000u);
    EXPECT_TRUE(std::ranges::all_of(region.bytes, [](std::uint8_t b) { return b == 0; }));
    region.bytes[9999] = 7; // writable
    EXPECT_EQ(permissionsAt(base).substr(0, 3), "rw-");
    EXPECT_FALSE(memory.region(base + 10000)) << "past the block's end";
    EXPECT_FALSE(memory.region(base - 1));
}

TEST(MappedMemoryTest, TheWantedAddressIsUsedOnlyWhenFree) {
    MappedModuleMemory memory;
    std::uint32_t probe = memory.allocate(0, 0x3000);
    ASSERT_NE(probe, 0u);
    memory.region(probe).bytes[0] = 42;
    EXPECT_EQ(memory.allocate(probe, 0x1000), 0u) << "an existing mapping is never replaced";
    EXPECT_EQ(memory.region(probe).bytes[0], 42);
    ASSERT_TRUE(memory.release(probe));
    EXPECT_FALSE(memory.region(probe));
    EXPECT_EQ(memory.allocate(probe, 0x2000), probe) << "free again";
    EXPECT_EQ(memory.region(probe).bytes[0], 0);
    EXPECT_EQ(memory.liveBlocks(), 1u);
}

TEST(MappedMemoryTest, ImpossibleRequestsFail) {
    MappedModuleMemory memory;
    struct Case {
        const char* name;
        std::uint32_t address, size;
    };
    for (Case c : {Case{"empty", 0, 0}, Case{"past 4 GiB", 0xFFFFF000u, 0x2000},
                   Case{"not on a page", 0x20000123u, 0x1000}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memory.allocate(c.address, c.size), 0u);
    }
    EXPECT_FALSE(memory.release(0x12340000)) << "no such block";
    EXPECT_EQ(memory.liveBlocks(), 0u);
}

TEST(ModuleBlockTest, HoldsItsBytesForOneScope) {
    FakeModuleMemory memory;
    std::uint32_t address;
    {
        std::uint8_t text[] = {'a', 'b', 0};
        ModuleBlock block(memory, text);
        address = block.address();
        ASSERT_NE(address, 0u);
        EXPECT_EQ(le::cString(memory.region(address).bytes, 0, 10), "ab");
    }
    EXPECT_FALSE(memory.region(address));
}

struct GateFixture : ::testing::Test {
    FakeModuleMemory memory;
    CallGate gate{memory};

    // A block holding `bytes` at its end, so nothing follows them.
    std::uint32_t place(const std::vector<std::uint8_t>& bytes) {
        std::uint32_t base = memory.allocate(0, static_cast<std::uint32_t>(bytes.size()));
        std::ranges::copy(bytes, memory.region(base).bytes.begin());
        return base;
    }
};

TEST_F(GateFixture, RunsThePublishedRoutineWithItsArguments) {
    std::vector<std::uint32_t> seen;
    std::uint32_t stub = gate.publish("test!sum", [&](const NativeCall& call) {
        seen.assign(call.args.begin(), call.args.end());
        return call.arg(0) + call.arg(5) + call.arg(6); // arg(6) is past the arguments: 0
    });
    ASSERT_NE(stub, 0u);
    EXPECT_EQ(gate.call(stub, {1, 2, 3, 4, 5, 6}), 7u);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(gate.routineAt(stub), "test!sum");
}

TEST_F(GateFixture, AStubAnywhereInABlockNamesItsRoutine) {
    gate.registerRoutine("image!entry", [](const NativeCall&) { return 9u; });
    std::vector<std::uint8_t> code = {0x90, 0x90};
    std::vector<std::uint8_t> stub = gateStub("image!entry");
    code.insert(code.end(), stub.begin(), stub.end());
    std::uint32_t base = place(code);
    EXPECT_EQ(gate.call(base + 2, {}), 9u);
}

TEST_F(GateFixture, RefusesEveryAddressWithoutARegisteredStub) {
    gate.registerRoutine("known", [](const NativeCall&) { return 1u; });
    std::vector<std::uint8_t> unterminated = gateStub("known");
    unterminated.pop_back();
    std::vector<std::uint8_t> cutMarker(kGateMarker.begin(), kGateMarker.begin() + 5);
    std::vector<std::uint8_t> machineCode = {0x55, 0x89, 0xE5, 0xB8, 1, 0, 0, 0, 0xC9, 0xC3};
    std::vector<std::uint8_t> tooLong = gateStub(std::string(kMaxRoutineName + 1, 'k'));
    gate.registerRoutine(std::string(kMaxRoutineName + 1, 'k'),
                         [](const NativeCall&) { return 1u; });
    struct Case {
        const char* name;
        std::uint32_t address;
    };
    std::uint32_t known = place(gateStub("known"));
    for (Case c : {Case{"null", 0}, Case{"no block", 0x7FFF0000},
                   Case{"unregistered name", place(gateStub("unknown"))},
                   Case{"name without its zero", place(unterminated)},
                   Case{"marker cut by the block's end", place(cutMarker)},
                   Case{"machine code", place(machineCode)}, Case{"name too long", place(tooLong)},
                   Case{"inside a stub, not at it", known + 1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gate.call(c.address, {1, 2, 3}), std::nullopt);
    }
    EXPECT_EQ(gate.call(known, {}), 1u);
    gate.removeRoutine("known");
    EXPECT_EQ(gate.call(known, {}), std::nullopt) << "removed";
}

TEST_F(GateFixture, PublishFailsCleanly) {
    EXPECT_EQ(gate.publish(std::string(kMaxRoutineName + 1, 'x'), {}), 0u);
    EXPECT_EQ(gate.publish("", {}), 0u);
    memory.refuseAnywhere = true;
    EXPECT_EQ(gate.publish("fine", [](const NativeCall&) { return 0u; }), 0u);
}

TEST_F(GateFixture, RoutinesReadTheirArgumentsThroughModuleMemory) {
    std::uint32_t stub = gate.publish("test!length", [](const NativeCall& call) {
        auto text = le::cString(call.memory.region(call.arg(0)).from(call.arg(0)), 0, 100);
        return text ? static_cast<std::uint32_t>(text->size()) : 0xFFFFFFFFu;
    });
    std::uint8_t text[] = {'h', 'e', 'l', 'l', 'o', 0};
    ModuleBlock block(memory, text);
    EXPECT_EQ(gate.call(stub, {block.address()}), 5u);
    EXPECT_EQ(gate.call(stub, {0x7FFF0000}), 0xFFFFFFFFu);
}

struct LibrariesFixture : GateFixture {
    StandInLibraries libraries{gate};
    void SetUp() override {
        ASSERT_TRUE(libraries.add("KERNEL32.dll", "First", [](const NativeCall&) { return 1u; }));
        ASSERT_TRUE(libraries.add("kernel32", "Second", [](const NativeCall&) { return 2u; }));
        ASSERT_TRUE(libraries.add("user32.dll", "First", [](const NativeCall&) { return 3u; }));
    }
};

TEST_F(LibrariesFixture, LibraryNamesMatchRegardlessOfCaseAndExtension) {
    std::uint32_t kernel = libraries.loadLibrary("kernel32.dll");
    ASSERT_NE(kernel, 0u);
    for (const char* name : {"KERNEL32.DLL", "Kernel32", "kernel32.dll"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(libraries.loadLibrary(name), kernel);
    }
    EXPECT_NE(libraries.loadLibrary("user32"), kernel);
    EXPECT_EQ(libraries.loadLibrary("gdi32.dll"), 0u);
    EXPECT_EQ(libraries.loadLibrary("kernel32.exe"), 0u);
}

TEST_F(LibrariesFixture, ProceduresByExactNameOrByOrdinalAreCallable) {
    std::uint32_t kernel = libraries.loadLibrary("kernel32");
    std::uint32_t user = libraries.loadLibrary("user32");
    struct Case {
        const char* name;
        std::uint32_t address;
        std::optional<std::uint32_t> result;
    };
    for (Case c :
         {Case{"by name", libraries.procAddress(kernel, "Second"), 2u},
          Case{"same name, other library", libraries.procAddress(user, "First"), 3u},
          Case{"by ordinal", libraries.procAddress(kernel, std::uint16_t{1}), 1u},
          Case{"wrong case", libraries.procAddress(kernel, "second"), std::nullopt},
          Case{"missing", libraries.procAddress(kernel, "Third"), std::nullopt},
          Case{"ordinal 0", libraries.procAddress(kernel, std::uint16_t{0}), std::nullopt},
          Case{"ordinal too high", libraries.procAddress(kernel, std::uint16_t{3}), std::nullopt},
          Case{"no library", libraries.procAddress(0, "First"), std::nullopt},
          Case{"not a library", libraries.procAddress(12345, "First"), std::nullopt}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.address == 0, !c.result.has_value());
        EXPECT_EQ(gate.call(c.address, {}), c.result);
    }
    EXPECT_FALSE(libraries.add("kernel32", "First", [](const NativeCall&) { return 0u; }))
        << "a procedure is added once";
}

TEST(ModulePlatformTest, TheProcessProvidesKernel32GetTickCount) {
    ModulePlatform& platform = processModulePlatform();
    std::uint32_t kernel = platform.libraries.loadLibrary("KERNEL32.DLL");
    std::uint32_t tick = platform.libraries.procAddress(kernel, "GetTickCount");
    ASSERT_NE(tick, 0u);
    std::optional<std::uint32_t> first = platform.gate.call(tick, {});
    ASSERT_TRUE(first.has_value());
    std::optional<std::uint32_t> later = first;
    auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (later == first && std::chrono::steady_clock::now() < bound)
        later = platform.gate.call(tick, {});
    EXPECT_NE(later, first) << "the tick moves on";
}

} // namespace
