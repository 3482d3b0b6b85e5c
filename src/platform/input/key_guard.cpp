#include "platform/input/key_guard.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kGuardName = "tovrik-key-guard";
// How long the guard may take to open its X connection, and to end once told.
constexpr int kStartMs = 5000;
constexpr int kEndMs = 2000;

std::string programFolder() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string exe(path, static_cast<std::size_t>(length));
    return exe.substr(0, exe.rfind('/'));
}

bool executable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

// Waits up to `ms` for the child to end and reaps it; false when it still runs.
bool reaped(int pid, int ms, int* status) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (handle >= 0) {
        pollfd ended{handle, POLLIN, 0};
        while (::poll(&ended, 1, ms) < 0 && errno == EINTR) {
        }
        ::close(handle);
    }
    return ::waitpid(pid, status, WNOHANG) == pid;
}

void endChild(int pid) {
    if (reaped(pid, kEndMs, nullptr))
        return;
    // A guard that hangs (an X server that stopped answering): SIGTERM still lets the key
    // go if it can, SIGKILL ends it when it cannot.
    ::kill(pid, SIGTERM);
    if (reaped(pid, kEndMs, nullptr))
        return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The guard's answer at its start: ready, or its end and why.
KeyGuardStart awaitReady(int pid, int socket) {
    pollfd answer{socket, POLLIN, 0};
    int polled;
    while ((polled = ::poll(&answer, 1, kStartMs)) < 0 && errno == EINTR) {
    }
    char byte = 0;
    if (polled == 1 && ::recv(socket, &byte, 1, 0) == 1 && byte == kGuardReady)
        return KeyGuardStart::Ready;
    int status = 0;
    if (!reaped(pid, kEndMs, &status)) {
        endChild(pid);
        return KeyGuardStart::NoDisplay;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kGuardUnknownKey)
        return KeyGuardStart::UnknownKey;
    return WIFEXITED(status) && WEXITSTATUS(status) == kGuardNoDisplay ? KeyGuardStart::NoDisplay
                                                                       : KeyGuardStart::NotStarted;
}

} // namespace

std::string keyGuardPath() {
    const std::string candidates[] = {programFolder() + '/' + kGuardName,
                                      TOVRIK_KEY_GUARD_INSTALLED, TOVRIK_KEY_GUARD_BUILT};
    for (const std::string& path : candidates)
        if (executable(path))
            return path;
    return {};
}

std::unique_ptr<GuardedKey> GuardedKey::start(std::string_view name, KeyGuardStart& outcome) {
    const std::string path = keyGuardPath();
    if (path.empty()) {
        outcome = KeyGuardStart::NotFound;
        return nullptr;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        outcome = KeyGuardStart::NotStarted;
        return nullptr;
    }
    // The guard's standard input is its end of the socket; nothing else of ours reaches
    // it. The key's name is its one argument, no shell reads it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::string key(name);
    char* argv[] = {const_cast<char*>(path.c_str()), key.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        outcome = KeyGuardStart::NotStarted;
        return nullptr;
    }
    outcome = awaitReady(pid, ends[0]);
    if (outcome != KeyGuardStart::Ready) {
        ::close(ends[0]);
        return nullptr;
    }
    return std::unique_ptr<GuardedKey>(new GuardedKey(pid, ends[0]));
}

GuardedKey::~GuardedKey() {
    ::close(socket_);
    endChild(pid_);
}

bool GuardedKey::send(char command) {
    // No SIGPIPE when the guard is gone: the answer is false instead.
    return ::send(socket_, &command, 1, MSG_NOSIGNAL) == 1;
}

bool GuardedKey::press() {
    return send(kGuardPress);
}

void GuardedKey::release() {
    // A guard that is gone holds no key either.
    static_cast<void>(send(kGuardRelease));
}
