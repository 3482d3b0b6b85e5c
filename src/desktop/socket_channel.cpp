// The local socket channel: a Unix stream socket in the user's private runtime folder.
// A request is "TVK1", the count of words, then each word as its length and its bytes
// (lengths and count as 4-byte little-endian numbers); the holder answers "K" once it
// has taken the words. Only a peer of the same user is listened to, on both sides.

#include "desktop/instance_channel.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace desktop {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'K', '1'};
constexpr char kTaken = 'K';
// Far beyond any command line the system passes (a few MB), so that a stray or hostile
// request cannot make the holder allocate without end.
constexpr std::uint32_t kMaxWords = 1'000'000;
constexpr std::uint64_t kMaxBytes = 64ull << 20;
// How long either side waits for the other's next bytes: a peer that stops sending (or
// a holder that stopped) is given up, never waited on for ever.
constexpr int kPeerTimeoutSeconds = 10;

std::string systemError(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

void setTimeouts(int fd) {
    timeval timeout{kPeerTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

// The other end's user is `user`.
bool peerIs(int fd, uid_t user) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == user;
}

// Moves `size` bytes whole, a step at a time; false once the peer stops (or its wait
// runs out).
template <class Byte, class Step> bool whole(Byte* bytes, std::size_t size, Step step) {
    while (size > 0) {
        const ssize_t done = step(bytes, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool sendAll(int fd, const void* data, std::size_t size) {
    return whole(static_cast<const char*>(data), size, [fd](const char* bytes, std::size_t n) {
        return ::send(fd, bytes, n, MSG_NOSIGNAL);
    });
}

bool receiveAll(int fd, void* data, std::size_t size) {
    return whole(static_cast<char*>(data), size,
                 [fd](char* bytes, std::size_t n) { return ::recv(fd, bytes, n, 0); });
}

bool sendNumber(int fd, std::uint32_t number) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
        static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
    return sendAll(fd, bytes, sizeof bytes);
}

bool receiveNumber(int fd, std::uint32_t& number) {
    unsigned char bytes[4];
    if (!receiveAll(fd, bytes, sizeof bytes))
        return false;
    number = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
    return true;
}

// A request's words; false for anything that is no request within the limits.
bool receiveWords(int fd, Words& words) {
    char magic[sizeof kMagic];
    std::uint32_t count = 0;
    if (!receiveAll(fd, magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 ||
        !receiveNumber(fd, count) || count > kMaxWords)
        return false;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        if (!receiveNumber(fd, length) || (total += length) > kMaxBytes)
            return false;
        std::string word(length, '\0');
        if (!receiveAll(fd, word.data(), length))
            return false;
        words.push_back(std::move(word));
    }
    return true;
}

// `folder` is a folder of `user`'s that nobody else may enter.
bool privateFolder(const std::string& folder, uid_t user, std::string& whyNot) {
    struct stat info {};
    if (folder.empty() || folder[0] != '/') {
        whyNot = "no runtime folder (XDG_RUNTIME_DIR is not set)";
        return false;
    }
    if (::stat(folder.c_str(), &info) != 0) {
        whyNot = systemError(("the runtime folder " + folder).c_str(), errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != user || (info.st_mode & 077) != 0) {
        whyNot = "the runtime folder " + folder + " is not a folder of this user's alone";
        return false;
    }
    return true;
}

class SocketChannel final : public InstanceChannel {
  public:
    explicit SocketChannel(const std::string& folder)
        : folder_(folder), socketPath_(folder + "/" + kSocketName),
          lockPath_(folder + "/" + kLockName) {}

    ~SocketChannel() override {
        if (thread_.joinable()) {
            const char stop = 0;
            static_cast<void>(::write(wake_[1], &stop, 1)); // the pipe has room for it
            thread_.join();
        }
        if (listening_ >= 0) {
            ::close(listening_);
            ::unlink(socketPath_.c_str());
        }
        for (int fd : {wake_[0], wake_[1], lock_})
            if (fd >= 0)
                ::close(fd);
    }

    Claim claim(Receiver receiver, std::string& whyNot) override {
        if (!privateFolder(folder_, user_, whyNot))
            return Claim::Unavailable;
        sockaddr_un address{};
        if (socketPath_.size() >= sizeof address.sun_path) {
            whyNot = "the socket's path is too long: " + socketPath_;
            return Claim::Unavailable;
        }
        lock_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock_ < 0) {
            whyNot = systemError(lockPath_.c_str(), errno);
            return Claim::Unavailable;
        }
        if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(lock_);
            lock_ = -1;
            if (error == EWOULDBLOCK)
                return Claim::Taken;
            whyNot = systemError(lockPath_.c_str(), error);
            return Claim::Unavailable;
        }
        // Whatever socket is there was left by a program that is gone: its lock is free.
        ::unlink(socketPath_.c_str());
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
        listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listening_ < 0 ||
            ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::chmod(socketPath_.c_str(), 0600) != 0 || ::listen(listening_, 8) != 0 ||
            ::pipe2(wake_, O_CLOEXEC) != 0) {
            whyNot = systemError(socketPath_.c_str(), errno);
            return Claim::Unavailable;
        }
        receiver_ = std::move(receiver);
        thread_ = std::thread([this] { serve(); });
        return Claim::Ours;
    }

    bool handOver(const Words& words, std::string& whyNot) override {
        const int fd = connectToHolder(whyNot);
        if (fd < 0)
            return false;
        bool taken = peerIs(fd, user_);
        if (!taken)
            whyNot = "the socket " + socketPath_ + " belongs to another user";
        taken = taken && sendAll(fd, kMagic, sizeof kMagic) &&
                sendNumber(fd, static_cast<std::uint32_t>(words.size()));
        for (const std::string& word : words)
            taken = taken && sendNumber(fd, static_cast<std::uint32_t>(word.size())) &&
                    sendAll(fd, word.data(), word.size());
        char answer = 0;
        taken = taken && receiveAll(fd, &answer, 1) && answer == kTaken;
        if (!taken && whyNot.empty())
            whyNot = "the running program did not take the request on " + socketPath_;
        ::close(fd);
        return taken;
    }

  private:
    // A holder that has just taken the lock may not listen yet: it is given a moment.
    int connectToHolder(std::string& whyNot) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socketPath_.size() >= sizeof address.sun_path) {
            whyNot = "the socket's path is too long: " + socketPath_;
            return -1;
        }
        std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (true) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                whyNot = systemError("socket", errno);
                return -1;
            }
            setTimeouts(fd);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                return fd;
            const int error = errno;
            ::close(fd);
            if ((error != ENOENT && error != ECONNREFUSED) ||
                std::chrono::steady_clock::now() > deadline) {
                whyNot = systemError(socketPath_.c_str(), error);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void serve() {
        while (true) {
            pollfd waiting[2] = {{listening_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(waiting, 2, -1) < 0 && errno != EINTR)
                return;
            if (waiting[1].revents != 0)
                return;
            if (waiting[0].revents == 0)
                continue;
            const int client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            setTimeouts(client);
            Words words;
            if (peerIs(client, user_) && receiveWords(client, words)) {
                receiver_(std::move(words));
                static_cast<void>(sendAll(client, &kTaken, 1)); // a peer gone meanwhile
            }
            ::close(client);
        }
    }

    const uid_t user_ = ::geteuid(); // whose program this is, from its start on
    std::string folder_;
    std::string socketPath_;
    std::string lockPath_;
    int lock_ = -1;
    int listening_ = -1;
    int wake_[2] = {-1, -1};
    Receiver receiver_;
    std::thread thread_;
};

} // namespace

std::unique_ptr<InstanceChannel> socketChannel(const std::string& runtimeFolder) {
    return std::make_unique<SocketChannel>(runtimeFolder);
}

} // namespace desktop
