// Writes the loader fuzz target's starting corpus into the folder named by the only
// argument: well-formed PE images of each kind the loader handles, so the fuzzer starts
// from inputs that reach relocations, imports, the entry call and the export tables.
// Each image is written twice, once with a final byte that turns the resolver on.

#include "appearance/skin_engine_abi.h"
#include "loader_fuzz_platform.h"
#include "pe_builder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using appearance::kEngineAttachExport;
using appearance::kEngineAttachRoutine;

PeDescription dll() {
    PeDescription d;
    d.stubs = {kFuzzEntry, kFuzzExport, kFuzzExport};
    d.entryStub = 0;
    d.ordinalBase = 5;
    d.exports = {{"SkinH_AttachRes", 1}, {"", 2}, {"Beta", 2}};
    d.imports = {{"KERNEL32.DLL", {std::string("GetTickCount"), std::uint16_t{2}}},
                 {"other.dll", {std::string("Resolved")}}};
    d.pointers = {0, 1, 2};
    return d;
}

std::vector<std::pair<const char*, PeDescription>> seeds() {
    PeDescription refusing = dll();
    refusing.stubs[0] = kFuzzRefusingEntry;
    PeDescription executable = dll();
    executable.characteristics = 0x0102;
    PeDescription noEntry = dll();
    noEntry.entryStub = -1;
    PeDescription moved = dll();
    moved.imageBase = 0x00400000;
    moved.sectionAlignment = 0x200;
    PeDescription engine;
    engine.stubs = {kFuzzEntry, kEngineAttachRoutine};
    engine.entryStub = 0;
    engine.exports = {{kEngineAttachExport, 1}};
    engine.imports = {{"kernel32.dll", {std::string("GetTickCount")}}};
    engine.pointers = {0};
    return {{"dll", dll()},        {"refusing", refusing}, {"executable", executable},
            {"no-entry", noEntry}, {"moved", moved},       {"engine", engine}};
}

bool write(const std::filesystem::path& path, std::vector<std::uint8_t> bytes, bool resolver) {
    if (resolver)
        bytes.push_back(1);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_loader_seeds FOLDER\n");
        return 2;
    }
    std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    for (const auto& [name, description] : seeds()) {
        std::vector<std::uint8_t> bytes = buildPeImage(description).bytes;
        for (bool resolver : {false, true})
            if (!write(folder / (std::string(name) + (resolver ? "-resolver" : "")), bytes,
                       resolver)) {
                std::fprintf(stderr, "make_loader_seeds: cannot write into %s\n", argv[1]);
                return 1;
            }
    }
    return 0;
}
