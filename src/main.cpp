// Program entry: the command line, the application object on the X11 platform, then
// start-up.

#include "command_line.h"
#include "platform/mci/media_log.h"
#include "shell/runtime.h"
#include "startup.h"
#include "text/files.h"

#include <QApplication>
#include <QIcon>
#include <cfenv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::fesetenv(FE_DFL_ENV);
    // Large blocks always come from and go back to the system. glibc otherwise raises this
    // threshold after the first large block is freed; from then on large buffers (the
    // media library's, while songs open and play) stay in the heap once freed, and over
    // a night resident memory grows in steps of megabytes.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Before any display is needed: --help and --version also work over ssh.
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(helpText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(versionText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Refused:
        std::fputs(line.error.c_str(), stderr);
        return kUsageError;
    case CommandLine::Action::Run:
        break;
    }
    if (line.verbose)
        mci::setLogLevel(mci::LogLevel::Verbose);
    // Docking and input simulation need global screen coordinates: X11, also through
    // XWayland under a Wayland session.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Qt would abort on an empty DISPLAY as on a missing one.
    const char* display = std::getenv("DISPLAY");
    if (std::string_view(std::getenv("QT_QPA_PLATFORM")) == "xcb" && (!display || !*display)) {
        std::fprintf(stderr,
                     "tovrik: no X display (DISPLAY is %s); start it on a desktop, "
                     "or headless with: xvfb-run -a tovrik\n",
                     display ? "empty" : "not set");
        return 1;
    }
    // Qt sees the program's name and the songs only; it takes out its own options
    // ("-style ...") as before, and what is left are the songs.
    std::vector<std::string> words{argv[0]};
    words.insert(words.end(), line.songs.begin(), line.songs.end());
    std::vector<char*> songArgv;
    for (std::string& word : words)
        songArgv.push_back(word.data());
    songArgv.push_back(nullptr);
    int songArgc = static_cast<int>(words.size());
    QApplication app(songArgc, songArgv.data());
    // Task bars group and name the windows by their class ("tovrik" in WM_CLASS, whatever
    // the program file is called) or the menu entry's file, as tovrik.desktop says, and
    // show the program's icon on them.
    QCoreApplication::setApplicationName(QStringLiteral("tovrik"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tovrik"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tovrik/tovrik.png")));
    // Logging out ends the program as closing its window does: the list saved, the
    // virtual microphone taken off the sound server.
    endProgramOnTerminationSignals();
    // The media library refuses to start under a locale whose decimal point is not ".".
    std::setlocale(LC_NUMERIC, "C");
    // A program already running for this user takes this start's songs; this start
    // ends before it builds a window or reads a file.
    if (const std::optional<int> status = handToRunningProgram(line))
        return *status;
    SetCommandLine(songArgc, songArgv.data());
    return runProgram(line);
}
