// How long 添加文件夹 takes for a large folder, and how long the interface stands still
// meanwhile. Runs the whole program in this process (its list file in PROGRAM_DIR),
// answers the folder dialog with FOLDER, chooses 添加文件夹 from the event loop and
// waits until the playlist box holds every *.mp3 of the folder. A 5 ms timer on the
// interface thread records the longest gap between its ticks from the choice to the
// last row; the same timer over the second before the choice gives the machine's own
// gap, the baseline.
//
//   add_folder_probe PROGRAM_DIR FOLDER      needs an X server (xvfb-run)
//
// Prints: songs N ms MS longest MS idle MS

#include "platform/input/x11_hotkey.h"
#include "platform/paths/program_folders.h"
#include "player/player_panel.h"
#include "shell/dialogs.h"
#include "shell/forms.h"
#include "startup.h"
#include "text/files.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Answers the folder dialog with one folder; every message box with OK.
class FolderAnswer : public Dialogs {
  public:
    explicit FolderAnswer(Text folder) : folder_(std::move(folder)) {}
    int showMessage(const Text& content, int, const Text&, QWidget*) override {
        std::fprintf(stderr, "add_folder_probe: message box: %s\n", content.c_str());
        return ID_OK;
    }
    Text openFile(const Text&, const Text&, QWidget*) override { return {}; }
    Array<Text> openFiles(const Text&, const Text&, QWidget*) override { return {}; }
    Text browseFolder(const Text&, QWidget*) override { return folder_; }

  private:
    Text folder_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: add_folder_probe PROGRAM_DIR FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int songs = static_cast<int>(
        QDir(QString::fromLocal8Bit(argv[2]), u"*.mp3"_qs, QDir::NoSort, QDir::Files).count());
    SetProgramDirectory(argv[1]);
    FolderAnswer answer(argv[2]);
    setDialogs(&answer);
    X11Hotkey stopKey, lyricsKey;
    startProgram(stopKey, lyricsKey);
    ListBox* list = player::panel().列表框1;
    const int before = list->count();

    // Idle for a second, then the choice; the probe runs throughout.
    const Clock::time_point idleFrom = Clock::now();
    std::optional<Clock::time_point> chosen;
    Clock::time_point lastTick = idleFrom;
    double idleGap = 0, longestGap = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        const double gap = msBetween(lastTick, now);
        lastTick = now;
        if (!chosen) {
            idleGap = std::max(idleGap, gap);
            if (msBetween(idleFrom, now) < 1000)
                return;
            chosen = now;
            // From the event loop, as a click on the menu item arrives.
            QTimer::singleShot(0, [] { player::panel().添加文件夹->trigger(); });
            return;
        }
        longestGap = std::max(longestGap, gap);
        if (list->count() < before + songs)
            return;
        std::printf("songs %d ms %.1f longest %.1f idle %.1f\n", list->count() - before,
                    msBetween(*chosen, now), longestGap, idleGap);
        std::fflush(stdout);
        // The figures are out; the program's own ending has nothing to add to them.
        _exit(0);
    });
    probe.start(5);
    QTimer::singleShot(60000, [] {
        std::fprintf(stderr, "add_folder_probe: the songs did not all arrive within 60 s\n");
        _exit(1);
    });
    return QApplication::exec();
}
