// The two ways a later start reaches the running program: a socket in a private runtime
// folder and a name on a private session bus. One holder at a time, the words handed
// over byte for byte, a holder that is gone leaves nothing in the way, and requests that
// are no requests (or come from another user) reach nobody. A holder killed with SIGKILL
// is the built program's test (one_program_program_test).

#include "desktop/instance_channel.h"
#include "desktop/private_bus.h"

#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using desktop::InstanceChannel;
using desktop::Words;
using Claim = InstanceChannel::Claim;

constexpr int kWaitMs = 20000; // a bound for a peer that hangs, not an expected time

// Words as a later start sends them: options, "--", a song whose name is no UTF-8, an
// empty word, and words a shell would take for commands (data here, nothing more).
const Words kWords = {"--verbose",           "--", "/音乐/晴天.mp3",
                      "/music/\xB8\xE8.mp3", "",   "/x/$(touch pwned); rm -rf ~\n.mp3"};

// What a holder was told, from whichever thread the channel tells it on.
class Inbox {
  public:
    InstanceChannel::Receiver receiver() {
        return [this](Words words) {
            std::lock_guard lock(mutex_);
            received_.push_back(std::move(words));
        };
    }
    std::vector<Words> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    bool waitFor(std::size_t count) const {
        return QTest::qWaitFor([&] { return received().size() >= count; }, kWaitMs);
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Words> received_;
};

class SocketChannelTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_EQ(::chmod(folder_.c_str(), 0700), 0);
    }

    std::string socketPath() const { return folder_ + "/" + desktop::kSocketName; }

    // A raw connection to the holder's socket; -1 when it does not connect.
    int connectRaw() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath().c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    QTemporaryDir dir_;
    const std::string folder_ = dir_.path().toStdString();
};

TEST_F(SocketChannelTest, OneHoldsTheSocketAndALaterStartHandsItsWordsToIt) {
    Inbox inbox;
    std::string whyNot;
    auto holder = desktop::socketChannel(folder_);
    ASSERT_EQ(holder->claim(inbox.receiver(), whyNot), Claim::Ours) << whyNot;
    struct stat info {};
    ASSERT_EQ(::stat(socketPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "only its owner may connect";

    auto later = desktop::socketChannel(folder_);
    Inbox unused;
    ASSERT_EQ(later->claim(unused.receiver(), whyNot), Claim::Taken);
    ASSERT_TRUE(later->handOver(kWords, whyNot)) << whyNot;
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.received(), std::vector<Words>{kWords});
    ASSERT_TRUE(later->handOver({}, whyNot)) << whyNot;
    ASSERT_TRUE(inbox.waitFor(2));
    EXPECT_EQ(inbox.received().back(), Words{});

    // The holder ends: its socket goes with it, and the next start holds it.
    holder.reset();
    EXPECT_NE(::access(socketPath().c_str(), F_OK), 0);
    EXPECT_FALSE(later->handOver(kWords, whyNot));
    EXPECT_EQ(later->claim(unused.receiver(), whyNot), Claim::Ours) << whyNot;
}

// A holder killed with SIGKILL leaves its socket file, but not its lock.
TEST_F(SocketChannelTest, TheSocketOfAKilledHolderIsReplaced) {
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath().c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_EQ(::access(socketPath().c_str(), F_OK), 0);

    Inbox inbox;
    std::string whyNot;
    auto holder = desktop::socketChannel(folder_);
    ASSERT_EQ(holder->claim(inbox.receiver(), whyNot), Claim::Ours) << whyNot;
    auto later = desktop::socketChannel(folder_);
    ASSERT_EQ(later->claim(Inbox().receiver(), whyNot), Claim::Taken);
    ASSERT_TRUE(later->handOver(kWords, whyNot)) << whyNot;
    ASSERT_TRUE(inbox.waitFor(1));
}

TEST_F(SocketChannelTest, OnlyAFolderOfThisUserAloneHoldsTheSocket) {
    ASSERT_EQ(::mkdir((folder_ + "/open").c_str(), 0700), 0);
    ASSERT_EQ(::chmod((folder_ + "/open").c_str(), 0755), 0);
    ASSERT_TRUE(QFile(dir_.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly));
    const struct {
        const char* what;
        std::string folder;
    } rows[] = {
        {"not set", ""},
        {"relative", "runtime"},
        {"missing", folder_ + "/gone"},
        {"open to others", folder_ + "/open"},
        {"a file", folder_ + "/file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string whyNot;
        EXPECT_EQ(desktop::socketChannel(row.folder)->claim(Inbox().receiver(), whyNot),
                  Claim::Unavailable);
        EXPECT_FALSE(whyNot.empty());
        EXPECT_NE(::access((row.folder + "/" + desktop::kSocketName).c_str(), F_OK), 0);
    }
}

TEST_F(SocketChannelTest, WhatIsNoRequestReachesNobodyAndTheHolderListensOn) {
    Inbox inbox;
    std::string whyNot;
    auto holder = desktop::socketChannel(folder_);
    ASSERT_EQ(holder->claim(inbox.receiver(), whyNot), Claim::Ours) << whyNot;
    const auto number = [](std::uint32_t n) {
        return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    };
    const struct {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"nothing", ""},
        {"another protocol", "GET / HTTP/1.0\r\n\r\n"},
        {"too many words", "TVK1" + number(2'000'000)},
        {"a word longer than any command line", "TVK1" + number(1) + number(0xFFFFFFFF)},
        {"cut short", "TVK1" + number(2) + number(5) + "ab"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int fd = connectRaw();
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, row.bytes.data(), row.bytes.size(), MSG_NOSIGNAL),
                  ssize_t(row.bytes.size()));
        ::shutdown(fd, SHUT_WR);
        char answer = 0;
        EXPECT_LE(::recv(fd, &answer, 1, 0), 0) << "answered " << answer;
        ::close(fd);
    }
    auto later = desktop::socketChannel(folder_);
    ASSERT_EQ(later->claim(Inbox().receiver(), whyNot), Claim::Taken);
    ASSERT_TRUE(later->handOver(kWords, whyNot)) << whyNot;
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.received(), std::vector<Words>{kWords});
}

