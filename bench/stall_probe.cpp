// How long the machine itself stops a running thread: one thread reads the monotonic
// clock in a tight loop for SECONDS and reports the longest gap between two readings, and
// how many gaps exceeded 15 ms. Nothing in the loop waits, so every gap is time the
// thread was not running: the scheduler or the hypervisor had the processor. No program
// can react faster than this floor, which is the baseline of the worst lyric latency.
//
//   stall_probe SECONDS
//
// Prints: longest MS over15 N

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const double seconds = argc == 2 ? std::atof(argv[1]) : 0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: stall_probe SECONDS\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    Clock::duration longest{};
    int over15 = 0;
    for (Clock::time_point last = Clock::now(); last < end;) {
        const Clock::time_point now = Clock::now();
        const Clock::duration gap = now - last;
        if (gap > longest)
            longest = gap;
        if (gap > std::chrono::milliseconds(15))
            ++over15;
        last = now;
    }
    std::printf("longest %.1f over15 %d\n",
                std::chrono::duration<double, std::milli>(longest).count(), over15);
}
