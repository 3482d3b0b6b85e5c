// Processor time of the whole program while the AFK script waits. Starts the built
// program (from a temporary copy), measures it idle, presses its 启动 button with a real
// click, checks that the script's first move put the pointer on the start-button
// position, then measures the run's first waits (the 3 s before the start click, the
// 10 s before the music, then the 109 s music wait). Figures are CPU time of all the
// program's threads (/proc/PID/stat) as a percentage of one core.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" automation_cpu [SECONDS] [SONG...]
//
// SECONDS (1 to 100, default 60) is the length of each measurement; they stay before the
// script's first Escape (122 s into the run). SONGs are given to the program on its
// command line, so one plays during the run. Run it on a virtual X server: the script
// clicks the desktop.

#include "platform/input/x11_input.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

// Brings in Xlib, whose macros must come after Qt.
#include "automation/running_program.h"
#include "process_probes.h"

namespace {

// Percentage of one core the process used over the next `seconds`.
double cpuPercentOver(qint64 pid, int seconds) {
    const double before = processCpuSeconds(pid);
    QThread::sleep(seconds);
    const double after = processCpuSeconds(pid);
    return before < 0 || after < 0 ? -1 : (after - before) * 100.0 / seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 60;
    QStringList songs;
    for (int i = 2; i < argc; ++i)
        songs << QString::fromLocal8Bit(argv[i]);

    X11Input desktop;
    if (!desktop.connected()) {
        std::fprintf(stderr, "automation_cpu: needs an X server with XTest (xvfb-run)\n");
        return 1;
    }
    RunningProgram program(songs);
    if (!program.ready()) {
        std::fprintf(stderr, "automation_cpu: the program's main window did not appear\n");
        return 1;
    }
    const qint64 pid = program.process().processId();
    QThread::sleep(2); // start-up done and settled
    const double idle = cpuPercentOver(pid, seconds);

    // 启动 lies at (32, 352), 96 x 24, in the main window's client area.
    const QPoint origin = program.mainWindowOrigin();
    desktop.placePointer(origin.x() + 32 + 48, origin.y() + 352 + 12);
    desktop.button(MouseButton::Left, true);
    desktop.button(MouseButton::Left, false);
    QThread::msleep(500);
    // The run's first step jumps to the start-button position the form starts with.
    if (desktop.pointer() != ScreenPoint{80, 700}) {
        std::fprintf(stderr, "automation_cpu: the click on the start button did not start a run\n");
        return 1;
    }
    const double running = cpuPercentOver(pid, seconds);

    std::printf("program idle:            %.3f %% of one core over %d s\n", idle, seconds);
    std::printf("AFK run, in its waits:   %.3f %% of one core over %d s%s\n", running, seconds,
                songs.isEmpty() ? "" : " (a song playing)");
    return 0;
}
