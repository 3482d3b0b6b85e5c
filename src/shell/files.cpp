#include "shell/files.h"

#include "platform/codepage/codepage.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool hasWildcards(const Text& name) {
    return name.find_first_of("*?") != Text::npos;
}

// Splits a path at its last "/" into the folder as the file system spells it and the
// last component; a path without "/" lies in the current folder.
std::pair<std::string, Text> splitPath(const Text& path) {
    std::size_t slash = path.rfind('/');
    if (slash == Text::npos)
        return {".", path};
    return {slash == 0 ? "/" : fsPath(path.substr(0, slash)), path.substr(slash + 1)};
}

// Calls `visit(localName, isRegularFile)` for each entry of a folder but "." and "..",
// in the order the file system returns them; stops when `visit` returns true.
template <class Visit> bool anyEntry(const std::string& folder, Visit visit) {
    DirHandle dir(::opendir(folder.c_str()));
    if (!dir)
        return false;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string_view raw = entry->d_name;
        if (raw == "." || raw == "..")
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info;
            regular = ::fstatat(::dirfd(dir.get()), entry->d_name, &info, 0) == 0 &&
                      S_ISREG(info.st_mode);
        }
        if (visit(codepage::utf8ToLocal(raw), regular))
            return true;
    }
    return false;
}

bool writeAll(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Creates a new, empty file with a unique name in `folder`, with the permissions a
// newly created file gets; returns its descriptor and sets `tempPath`, or -1.
int createTempFile(const std::string& folder, std::string& tempPath) {
    static std::mt19937_64 names{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "/.tovrik-%d-%016llx", static_cast<int>(::getpid()),
                      static_cast<unsigned long long>(names()));
        tempPath = folder + suffix;
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

Array<Text>& commandLine() {
    static Array<Text> args;
    return args;
}

Text& programDirectoryOverride() {
    static Text folder;
    return folder;
}

} // namespace

std::string fsPath(const Text& path) {
    return codepage::localToUtf8(path);
}

void SetProgramDirectory(const Text& folder) {
    programDirectoryOverride() = folder;
}

Text ProgramDirectory() {
    if (!programDirectoryOverride().empty())
        return programDirectoryOverride();
    std::array<char, PATH_MAX> buffer{};
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    std::string exe(buffer.data(), static_cast<std::size_t>(n));
    return codepage::utf8ToLocal(exe.substr(0, exe.rfind('/')));
}

bool PathExists(const Text& path) {
    struct stat info;
    return !path.empty() && ::stat(fsPath(path).c_str(), &info) == 0;
}

bool FileExists(const Text& path) {
    if (path.empty())
        return false;
    auto [folder, name] = splitPath(path);
    if (!hasWildcards(name))
        return PathExists(path);
    return anyEntry(folder, [&pattern = name](const Text& entry, bool) {
        return MatchesWildcards(entry, pattern);
    });
}

Array<Text> ListFiles(const Text& folder, const Text& pattern) {
    Array<Text> names;
    std::string where = folder.empty() ? std::string(".") : fsPath(folder);
    anyEntry(where, [&](const Text& entry, bool regular) {
        if (regular && MatchesWildcards(entry, pattern))
            names.add(entry);
        return false;
    });
    return names;
}

Bytes ReadWholeFile(const Text& path) {
    if (path.empty())
        return {};
    FdCloser file{::open(fsPath(path).c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat info;
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    Bytes content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    std::array<std::uint8_t, 65536> buffer;
    for (;;) {
        ssize_t n = ::read(file.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            return content;
        content.insert(content.end(), buffer.begin(), buffer.begin() + n);
    }
}

bool WriteWholeFile(const Text& path, std::initializer_list<Bytes> pieces) {
    if (path.empty())
        return false;
    std::string target = fsPath(path);
    std::string folder = splitPath(path).first;
    std::string tempPath;
    int fd = createTempFile(folder, tempPath);
    if (fd < 0)
        return false;
    bool ok = true;
    // Keep the permissions of the file being replaced.
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    for (const Bytes& piece : pieces)
        ok = ok && writeAll(fd, piece);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    // Make the rename itself durable; the new content is already complete either way.
    FdCloser dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0)
        ::fsync(dir.fd);
    return true;
}

bool WriteWholeFile(const Text& path, const Bytes& content) {
    return WriteWholeFile(path, {content});
}

Array<Text> CommandLineArgs() {
    return commandLine();
}

void SetCommandLine(int argc, char** argv) {
    Array<Text>& args = commandLine();
    args.clear();
    for (int i = 1; i < argc; ++i)
        args.add(codepage::utf8ToLocal(argv[i]));
}
