// Waiting while events go on, threads, and posting work back to the interface thread.

#include "shell/runtime.h"
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Delay, KeepsATimerTickingWhileItWaits) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    const auto start = tickClock().nowMs();
    Delay(500);
    EXPECT_GT(tickClock().nowMs() - start, 500);
    // Ten-millisecond ticks over 500 ms: a wait that ran events once, or between long
    // sleeps, lets one or a few through. How many of the fifty run depends on how busy
    // the machine is (eight of twenty over 200 ms were seen under load), so the bar is
    // low.
    EXPECT_GE(ticks, 10);
}

TEST(Delay, ZeroOrNegativeReturnsAtOnceWithoutProcessingEvents) {
    for (int ms : {0, -5}) {
        SCOPED_TRACE(ms);
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        Delay(ms);
        EXPECT_FALSE(ran);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
    }
}

TEST(Delay, ReadsTheInstalledClockAndRunsHandlersInsideTheWait) {
    ManualClock manual;
    setClock(&manual);
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    const auto start = manual.nowMs();
    Delay(109000); // simulated: returns at once in real time
    EXPECT_TRUE(ran);
    EXPECT_GT(manual.nowMs() - start, 109000);
    setClock(nullptr);
}

TEST(Delay, ReturnsAtOnceOnceTheProgramIsEnding) {
    ManualClock manual;
    setClock(&manual);
    setTerminator([] {});
    QTimer::singleShot(0, [] { endProgram(); }); // a handler inside the wait ends the program
    Delay(1000);
    // Every later wait, however deeply nested, returns without waiting or processing.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    const auto start = manual.nowMs();
    Delay(109000);
    EXPECT_EQ(manual.nowMs(), start);
    EXPECT_FALSE(ran);
    resetProgramEnd();
    setClock(nullptr);
    QCoreApplication::processEvents();
}

TEST(ProgramEnd, ATerminationSignalEndsTheProgramThroughItsCleanUpOnTheInterfaceThread) {
    const auto uiThread = std::this_thread::get_id();
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        int cleanUps = 0;
        bool ended = false;
        setCleanup([&] {
            EXPECT_EQ(std::this_thread::get_id(), uiThread);
            ++cleanUps;
        });
        setTerminator([&] { ended = true; });
        endProgramOnTerminationSignals();
        endProgramOnTerminationSignals(); // a second call installs nothing twice
        // Twice, as an impatient user or a service manager sends it: one end, one clean-up.
        ASSERT_EQ(::raise(signal), 0);
        ASSERT_EQ(::raise(signal), 0);
        Delay(10000); // returns once the program is ending
        EXPECT_TRUE(ended);
        EXPECT_EQ(cleanUps, 1);
        resetProgramEnd();
    }
    setCleanup({});
    setTerminator([] {});
}

TEST(Threads, PostedCallsRunOnTheInterfaceThreadInOrder) {
    std::vector<int> order;
    std::atomic<bool> done = false;
    const auto uiThread = std::this_thread::get_id();
    ASSERT_TRUE(StartThread([&] {
        for (int i = 0; i < 50; ++i)
            postToUi([&, i] {
                EXPECT_EQ(std::this_thread::get_id(), uiThread);
                order.push_back(i);
            });
        postToUi([&] { done = true; });
    }));
    while (!done)
        Delay(5);
    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
}

} // namespace
