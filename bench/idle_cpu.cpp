// Processor time of the whole program with a song stopped after playing and the lyrics
// window open, and who still wakes up then. Starts the built program (from a temporary
// copy) with SONG, which it plays at once, checks that the time label moves, presses
// 暂停 (stop and rewind) with a real click, checks that the time label stands still,
// then measures over SECONDS. The same measurement of any other program gives the
// baselines.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" idle_cpu SONG SECONDS [close-lyrics]
//   xvfb-run -a ... idle_cpu --baseline SECONDS PROGRAM [ARGUMENT...]
//
// close-lyrics: the lyrics window is closed with a click on its close button before the
// measurement, to show what the program does while stopped besides the lyrics.
// --baseline: PROGRAM is started and measured after 3 s.
//
// Idle figures are a few milliseconds a minute, below the clock ticks of /proc/PID/stat:
// each thread's run time is read in nanoseconds (/proc/PID/task/TID/schedstat), and its
// wake-ups are its voluntary and involuntary context switches (.../status).
//
// Prints: "idle: P % of one core over S s", then one line per thread that woke up:
// "wake-ups NAME: N/s" (threads of the same name added up).

#include "platform/input/x11_input.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

// Brings in Xlib, whose macros must come after Qt.
#include "automation/running_program.h"

#include <X11/Xutil.h>

namespace {

struct ThreadUse {
    long long runNs = 0;
    long long wakeUps = 0;
};

// Run time and context switches of each thread of `pid`, added up by thread name.
std::map<std::string, ThreadUse> threadUse(qint64 pid) {
    std::map<std::string, ThreadUse> use;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::string folder = (tasks + u'/' + tid).toStdString();
        std::string name;
        std::getline(std::ifstream(folder + "/comm"), name);
        ThreadUse& thread = use[name];
        long long runNs = 0;
        if (std::ifstream(folder + "/schedstat") >> runNs)
            thread.runNs += runNs;
        std::ifstream status(folder + "/status");
        for (std::string key; status >> key;) {
            long long value = 0;
            if ((key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") &&
                status >> value)
                thread.wakeUps += value;
        }
    }
    return use;
}

// Measures process `pid` over `seconds` and prints the figures; false when it ended.
bool measure(qint64 pid, int seconds, QProcess& process) {
    const std::map<std::string, ThreadUse> before = threadUse(pid);
    QThread::sleep(seconds);
    const std::map<std::string, ThreadUse> after = threadUse(pid);
    if (process.state() != QProcess::Running) {
        std::fprintf(stderr, "idle_cpu: the program ended while it was measured\n");
        return false;
    }
    long long runNs = 0;
    std::map<std::string, long long> wakeUps;
    for (const auto& [name, use] : after) {
        const auto earlier = before.find(name);
        const ThreadUse start = earlier == before.end() ? ThreadUse{} : earlier->second;
        runNs += use.runNs - start.runNs;
        wakeUps[name] = use.wakeUps - start.wakeUps;
    }
    std::printf("idle: %.3f %% of one core over %d s\n", runNs / 1e7 / seconds, seconds);
    for (const auto& [name, woke] : wakeUps)
        if (woke > 0)
            std::printf("wake-ups %s: %.1f/s\n", name.c_str(), double(woke) / seconds);
    return true;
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

void click(X11Input& desktop, int x, int y) {
    desktop.placePointer(x, y);
    desktop.button(MouseButton::Left, true);
    desktop.button(MouseButton::Left, false);
}

int measureBaseline(int seconds, const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        std::fprintf(stderr, "idle_cpu: cannot start %s\n", qPrintable(program));
        return 1;
    }
    QThread::sleep(3); // start-up done
    const bool measured = measure(process.processId(), seconds, process);
    process.kill();
    process.waitForFinished(5000);
    return measured ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool baseline = argc > 3 && std::strcmp(argv[1], "--baseline") == 0;
    if (argc < 3) {
        std::fprintf(stderr, "usage: idle_cpu SONG SECONDS [close-lyrics] | "
                             "idle_cpu --baseline SECONDS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int seconds = std::clamp(std::atoi(argv[2]), 1, 600);
    if (baseline) {
        QStringList arguments;
        for (int i = 4; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return measureBaseline(seconds, QString::fromLocal8Bit(argv[3]), arguments);
    }

    X11Input desktop;
    RunningProgram program({QString::fromLocal8Bit(argv[1])});
    if (!desktop.connected() || !program.ready()) {
        std::fprintf(stderr, "idle_cpu: the program's main window did not appear (xvfb-run?)\n");
        return 1;
    }
    QThread::sleep(2); // start-up done, the song playing
    if (!timeLabelMoves(program, 2100)) {
        std::fprintf(stderr, "idle_cpu: the song does not play (the time label stands still)\n");
        return 1;
    }
    // 暂停 lies at (504, 120), 48 x 24, in the main window's client area.
    const QPoint origin = program.mainWindowOrigin();
    click(desktop, origin.x() + 504 + 24, origin.y() + 120 + 12);
    // The time label goes back to 00:00 at the player's next tick, then stays.
    QThread::sleep(2);
    if (timeLabelMoves(program, 2100)) {
        std::fprintf(stderr, "idle_cpu: the click on 暂停 did not stop the song\n");
        return 1;
    }
    if (argc > 3 && std::strcmp(argv[3], "close-lyrics") == 0) {
        // The lyrics window stands 5 pixels right of the main window (no window manager,
        // so no frame); its close button lies at (260, -1), 38 x 18.
        click(desktop, origin.x() + 663 + 5 + 260 + 19, origin.y() + 8);
        QThread::sleep(1);
        if (program.windowTitles().size() != 1) {
            std::fprintf(stderr, "idle_cpu: the lyrics window did not close\n");
            return 1;
        }
    }
    return measure(program.process().processId(), seconds, program.process()) ? 0 : 1;
}
