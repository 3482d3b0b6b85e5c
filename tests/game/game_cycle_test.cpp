// The unattended script's whole cycle against a Windows program under Wine that stands in
// for the game, on a real desktop (run by under-desktop): the start click, the Escape
// after the song, the exit and confirm clicks and the next start click all reach the
// game, although the program's main window stood over the exit button and had the
// keyboard when the script started. The timetable runs ten times faster than the real
// one, through the clock every wait reads; everything else is real: the X server, the
// window manager or compositor, XTest, Wine.

#include "automation/afk_panel.h"
#include "automation/automation.h"
#include "automation/automation_fixture.h"
#include "platform/clock/clock.h"
#include "platform/mci/recording_mci.h"
#include "player/media_player.h"
#include "shell/forms.h"
#include "shell/qt_text.h"
#include "shell/runtime.h"
#include "text/text.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

// Xlib's macros must come after Qt and GoogleTest.
#include <X11/Xlib.h>

namespace {

// The real clock, run `kFactor` times faster.
class FastClock : public Clock {
  public:
    static constexpr int kFactor = 10;
    explicit FastClock(Clock& real) : real_(real) {}
    std::int64_t nowMs() override { return real_.nowMs() * kFactor; }
    void waitForEvents(std::int64_t maxMs, const std::function<void()>& processEvents) override {
        real_.waitForEvents(std::max<std::int64_t>(1, maxMs / kFactor), processEvents);
    }

  private:
    Clock& real_;
};

// The lobby's buttons, as the game places them in its window (their centres).
const QPoint kStart{80, 700}, kExit{700, 420}, kConfirm{600, 400};

// The stand-in game under Wine, in a process group of its own, and what it logged.
class Game {
  public:
    Game() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"WINEPREFIX"_qs, QStringLiteral(TOVRIK_WINE_PREFIX));
        environment.insert(u"WINEDEBUG"_qs, u"-all"_qs);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        // Wine reads the log's path as a Windows one: the host's files are on drive Z.
        const QString log = u"Z:"_qs + QDir::toNativeSeparators(logPath()).replace(u'/', u'\\');
        QStringList arguments{QStringLiteral(TOVRIK_GAME_STANDIN), log};
        for (const QPoint& p : {kStart, kExit, kConfirm})
            arguments << QString::number(p.x()) << QString::number(p.y());
        process_.start(u"wine"_qs, arguments);
    }
    ~Game() {
        if (const qint64 pid = process_.processId(); pid > 0)
            ::kill(static_cast<pid_t>(-pid), SIGKILL);
        process_.waitForFinished(5000);
        // The Wine server of the private prefix goes with it.
        QProcess::execute(u"env"_qs, {u"WINEPREFIX="_qs + QStringLiteral(TOVRIK_WINE_PREFIX),
                                      u"wineserver"_qs, u"-k"_qs});
    }

    QString logPath() const { return folder_.filePath(u"game.log"_qs); }
    // The log's events without their times.
    QStringList events() const {
        QFile file(logPath());
        QStringList events;
        if (!file.open(QIODevice::ReadOnly))
            return events;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (const qsizetype space = line.indexOf(' '); space > 0)
                events << QString::fromUtf8(line.mid(space + 1)).trimmed();
        return events;
    }
    QString whatHappened() {
        return u"its log:\n"_qs + events().join(u'\n') + u"\nwine's output:\n"_qs +
               QString::fromLocal8Bit(process_.readAll());
    }

  private:
    QTemporaryDir folder_;
    QProcess process_;
};

// The game's window on the X server: its top level, found by its title.
QPoint gameWindowOrigin(Display* display) {
    std::function<Window(Window)> find = [&](Window under) -> Window {
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, under, &root, &parent, &kids, &n))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < n && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(display, kids[i], &name) && name) {
                if (std::string(name) == "Game stand-in")
                    found = kids[i];
                XFree(name);
            }
            if (!found)
                found = find(kids[i]);
        }
        if (kids)
            XFree(kids);
        return found;
    };
    const Window game = find(DefaultRootWindow(display));
    if (!game)
        return {-1, -1};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, game, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

TEST(GameCycle, EveryClickAndTheEscapeReachTheGameAndTheProgramRunsOn) {
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display);
    Game game;
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.events().contains(u"ready"_qs); }, 120000))
        << game.whatHappened().toStdString();
    // Where the window manager let the game's window stand decides where its buttons are.
    QPoint origin;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            origin = gameWindowOrigin(display.get());
            return origin.x() >= 0;
        },
        30000));
    const QPoint start = origin + kStart, exitButton = origin + kExit, confirm = origin + kConfirm;

    // The program comes up after the game, as a user starts it: its main window has the
    // keyboard, and stands over the exit button.
    RecordingMci mci;
    player::mediaPlayer().setMci(mci);
    setMainWindowPanels({automation::buildPanel});
    LoadForm(FormId::Main, nullptr, false);
    MainForm& window = mainForm();
    window.move(exitButton - QPoint(300, 150));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 20000))
        << "the main window never became active";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.frameGeometry().contains(exitButton); }, 10000));
    const QPoint placed = window.frameGeometry().topLeft();

    automation::AfkPanel& panel = automation::panel();
    automation::calibrate({start.x(), start.y()}, {exitButton.x(), exitButton.y()},
                          {confirm.x(), confirm.y()});

    // The run is stopped once the game has seen the second start click, or after two
    // minutes of real time.
    bool gaveUp = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (game.events().count(u"press start"_qs) >= 2)
            automation::toggleAfkScript();
    });
    watch.start(100);
    QTimer::singleShot(120000, [&] {
        gaveUp = true;
        automation::toggleAfkScript();
    });
    FastClock fast(tickClock());
    setClock(&fast);
    panel.启动->click();
    setClock(nullptr);
    watch.stop();

    EXPECT_FALSE(gaveUp) << "no second start click within 2 minutes";
    QStringList presses, focusWhenEscaped;
    QString focus = u"(none)"_qs;
    for (const QString& event : game.events()) {
        if (event.startsWith(u"focus"_qs))
            focus = event;
        if (event.startsWith(u"press"_qs) || event.startsWith(u"key"_qs))
            presses << event;
        if (event == u"key down 0x1B"_qs)
            focusWhenEscaped << focus;
    }
    EXPECT_EQ(presses.join(u", "_qs).toStdString(),
              "press start, key down 0x1B, key up 0x1B, press exit, press confirm, press start")
        << game.whatHappened().toStdString();
    EXPECT_EQ(focusWhenEscaped.join(u", "_qs).toStdString(), "focus in")
        << "the game had the keyboard when the Escape came";
    EXPECT_FALSE(programEnding());
    EXPECT_TRUE(window.isVisible());
    // The main window goes back where it stood once the run has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().topLeft() == placed; }, 10000))
        << "at " << window.frameGeometry().x() << "," << window.frameGeometry().y();
    player::mediaPlayer().setMci(player::realMci());
}

} // namespace
