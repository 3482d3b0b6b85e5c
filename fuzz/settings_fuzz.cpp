// libFuzzer target: untrusted bytes as the settings file, read by readSettings from a
// temporary program folder. Besides the sanitizers' findings: a file that is not three
// pieces must give the default colours and keep the folder, and settings as the program
// saves them must parse back unchanged (unless the folder's name itself holds the
// separator, which the one-line format cannot carry), and every colour read is an RGB
// colour (0..0xFFFFFF), whatever number the file holds.

#include "fuzz_check.h"
#include "platform/paths/program_folders.h"
#include "settings/settings_file.h"
#include "text/files.h"

#include <cstdint>
#include <fstream>
#include <unistd.h>

namespace {

const Text kSeparator = "*+*";
const Text kFolder = "/music/lyrics/";

struct ProgramFolder {
    std::string folder;
    std::string file; // the settings file as the file system names it
    ProgramFolder() {
        char name[] = "/tmp/settings_fuzz.XXXXXX";
        require(mkdtemp(name) != nullptr, "a temporary folder");
        folder = name;
        SetProgramDirectory(folder);
        file = fsPath(settings::settingsFilePath());
    }
    ~ProgramFolder() {
        unlink(file.c_str());
        rmdir(folder.c_str());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ProgramFolder program;
    Bytes content(data, data + size);
    {
        // Written plainly: the program's own atomic write syncs to disk, far too slow here.
        std::ofstream out(program.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        require(static_cast<bool>(out), "the settings file written");
    }
    const settings::LyricSettings read = settings::readSettings(kFolder);
    if (SplitText(ToText(content), kSeparator).count() != 3)
        require(read == settings::LyricSettings{kFolder, 0, 0xFFFFFF},
                "defaults for a foreign file");

    require(read.lyricColour >= 0 && read.lyricColour <= 0xFFFFFF && read.highlightColour >= 0 &&
                read.highlightColour <= 0xFFFFFF,
            "colours are RGB colours");
    Text saved = settings::formatSettings(read);
    if (SplitText(saved, kSeparator).count() == 3)
        require(settings::parseSettings(saved, Text()) == read,
                "saved settings read back unchanged");
    return 0;
}
