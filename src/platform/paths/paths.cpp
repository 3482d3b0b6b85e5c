#include "platform/paths/paths.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace paths {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

bool absolute(const std::optional<std::string>& path) {
    return path && !path->empty() && path->front() == '/';
}

// The path without its trailing slashes, so that "/x/" and "/" join as "/x/..." and "/...".
std::string withoutTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

bool sameFolder(const std::string& a, const std::string& b) {
    struct stat first, second;
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool installed(const std::string& programFolder, const Environment& environment) {
    if (!environment.installBindir.empty() && sameFolder(programFolder, environment.installBindir))
        return true;
    struct stat info;
    return !environment.installMarker.empty() &&
           ::stat((programFolder + "/" + environment.installMarker).c_str(), &info) == 0;
}

// $<variable>/tovrik when it is absolute, else <home>/<fallback>/tovrik; the program
// folder when there is no home at all.
std::string baseDirectory(const std::string& programFolder, const Environment& environment,
                          const std::optional<std::string>& variable, const char* fallback) {
    if (portable(programFolder, environment))
        return programFolder;
    if (absolute(variable))
        return withoutTrailingSlashes(*variable) + "/tovrik";
    if (absolute(environment.home))
        return withoutTrailingSlashes(*environment.home) + "/" + fallback + "/tovrik";
    return programFolder;
}

} // namespace

Environment Environment::current() {
    Environment environment;
    environment.home = variable("HOME");
    if (!environment.home) {
        std::vector<char> buffer(16384);
        passwd entry;
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr)
            environment.home = found->pw_dir;
    }
    environment.configHome = variable("XDG_CONFIG_HOME");
    environment.dataHome = variable("XDG_DATA_HOME");
    environment.installBindir = TOVRIK_INSTALL_BINDIR;
    environment.installMarker = TOVRIK_INSTALL_MARKER;
    return environment;
}

bool portable(const std::string& programFolder, const Environment& environment) {
    return !programFolder.empty() && ::access(programFolder.c_str(), W_OK) == 0 &&
           !installed(programFolder, environment);
}

std::string configDirectory(const std::string& programFolder, const Environment& environment) {
    return baseDirectory(programFolder, environment, environment.configHome, ".config");
}

std::string dataDirectory(const std::string& programFolder, const Environment& environment) {
    return baseDirectory(programFolder, environment, environment.dataHome, ".local/share");
}

int ensureDirectory(const std::string& path) {
    if (path.empty())
        return ENOENT;
    // Each level from the top: the existing ones are passed, the missing ones made.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string level = path.substr(0, end);
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (end == std::string::npos)
            break;
    }
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

} // namespace paths
