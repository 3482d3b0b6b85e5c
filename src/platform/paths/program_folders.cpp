#include "platform/paths/program_folders.h"

#include "platform/codepage/file_names.h"
#include "platform/paths/paths.h"

#include <array>
#include <climits>
#include <unistd.h>

namespace {

std::string programDirectoryOverride; // set in place of the executable's folder

} // namespace

void SetProgramDirectory(const std::string& folder) {
    programDirectoryOverride = folder;
}

std::string ProgramDirectory() {
    if (!programDirectoryOverride.empty())
        return programDirectoryOverride;
    std::array<char, PATH_MAX> buffer{};
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    std::string exe(buffer.data(), static_cast<std::size_t>(n));
    return codepage::fileNameFromUtf8(exe.substr(0, exe.rfind('/')));
}

std::string ConfigDirectory() {
    return codepage::fileNameFromUtf8(
        paths::configDirectory(codepage::diskPath(ProgramDirectory())));
}

std::string DataDirectory() {
    return codepage::fileNameFromUtf8(paths::dataDirectory(codepage::diskPath(ProgramDirectory())));
}
