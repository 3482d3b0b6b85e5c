#include "platform/window/compositor_placement.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t kRunCommand = 0;
constexpr int kAnswerWaitMs = 1000;
constexpr std::size_t kHeaderSize = sizeof kMagic + 2 * sizeof(std::uint32_t);
constexpr std::uint32_t kLongestAnswer = 64 * 1024;

const char* controlSocket() {
    const char* path = std::getenv("SWAYSOCK");
    return path && *path ? path : nullptr;
}

class Connection {
  public:
    explicit Connection(const char* path) {
        sockaddr_un address{};
        if (std::strlen(path) >= sizeof address.sun_path)
            return;
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 &&
            ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Connection() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool send(const std::string& bytes) {
        for (std::size_t sent = 0; fd_ >= 0 && sent < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return fd_ >= 0;
    }

    // Exactly `count` bytes, each within the answer's wait.
    bool receive(char* into, std::size_t count) {
        for (std::size_t got = 0; got < count;) {
            pollfd ready{fd_, POLLIN, 0};
            if (fd_ < 0 || ::poll(&ready, 1, kAnswerWaitMs) <= 0)
                return false;
            const ssize_t n = ::recv(fd_, into + got, count - got, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    int fd_ = -1;
};

std::string message(std::uint32_t type, const std::string& payload) {
    // The protocol's integers are in the machine's own byte order.
    const std::uint32_t length = static_cast<std::uint32_t>(payload.size());
    std::string bytes(kMagic, sizeof kMagic);
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
    return bytes + payload;
}

} // namespace

bool compositorPlacesWindows() {
    return controlSocket() != nullptr;
}

bool compositorMoveWindow(unsigned long window, int left, int top) {
    const char* path = controlSocket();
    if (!path)
        return false;
    Connection sway(path);
    // Only numbers go into the command.
    const std::string command = "[id=" + std::to_string(window) + "] move absolute position " +
                                std::to_string(left) + " px " + std::to_string(top) + " px";
    char header[kHeaderSize];
    if (!sway.send(message(kRunCommand, command)) || !sway.receive(header, sizeof header) ||
        std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return false;
    std::uint32_t length = 0;
    std::memcpy(&length, header + sizeof kMagic, sizeof length);
    if (length > kLongestAnswer)
        return false;
    std::string answer(length, '\0');
    if (!sway.receive(answer.data(), answer.size()))
        return false;
    // One result per command: [{"success": true}], with or without spaces.
    const std::string key = "\"success\"";
    const std::size_t at = answer.find(key);
    if (at == std::string::npos)
        return false;
    const std::size_t value = answer.find_first_not_of(" :", at + key.size());
    return value != std::string::npos && answer.compare(value, 4, "true") == 0;
}