// The folder and the socket opened to everyone for the test: the peer's user is what
// turns another user away.
TEST_F(SocketChannelTest, AnotherUsersRequestIsNotListenedTo) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    Inbox inbox;
    std::string whyNot;
    auto holder = desktop::socketChannel(folder_);
    ASSERT_EQ(holder->claim(inbox.receiver(), whyNot), Claim::Ours) << whyNot;
    ASSERT_EQ(::chmod(folder_.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(socketPath().c_str(), 0666), 0);
    ASSERT_EQ(::seteuid(65534), 0);
    const int fd = connectRaw();
    if (::seteuid(0) != 0)
        std::abort(); // the rest would run as the wrong user
    ASSERT_GE(fd, 0);
    const std::string request = std::string("TVK1") + std::string("\0\0\0\0", 4);
    // The holder may have closed the connection already: the send may fail.
    static_cast<void>(::send(fd, request.data(), request.size(), MSG_NOSIGNAL));
    char answer = 0;
    EXPECT_LE(::recv(fd, &answer, 1, 0), 0) << "answered " << answer;
    ::close(fd);
    EXPECT_TRUE(inbox.received().empty());
}

class BusChannelTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(bus_.running()) << "dbus-daemon did not start"; }
    void TearDown() override {
        for (const char* name : {"first", "later"})
            QDBusConnection::disconnectFromBus(QLatin1String(name));
    }

    PrivateBus bus_;
};

TEST_F(BusChannelTest, OneHoldsTheNameAndABusyHolderStillTakesTheWords) {
    Inbox inbox;
    std::string whyNot;
    auto holder = desktop::busChannel(bus_.connect(QStringLiteral("first")));
    ASSERT_EQ(holder->claim(inbox.receiver(), whyNot), Claim::Ours) << whyNot;
    auto later = desktop::busChannel(bus_.connect(QStringLiteral("later")));
    ASSERT_EQ(later->claim(Inbox().receiver(), whyNot), Claim::Taken) << whyNot;

    // This thread, the holder's interface thread, is busy meanwhile: it processes no
    // events until the hand-over has been answered.
    std::future<bool> handed = std::async(std::launch::async, [&] {
        std::string why;
        return later->handOver(kWords, why);
    });
    ASSERT_EQ(handed.wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
    EXPECT_TRUE(handed.get());
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.received(), std::vector<Words>{kWords});

    // The holder ends: the name is free for the next start.
    holder.reset();
    EXPECT_EQ(later->claim(Inbox().receiver(), whyNot), Claim::Ours) << whyNot;
}

TEST(BusChannelWithoutBusTest, NoBusIsUnavailable) {
    std::string whyNot;
    auto channel = desktop::busChannel(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")));
    EXPECT_EQ(channel->claim(Inbox().receiver(), whyNot), Claim::Unavailable);
    EXPECT_FALSE(whyNot.empty());
}

} // namespace
