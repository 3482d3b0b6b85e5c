#include "text/files.h"

#include "platform/codepage/file_names.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files up to this size get their whole room before the first read.
constexpr std::uint64_t kLargestReservation = std::uint64_t{1} << 30;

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
        if (visit(codepage::fileNameFromUtf8(raw, folder), regular))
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

// Temporary files are named ".tovrik-PID-RANDOM": hidden, and telling which run made
// them, so that a later run can remove those of a run that was killed while saving.
#define kTempPrefix ".tovrik-"

// Creates a new, empty file with a unique name in `folder`, with the permissions a
// newly created file gets; returns its descriptor and sets `tempPath`, or -1.
int createTempFile(const std::string& folder, std::string& tempPath) {
    // One generator per thread: the list's writer thread saves beside the interface thread.
    thread_local std::mt19937_64 names{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "/" kTempPrefix "%d-%016llx",
                      static_cast<int>(::getpid()), static_cast<unsigned long long>(names()));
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

} // namespace

std::string fsPath(const Text& path) {
    return codepage::diskPath(path);
}

Text AbsolutePath(const Text& path) {
    if (path.empty())
        return path;
    Text joined = path;
    if (path[0] != '/') {
        std::array<char, PATH_MAX> buffer{};
        if (::getcwd(buffer.data(), buffer.size()) == nullptr)
            return path;
        joined = codepage::fileNameFromUtf8(buffer.data()) + "/" + path;
    }
    // "." and ".." by the text; "/" is never part of a GBK character.
    Array<Text> kept;
    bool climbed = false;
    for (const Text& part : SplitText(joined, "/")) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            climbed = true;
            if (!kept.empty())
                kept.remove(kept.count());
            continue;
        }
        kept.add(part);
    }
    Text normal;
    for (const Text& part : kept)
        normal += "/" + part;
    if (normal.empty())
        normal = "/";
    // Across a symbolic link ".." leads elsewhere than the text says: where the two
    // name different files, the file system's own answer holds.
    struct stat asGiven, asNormal;
    if (climbed && ::stat(fsPath(joined).c_str(), &asGiven) == 0 &&
        (::stat(fsPath(normal).c_str(), &asNormal) != 0 || asGiven.st_dev != asNormal.st_dev ||
         asGiven.st_ino != asNormal.st_ino)) {
        std::unique_ptr<char, decltype(&std::free)> real(
            ::realpath(fsPath(joined).c_str(), nullptr), &std::free);
        if (real)
            return codepage::fileNameFromUtf8(real.get());
    }
    return normal;
}

