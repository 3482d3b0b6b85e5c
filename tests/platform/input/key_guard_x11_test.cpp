// The key guard against a real X server: it holds the key while told, and the key comes
// up however the holder ends (the socket closed, a termination signal to the guard, the
// holding program killed with SIGKILL), and at a start that finds it left down.

#include "platform/input/key_guard.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

// Xlib's macros clash with Qt's and GoogleTest's names: after them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int kWaitMs = 10000;

bool ended(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // "pid (name) S ...": the state follows the name's closing parenthesis.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

class KeyGuardTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(display_) << "no X display";
        f9_ = XKeysymToKeycode(display_.get(), XK_F9);
        ASSERT_NE(f9_, 0);
        ASSERT_FALSE(isDown(f9_)) << "F9 was left down before the test";
    }
    void TearDown() override {
        // Whatever a failure left down stays out of the next test's way.
        XTestFakeKeyEvent(display_.get(), f9_, False, CurrentTime);
        XSync(display_.get(), False);
    }

    bool isDown(KeyCode code) {
        char keys[32];
        XQueryKeymap(display_.get(), keys);
        return (keys[code / 8] >> (code % 8)) & 1;
    }
    bool becomes(bool down, KeyCode code) {
        return QTest::qWaitFor([&] { return isDown(code) == down; }, kWaitMs);
    }
    std::unique_ptr<GuardedKey> startGuard(const char* name) {
        KeyGuardStart failure = KeyGuardStart::Ready;
        std::unique_ptr<GuardedKey> key = GuardedKey::start(name, failure);
        EXPECT_EQ(failure, KeyGuardStart::Ready);
        return key;
    }

    std::unique_ptr<Display, int (*)(Display*)> display_{XOpenDisplay(nullptr), XCloseDisplay};
    KeyCode f9_ = 0;
};

TEST_F(KeyGuardTest, HoldsTheKeyWhileTold) {
    std::unique_ptr<GuardedKey> key = startGuard("F9");
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->press());
    EXPECT_TRUE(becomes(true, f9_));
    key->release();
    EXPECT_TRUE(becomes(false, f9_));
    ASSERT_TRUE(key->press());
    EXPECT_TRUE(becomes(true, f9_));
}

// Its modifiers go down with the key and come up after it.
TEST_F(KeyGuardTest, HoldsAKeyWithItsModifiers) {
    const KeyCode control = XKeysymToKeycode(display_.get(), XK_Control_L);
    std::unique_ptr<GuardedKey> key = startGuard("Ctrl+F9");
    ASSERT_TRUE(key && key->press());
    EXPECT_TRUE(becomes(true, f9_));
    EXPECT_TRUE(isDown(control));
    key.reset();
    EXPECT_TRUE(becomes(false, f9_));
    EXPECT_TRUE(becomes(false, control));
}

TEST_F(KeyGuardTest, TheKeyComesUpWhenTheGuardIsToldToEnd) {
    struct Case {
        const char* how;
        int signal; // 0: the holder closes its socket
    };
    for (const Case& c : {Case{"socket closed", 0}, Case{"SIGTERM", SIGTERM},
                          Case{"SIGHUP", SIGHUP}, Case{"SIGINT", SIGINT}}) {
        SCOPED_TRACE(c.how);
        std::unique_ptr<GuardedKey> key = startGuard("F9");
        ASSERT_TRUE(key && key->press());
        ASSERT_TRUE(becomes(true, f9_));
        if (c.signal != 0)
            ::kill(key->processId(), c.signal);
        else
            key.reset();
        EXPECT_TRUE(becomes(false, f9_));
    }
}

// The program that holds the key killed with SIGKILL: nothing of its own runs, the kernel
// closes its socket and the guard lets the key go.
TEST_F(KeyGuardTest, TheKeyComesUpWhenTheHolderIsKilled) {
    QProcess holder;
    holder.start(QStringLiteral(TOVRIK_KEY_GUARD_HOLDER), {QStringLiteral("F9")});
    ASSERT_TRUE(holder.waitForStarted(kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder.canReadLine(); }, kWaitMs))
        << holder.readAllStandardError().toStdString();
    const QByteArray line = holder.readLine();
    ASSERT_TRUE(line.startsWith("held ")) << line.toStdString();
    const pid_t guard = line.mid(5).trimmed().toInt();
    ASSERT_TRUE(becomes(true, f9_));

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(kWaitMs));
    EXPECT_TRUE(becomes(false, f9_));
    // The guard ended too (a zombie until whoever adopted it reaps it).
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended(guard); }, kWaitMs));
}

// A key an earlier run could not let go (its guard killed too): the next start does.
TEST_F(KeyGuardTest, AStartThatFindsTheKeyDownLetsItGo) {
    XTestFakeKeyEvent(display_.get(), f9_, True, CurrentTime);
    XSync(display_.get(), False);
    ASSERT_TRUE(becomes(true, f9_));
    std::unique_ptr<GuardedKey> key = startGuard("F9");
    ASSERT_TRUE(key);
    EXPECT_TRUE(becomes(false, f9_));
}

TEST_F(KeyGuardTest, AKeyThatDoesNotExistIsToldAtTheStart) {
    for (const char* name : {"F99", "Ctrl+", "Hyper+F9", "NoSuchKey"}) {
        SCOPED_TRACE(name);
        KeyGuardStart failure = KeyGuardStart::Ready;
        EXPECT_FALSE(GuardedKey::start(name, failure));
        EXPECT_EQ(failure, KeyGuardStart::UnknownKey);
    }
}

} // namespace
