// The fuzz targets without libFuzzer: runs a target's entry once on each file named on the
// command line, and on each file of a named folder, as libFuzzer does when it is given
// files. The project's own build makes every target so, beside the program, so that a
// change that breaks a target shows at once; a corpus or a found input can be replayed
// through it under a debugger.
//   <name>_fuzz FILE|FOLDER...

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    int inputs = 0;
    bool readAll = true;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (fs::is_directory(argv[i], error)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(argv[i], error)) {
                if (entry.is_regular_file(error)) {
                    readAll &= replay(entry.path());
                    ++inputs;
                }
            }
        } else {
            readAll &= replay(argv[i]);
            ++inputs;
        }
    }
    std::printf("replayed %d inputs\n", inputs);
    return readAll ? 0 : 1;
}
