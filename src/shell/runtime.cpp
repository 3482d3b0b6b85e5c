#include "shell/runtime.h"

#include "platform/clock/clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// The real tick count; waiting blocks on the event queue, woken by the first event or
// by a timer at the end of the wait.
class SteadyClock : public Clock {
  public:
    std::int64_t nowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void waitForEvents(std::int64_t maxMs, const std::function<void()>&) override {
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(static_cast<int>(maxMs));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
};

Clock* installedClock = nullptr; // a test's clock; nullptr: the real one

bool ending = false;
std::function<void()> cleanupRoutine;
std::function<void()> terminator = [] {
    std::fflush(nullptr);
    ::_exit(0);
};

// The write end is written by the termination signals' handler, the read end is watched
// on the interface thread.
int signalPipe[2] = {-1, -1};

// Async-signal-safe: one byte into the pipe, errno as it was.
void signalArrived(int) {
    const int saved = errno;
    const char byte = 1;
    static_cast<void>(::write(signalPipe[1], &byte, 1)); // a full pipe already wakes the reader
    errno = saved;
}

} // namespace

void setClock(Clock* c) {
    installedClock = c;
}
Clock& tickClock() {
    if (installedClock)
        return *installedClock;
    static SteadyClock steadyClock;
    return steadyClock;
}

void Delay(int ms) {
    Delay(ms, {});
}

void Delay(int ms, const std::function<bool()>& leaveWhen) {
    if (ms <= 0)
        return;
    Clock& c = tickClock();
    const std::int64_t start = c.nowMs();
    const auto processPending = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    while (!ending && !(leaveWhen && leaveWhen())) {
        const std::int64_t elapsed = c.nowMs() - start;
        if (elapsed > ms)
            break;
        c.waitForEvents(ms - elapsed + 1, processPending);
    }
}

bool StartThread(std::function<void()> routine) {
    try {
        std::thread(std::move(routine)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

namespace {

// Qt's posted-event queue orders the posting thread's writes before the call, under a
// lock that ThreadSanitizer cannot see inside Qt; this counter states the same hand-off
// in atomics it does see, both where the call runs and where Qt drops it unrun (posted
// events still queued when the application ends are destroyed with it).
std::atomic<unsigned> handOffs = 0;

struct PostedCall {
    std::function<void()> fn;
    ~PostedCall() { handOffs.load(std::memory_order_acquire); }
    void operator()() const {
        handOffs.load(std::memory_order_acquire);
        fn();
    }
};

} // namespace

void postToUi(std::function<void()> fn) {
    handOffs.fetch_add(1, std::memory_order_release);
    QMetaObject::invokeMethod(QCoreApplication::instance(), PostedCall{std::move(fn)},
                              Qt::QueuedConnection);
}

void endProgram() {
    if (ending)
        return;
    ending = true;
    if (cleanupRoutine)
        cleanupRoutine();
    terminator();
}

void endProgramOnTerminationSignals() {
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        endProgram();
    });
    struct sigaction action {};
    action.sa_handler = signalArrived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

bool programEnding() {
    return ending;
}
void setCleanup(std::function<void()> cleanup) {
    cleanupRoutine = std::move(cleanup);
}
void setTerminator(std::function<void()> terminate) {
    terminator = std::move(terminate);
}
void resetProgramEnd() {
    ending = false;
}
