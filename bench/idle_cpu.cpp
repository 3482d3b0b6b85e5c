// Processor time of the whole program with a song stopped after playing and the lyrics
// window open, and who still wakes up then. Starts the built program (from a temporary
// copy) with SONG, which it plays at once, checks that the time label moves, presses
// 暂停 (stop and rewind) with a real click, checks that the time label stands still,
// then measures over SECONDS: CPU time of all threads (/proc/PID/stat) as a percentage
// of one core, and each thread's wake-ups per second (its voluntary and involuntary
// context switches, /proc/PID/task/TID/status).
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" idle_cpu SONG [SECONDS]
//
// Prints: "stopped after playing: P % of one core over S s", then one line per thread
// that woke up: "wake-ups NAME: N/s" (threads of the same name added up).

#include "platform/input/x11_input.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

// Brings in Xlib, whose macros must come after Qt.
#include "automation/running_program.h"
#include "process_probes.h"

#include <X11/Xutil.h>

namespace {

// Context switches of each thread of `pid`, added up by thread name.
std::map<std::string, long long> wakeUpsByThread(qint64 pid) {
    std::map<std::string, long long> counts;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::string folder = (tasks + u'/' + tid).toStdString();
        std::string name;
        std::getline(std::ifstream(folder + "/comm"), name);
        std::ifstream status(folder + "/status");
        for (std::string key; status >> key;) {
            long long value = 0;
            if ((key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") &&
                status >> value)
                counts[name] += value;
        }
    }
    return counts;
}

// The pixels of the main window's time label (时间标签, 48 x 24 at 485, 40).
QByteArray timeLabelPixels(const RunningProgram& program) {
    XImage* image =
        XGetImage(program.display(), program.mainWindow(), 485, 40, 48, 24, AllPlanes, ZPixmap);
    if (!image)
        return {};
    QByteArray pixels(image->data, image->bytes_per_line * image->height);
    XDestroyImage(image);
    return pixels;
}

// True when the time label shows something else `ms` milliseconds later.
bool timeLabelMoves(const RunningProgram& program, int ms) {
    const QByteArray before = timeLabelPixels(program);
    QThread::msleep(ms);
    return timeLabelPixels(program) != before;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: idle_cpu SONG [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 600) : 30;
    X11Input desktop;
    RunningProgram program({QString::fromLocal8Bit(argv[1])});
    if (!desktop.connected() || !program.ready()) {
        std::fprintf(stderr, "idle_cpu: the program's main window did not appear (xvfb-run?)\n");
        return 1;
    }
    const qint64 pid = program.process().processId();
    QThread::sleep(2); // start-up done, the song playing
    if (!timeLabelMoves(program, 2100)) {
        std::fprintf(stderr, "idle_cpu: the song does not play (the time label stands still)\n");
        return 1;
    }
    // 暂停 lies at (504, 120), 48 x 24, in the main window's client area.
    const QPoint origin = program.mainWindowOrigin();
    desktop.placePointer(origin.x() + 504 + 24, origin.y() + 120 + 12);
    desktop.button(MouseButton::Left, true);
    desktop.button(MouseButton::Left, false);
    // The time label goes back to 00:00 at the player's next tick, then stays.
    QThread::sleep(2);
    if (timeLabelMoves(program, 2100)) {
        std::fprintf(stderr, "idle_cpu: the click on 暂停 did not stop the song\n");
        return 1;
    }

    const std::map<std::string, long long> wakeUpsBefore = wakeUpsByThread(pid);
    const double before = processCpuSeconds(pid);
    QThread::sleep(seconds);
    const double after = processCpuSeconds(pid);
    const std::map<std::string, long long> wakeUpsAfter = wakeUpsByThread(pid);
    if (before < 0 || after < 0) {
        std::fprintf(stderr, "idle_cpu: the program ended while it was measured\n");
        return 1;
    }
    std::printf("stopped after playing: %.3f %% of one core over %d s\n",
                (after - before) * 100.0 / seconds, seconds);
    for (const auto& [name, count] : wakeUpsAfter) {
        const auto earlier = wakeUpsBefore.find(name);
        const long long woke = count - (earlier == wakeUpsBefore.end() ? 0 : earlier->second);
        if (woke > 0)
            std::printf("wake-ups %s: %.1f/s\n", name.c_str(), double(woke) / seconds);
    }
    return 0;
}
