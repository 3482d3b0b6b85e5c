#include "platform/window/compositor_placement.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A stand-in for sway's control socket: takes one message and answers it with `answer`
// (as a RUN_COMMAND reply), or closes the connection without a word when it is empty.
class StandInCompositor {
  public:
    explicit StandInCompositor(std::string answer) {
        path_ = dir_.filePath(QStringLiteral("sway-ipc.sock")).toStdString();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path_.c_str());
        listening_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listening_, 1) != 0)
            return;
        serving_ = std::thread([this, answer] { serve(answer); });
        setenv("SWAYSOCK", path_.c_str(), 1);
    }
    ~StandInCompositor() {
        unsetenv("SWAYSOCK");
        finish();
        ::close(listening_);
    }
    bool listening() const { return serving_.joinable(); }
    // What the program sent: the header's type and the payload, once the stand-in is done.
    std::uint32_t type() {
        finish();
        return type_;
    }
    const std::string& command() {
        finish();
        return command_;
    }

  private:
    void finish() {
        if (serving_.joinable())
            serving_.join();
    }
    void serve(const std::string& answer) {
        const int peer = ::accept(listening_, nullptr, nullptr);
        char header[14];
        if (peer < 0 || !receive(peer, header, sizeof header)) {
            ::close(peer);
            return;
        }
        std::uint32_t length = 0;
        std::memcpy(&length, header + 6, 4);
        std::memcpy(&type_, header + 10, 4);
        command_.resize(length);
        receive(peer, command_.data(), length);
        if (!answer.empty()) {
            const std::uint32_t size = static_cast<std::uint32_t>(answer.size());
            std::string reply = "i3-ipc";
            reply.append(reinterpret_cast<const char*>(&size), 4);
            reply.append(reinterpret_cast<const char*>(&type_), 4);
            reply += answer;
            static_cast<void>(
                ::write(peer, reply.data(), reply.size())); // read or not: the test says
        }
        ::close(peer);
    }
    static bool receive(int fd, char* into, std::size_t count) {
        for (std::size_t got = 0; got < count;) {
            const ssize_t n = ::read(fd, into + got, count - got);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    QTemporaryDir dir_;
    std::string path_;
    int listening_ = -1;
    std::thread serving_;
    std::uint32_t type_ = 99;
    std::string command_;
};

TEST(CompositorPlacement, WithoutSwayTheWindowSystemMovesWindows) {
    unsetenv("SWAYSOCK");
    EXPECT_FALSE(compositorPlacesWindows());
    EXPECT_FALSE(compositorMoveWindow(0x400007, 10, 20));
}

TEST(CompositorPlacement, AsksSwayToMoveTheWindowAndReadsItsAnswer) {
    struct Case {
        const char* name;
        std::string answer;
        bool moved;
    } cases[] = {
        {"done", R"([ { "success": true } ])", true},
        {"done, no spaces", R"([{"success":true}])", true},
        {"refused", R"([ { "success": false, "error": "No matching node." } ])", false},
        {"no answer", "", false},
        {"an answer of another kind", R"({"name": "sway"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInCompositor sway(c.answer);
        ASSERT_TRUE(sway.listening());
        EXPECT_TRUE(compositorPlacesWindows());
        EXPECT_EQ(compositorMoveWindow(4194311, -302, 296), c.moved);
        EXPECT_EQ(sway.type(), 0u) << "RUN_COMMAND";
        EXPECT_EQ(sway.command(), "[id=4194311] move absolute position -302 px 296 px");
    }
}

} // namespace