Text FileName(const Text& path) {
    const std::size_t slash = path.rfind('/');
    return slash == Text::npos ? path : path.substr(slash + 1);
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

ReadError ReadFile(const Text& path, Bytes& content, std::size_t maxLine, int* code) {
    content.clear();
    int ignored = 0;
    int& error = code ? *code : ignored;
    error = 0;
    const auto fail = [&error](ReadError why, int number) {
        error = number;
        return why;
    };
    if (path.empty())
        return fail(ReadError::Missing, ENOENT);
    const std::string name = fsPath(path);
    // Looked at before opening: opening a FIFO for reading waits for a writer, and
    // opening a device may do something.
    struct stat info;
    if (::stat(name.c_str(), &info) != 0)
        return fail(errno == ENOENT || errno == ENOTDIR ? ReadError::Missing : ReadError::Failed,
                    errno);
    if (!S_ISREG(info.st_mode))
        return fail(ReadError::NotAFile, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    // Non-blocking all the same, in case the name was replaced by a FIFO meanwhile.
    FdCloser file{::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        return fail(errno == EACCES || errno == EPERM ? ReadError::NoPermission : ReadError::Failed,
                    errno);
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return fail(ReadError::NotAFile, EINVAL);
    // Room for the whole file at once, so that a large one is not copied over and over
    // as it grows. Reserved memory is only address space until it is written: a file
    // refused for a long line after a few kilobytes costs no more than those.
    if (static_cast<std::uint64_t>(info.st_size) <= kLargestReservation)
        content.reserve(static_cast<std::size_t>(info.st_size));
    std::array<std::uint8_t, 65536> buffer;
    std::size_t lineLength = 0; // bytes since the last LF
    for (;;) {
        ssize_t n = ::read(file.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            content.clear();
            return fail(ReadError::Failed, errno);
        }
        if (n == 0)
            return ReadError::None;
        const auto* end = buffer.data() + n;
        if (maxLine > 0) {
            for (const auto* at = buffer.data(); at < end;) {
                const auto* lf = static_cast<const std::uint8_t*>(
                    std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
                lineLength += static_cast<std::size_t>((lf ? lf : end) - at);
                if (lineLength > maxLine) {
                    content.clear();
                    return fail(ReadError::LineTooLong, EFBIG);
                }
                if (!lf)
                    break;
                lineLength = 0;
                at = lf + 1;
            }
        }
        content.insert(content.end(), buffer.cbegin(), buffer.cbegin() + n);
    }
}

Bytes ReadWholeFile(const Text& path) {
    Bytes content;
    ReadFile(path, content);
    return content;
}

int ReplaceFile(const Text& path, std::initializer_list<Bytes> pieces) {
    if (path.empty())
        return ENOENT;
    std::string target = fsPath(path);
    std::string folder = splitPath(path).first;
    std::string tempPath;
    int fd = createTempFile(folder, tempPath);
    if (fd < 0)
        return errno;
    int error = 0;
    const auto check = [&error](bool ok) {
        if (!ok && error == 0)
            error = errno != 0 ? errno : EIO;
    };
    // Keep the permissions of the file being replaced.
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        check(::fchmod(fd, old.st_mode & 07777) == 0);
    for (const Bytes& piece : pieces)
        if (error == 0)
            check(writeAll(fd, piece));
    if (error == 0)
        check(::fsync(fd) == 0);
    check(::close(fd) == 0);
    if (error == 0)
        check(::rename(tempPath.c_str(), target.c_str()) == 0);
    if (error != 0) {
        ::unlink(tempPath.c_str());
        return error;
    }
    // Make the rename itself durable; the new content is already complete either way.
    FdCloser dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0)
        ::fsync(dir.fd);
    return 0;
}

bool WriteWholeFile(const Text& path, std::initializer_list<Bytes> pieces) {
    return ReplaceFile(path, pieces) == 0;
}

bool WriteWholeFile(const Text& path, const Bytes& content) {
    return ReplaceFile(path, {content}) == 0;
}

Text ErrorText(int code) {
    switch (code) {
    case EACCES:
    case EPERM:
        return "没有权限";
    case EROFS:
        return "磁盘是只读的";
    case ENOSPC:
    case EDQUOT:
        return "磁盘已满";
    case EFBIG:
        return "文件太大";
    case ENOENT:
    case ENOTDIR:
        return "文件夹不存在";
    case EISDIR:
        return "那是一个文件夹";
    case EIO:
        return "磁盘读写出错";
    default:
        return "系统错误 " + ToText(code);
    }
}

Text BackupPath(const Text& path) {
    for (int number = 0;; ++number) {
        const Text candidate = path + (number == 0 ? Text() : "." + ToText(number)) + ".bak";
        if (!PathExists(candidate))
            return candidate;
    }
}

int MoveToBackup(const Text& path, Text& backup) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (backup.empty() || PathExists(backup))
            backup = BackupPath(path);
        // Never over a file that appeared under that name meanwhile.
        if (::renameat2(AT_FDCWD, fsPath(path).c_str(), AT_FDCWD, fsPath(backup).c_str(),
                        RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int RemoveStaleTempFiles(const Text& folder) {
    int removed = 0;
    const std::string where = folder.empty() ? std::string(".") : fsPath(folder);
    DirHandle dir(::opendir(where.c_str()));
    if (!dir)
        return 0;
    while (dirent* entry = ::readdir(dir.get())) {
        int pid = 0;
        unsigned long long random = 0;
        int length = 0;
        // Only names of the exact form createTempFile gives.
        if (std::sscanf(entry->d_name, kTempPrefix "%d-%16llx%n", &pid, &random, &length) != 2 ||
            entry->d_name[length] != '\0' || pid <= 0)
            continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue; // the run that writes it is still there (or not ours to judge)
        if (::unlinkat(::dirfd(dir.get()), entry->d_name, 0) == 0)
            ++removed;
    }
    return removed;
}

Array<Text> CommandLineArgs() {
    return commandLine();
}

void SetCommandLine(int argc, char** argv) {
    Array<Text>& args = commandLine();
    args.clear();
    for (int i = 1; i < argc; ++i)
        args.add(codepage::fileNameFromUtf8(argv[i]));
}
