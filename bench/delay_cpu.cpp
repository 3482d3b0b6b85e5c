// How much processor time a long Delay costs: it must block on the event queue, not spin.
// Prints the CPU time used over a 10-second wait as a percentage of one core.

#include "shell/runtime.h"

#include <QApplication>
#include <cstdio>
#include <sys/resource.h>

namespace {
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int ms = argc > 1 ? std::atoi(argv[1]) : 10000;
    const double before = cpuSeconds();
    Delay(ms);
    const double used = cpuSeconds() - before;
    std::printf("Delay(%d): %.1f ms CPU = %.4f %% of one core\n", ms, used * 1000.0,
                used * 100000.0 / ms);
    return 0;
}
