#pragma once
// The built program, started as a user starts it, from a copy in a temporary folder of
// its own (it keeps its files beside itself), and its main window on the X server.
// Needs TOVRIK_PROGRAM, the path of the built program. Include it after GoogleTest and
// Qt: Xlib's macros (None, Bool, ...) clash with their names.

#include <QDeadlineTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

#include "support/process_state.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

class RunningProgram {
  public:
    // `files` (name, bytes) are written into the program's folder before it starts: an
    // options file it reads at start, for instance.
    explicit RunningProgram(const QStringList& arguments = {},
                            const std::map<QString, QByteArray>& files = {})
        : display_(XOpenDisplay(nullptr), XCloseDisplay) {
        const QString program = folder_.filePath(QStringLiteral("tovrik"));
        if (!display_ || !folder_.isValid() ||
            !QFile::copy(QStringLiteral(TOVRIK_PROGRAM), program))
            return;
        for (const auto& [name, bytes] : files) {
            QFile file(folder_.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return;
        }
        // The program chooses its window system platform itself, whatever the test chose.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(folder_.path());
        // A process group of its own: the clean-up ends everything the program left, also
        // a sanitizer's helper task that outlives a program killed while it exits. A test
        // that dies (a sanitizer's report ends it at once) takes the program with it, so
        // that its windows do not stand over the next test's.
        process_.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        process_.start(program, arguments);
        if (process_.waitForStarted(10000))
            mainWindow_ = findMainWindow();
        startFailure_ = ready() ? std::string() : describeFailedStart();
    }

    // Kills the program's whole group before the program is reaped, so that the group's
    // number cannot have passed to another process yet.
    ~RunningProgram() {
        if (const qint64 pid = process_.processId(); pid > 0) {
            ::kill(static_cast<pid_t>(-pid), SIGKILL);
            process_.waitForFinished(5000);
        }
    }

    // True once the program runs and its main window is on screen.
    bool ready() const { return mainWindow_ != 0 && process_.state() == QProcess::Running; }
    // Why the program is not ready, for a failure's message; empty when it is.
    const std::string& startFailure() const { return startFailure_; }
    QProcess& process() { return process_; }
    Display* display() const { return display_.get(); }
    Window mainWindow() const { return mainWindow_; }

    // Where the main window's client area begins on the screen.
    QPoint mainWindowOrigin() const {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display(), mainWindow_, DefaultRootWindow(display()), 0, 0, &x, &y,
                              &child);
        return {x, y};
    }

    // Closes the main window as a window manager's close button does (WM_DELETE_WINDOW);
    // true once the program has ended within `waitMs`.
    bool close(int waitMs = 15000) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = mainWindow_;
        event.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display(), "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display(), mainWindow_, False, NoEventMask, &event);
        XFlush(display());
        return process_.waitForFinished(waitMs);
    }

    // The titles of the program's windows on screen now.
    QStringList windowTitles() const {
        QStringList titles;
        findWindow([&](const QString& title) {
            titles << title;
            return false;
        });
        return titles;
    }

  private:
    QByteArray property(Window window, const char* name, Atom type) const {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display(), window, XInternAtom(display(), name, False), 0, 1024, False,
                           type, &actualType, &format, &count, &after, &data);
        std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
        if (!data)
            return {};
        // Items of format 32 are longs in Xlib's memory.
        return QByteArray(reinterpret_cast<const char*>(data),
                          static_cast<int>(format == 32 ? count * sizeof(long) : count));
    }

  public:
    // The first of the program's viewable windows whose title `wanted` accepts; 0 when
    // none does. A window manager may have framed them: the search goes down the whole
    // tree.
    Window findWindow(const std::function<bool(const QString& title)>& wanted) const {
        const long pid = process_.processId();
        const Atom utf8 = XInternAtom(display(), "UTF8_STRING", False);
        std::function<Window(Window)> search = [&](Window parent) -> Window {
            Window root = 0, grandparent = 0, *children = nullptr;
            unsigned int count = 0;
            XQueryTree(display(), parent, &root, &grandparent, &children, &count);
            std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
            for (unsigned int i = 0; i < count; ++i) {
                const QByteArray owner = property(children[i], "_NET_WM_PID", XA_CARDINAL);
                XWindowAttributes attributes{};
                if (owner.size() == sizeof(long) &&
                    *reinterpret_cast<const long*>(owner.constData()) == pid &&
                    XGetWindowAttributes(display(), children[i], &attributes) &&
                    attributes.map_state == IsViewable &&
                    wanted(QString::fromUtf8(property(children[i], "_NET_WM_NAME", utf8))))
                    return children[i];
                if (Window framed = search(children[i]))
                    return framed;
            }
            return 0;
        };
        return search(DefaultRootWindow(display()));
    }

  private:
    static constexpr int kWindowWaitMs = 30000;

    // The program's window titled as the main window, once it is viewable; 0 when none
    // appeared within kWindowWaitMs.
    Window findMainWindow() const {
        const QString title = QStringLiteral(u"Tovrik自动喊话助手");
        for (QDeadlineTimer deadline(kWindowWaitMs); !deadline.hasExpired(); QThread::msleep(50))
            if (Window found = findWindow([&](const QString& t) { return t.startsWith(title); }))
                return found;
        return 0;
    }

    // What became of the program, and what it wrote to standard error meanwhile. One that
    // still runs is caught as it stands: where each of its threads is when it should
    // long have shown its window (by gdb, when installed).
    std::string describeFailedStart() {
        // Notices an end that no event loop has seen yet, and takes in what the program
        // has written so far.
        process_.waitForFinished(200);
        const std::string what =
            process_.state() == QProcess::Running
                ? "the program runs, but its main window did not appear within " +
                      std::to_string(kWindowWaitMs / 1000) + " s; its threads:\n" + threadStacks()
                : "the program " + describeProcessState(process_);
        return what + "\nits standard error:\n" + process_.readAllStandardError().toStdString();
    }

    std::string threadStacks() const {
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start(QStringLiteral("gdb"),
                  {QStringLiteral("-p"), QString::number(process_.processId()),
                   QStringLiteral("-batch"), QStringLiteral("-ex"),
                   QStringLiteral("thread apply all bt")});
        if (!gdb.waitForFinished(120000))
            return "(gdb did not tell them: " + gdb.errorString().toStdString() + ")";
        return gdb.readAllStandardOutput().toStdString();
    }

    std::unique_ptr<Display, int (*)(Display*)> display_;
    QTemporaryDir folder_;
    QProcess process_;
    Window mainWindow_ = 0;
    std::string startFailure_ = "the program was not started: no X display, or no copy of it";
};
