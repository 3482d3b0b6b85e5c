// How long saving a large playlist holds up the interface thread. The main window is
// built with the player's handlers and a list file of SONGS songs is loaded; then a zero
// timer on the interface thread reads the clock at every turn of the event loop, as
// stall_probe's spinning thread does, first for as long as nothing happens (the
// baseline: what the machine and the idle loop cost), then from the moment the list is
// saved until the new file has replaced the old one. The idle run lasts as long as the
// save did. Before the save, the list file is loaded as at start-up (read on a worker
// thread, its rows handed to the interface thread): the longest turn meanwhile, and the
// time until every row is in the list box.
//
//   save_stall [SONGS]            SONGS: 1000000 unless given
//
// Prints: save longest MS idle longest MS saved MS load longest MS rows MS

#include "platform/paths/program_folders.h"
#include "player/list_file.h"
#include "player/player.h"
#include "player/player_panel.h"
#include "player/playlist.h"
#include "shell/forms.h"
#include "shell/qt_text.h"
#include "text/files.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

ino_t inode(const Text& path) {
    struct stat info {};
    return ::stat(fsPath(path).c_str(), &info) == 0 ? info.st_ino : 0;
}

// Runs the event loop until `done` holds; the longest gap between two turns.
template <class Done> Clock::duration longestGap(Done done) {
    Clock::duration longest{};
    Clock::time_point last{};
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        if (last != Clock::time_point{}) // the first turn has no turn before it
            longest = std::max(longest, now - last);
        last = now;
        if (done())
            QApplication::exit();
    });
    tick.start(0);
    QApplication::exec();
    return longest;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int songs = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    SetProgramDirectory(fromQt(dir.path()));
    setMainWindowPanels({player::buildPanel});
    LoadForm(FormId::Main, nullptr, false);
    {
        Array<Text> paths;
        Array<Text> links;
        for (int i = 1; i <= songs; ++i) {
            paths.add("/home/user/音乐/歌手 - 晴天 (Live 版本) " + ToText(i) + ".mp3");
            links.add(i % 3 == 0 ? "/home/user/歌词/" + ToText(i) + ".lrc" : " ");
        }
        if (!WriteWholeFile(player::listFilePath(), player::formatListFile(paths, links))) {
            std::fprintf(stderr, "save_stall: cannot write the list file\n");
            return 1;
        }
    }
    bool loadHandedOver = false;
    const Clock::time_point loadStarted = Clock::now();
    const Clock::duration loadLongest = longestGap([&] {
        if (!std::exchange(loadHandedOver, true))
            player::startListLoad();
        return ListCount(player::panel().列表框1) == songs;
    });
    const Clock::duration loading = Clock::now() - loadStarted;

    // The save first, then as long again idle.
    const ino_t before = inode(player::listFilePath());
    bool handedOver = false;
    const Clock::time_point started = Clock::now();
    const Clock::duration saveLongest = longestGap([&] {
        if (!std::exchange(handedOver, true))
            player::saveList();
        return inode(player::listFilePath()) != before;
    });
    const Clock::duration saving = Clock::now() - started;
    const Clock::time_point idleEnd = Clock::now() + saving;
    const Clock::duration idleLongest = longestGap([&] { return Clock::now() >= idleEnd; });
    player::waitForListSaved();
    std::printf("save longest %.1f idle longest %.1f saved %.1f load longest %.1f rows %.1f\n",
                ms(saveLongest), ms(idleLongest), ms(saving), ms(loadLongest), ms(loading));
    SetProgramDirectory({});
    return 0;
}
