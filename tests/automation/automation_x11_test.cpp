// The automation handlers on a real X server with the real input layer: the pointer
// lands where the boxes say, the script's click reaches another process's window there,
// Escape sent to the program's active main window ends the program, but the script's
// own Escape never does, and the program's start/stop key works while another window has
// the focus.

#include "automation/afk_panel.h"
#include "automation/automation.h"
#include "automation_fixture.h"
#include "platform/input/input.h"
#include "platform/input/probe_window.h"
#include "platform/input/x11_hotkey.h"
#include "platform/input/x11_input.h"
#include "shell/dialogs.h"
#include "shell/forms.h"
#include "shell/notes.h"
#include "text/text.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

// Brings in Xlib, whose macros must come after Qt and GoogleTest.
#include "running_program.h"

namespace automation {
namespace {

struct Row {
    QPushButton* AfkPanel::*button;
    QLineEdit* AfkPanel::*xBox;
    QLineEdit* AfkPanel::*yBox;
};
const Row kRows[] = {{&AfkPanel::定位1, &AfkPanel::测试_x, &AfkPanel::测试_y},
                     {&AfkPanel::定位2, &AfkPanel::测试_a, &AfkPanel::测试_b},
                     {&AfkPanel::定位3, &AfkPanel::qr_c, &AfkPanel::qr_d}};

class AutomationX11Test : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        setMainWindowPanels({buildPanel});
        LoadForm(FormId::Main, nullptr, false);
    }
    void SetUp() override { ASSERT_TRUE(desktop.connected()); }
    void TearDown() override { panel().点击_鼠标轨迹->setChecked(false); }

    // Types the position into the row's boxes and presses the row's button.
    static void moveWithButton(const Row& row, ScreenPoint to) {
        AfkPanel& form = panel();
        setCaption(form.*row.xBox, ToText(to.x));
        setCaption(form.*row.yBox, ToText(to.y));
        (form.*row.button)->click();
    }

    // A second connection to the display: what the server itself reports.
    X11Input desktop;
};

TEST_F(AutomationX11Test, ThePointerLandsOnTheTypedPosition) {
    struct Case {
        const Row& row;
        bool trajectory;
        ScreenPoint start, target;
    };
    const Case cases[] = {
        {kRows[0], false, {5, 5}, {321, 234}},     {kRows[1], false, {900, 900}, {700, 420}},
        {kRows[2], false, {10, 1000}, {600, 400}}, {kRows[0], true, {100, 700}, {80, 700}},
        {kRows[1], true, {640, 512}, {700, 420}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.trajectory ? "trajectory to " : "jump to ")
                                        << c.target.x << "," << c.target.y);
        panel().点击_鼠标轨迹->setChecked(c.trajectory);
        desktop.placePointer(c.start.x, c.start.y);
        moveWithButton(c.row, c.target);
        EXPECT_EQ(desktop.pointer(), c.target);
    }
}

TEST_F(AutomationX11Test, TheScriptsClickReachesTheWindowOfAnotherProcessThere) {
    struct Case {
        const Row& row;
        ScreenPoint target;
        const char* expected;
    };
    const Case cases[] = {{kRows[0], {120, 640}, "button 1 at 120,640"},
                          {kRows[1], {700, 420}, "button 1 at 700,420"},
                          {kRows[2], {1000, 90}, "button 1 at 1000,90"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ProbeWindow probe(c.target.x - 20, c.target.y - 15, 40, 30);
        ASSERT_TRUE(probe.ready()) << probe.startAnswer();
        moveWithButton(c.row, c.target);
        clickAtPointer();
        EXPECT_EQ(probe.report(), c.expected);
    }
}

TEST_F(AutomationX11Test, EscapeToTheActiveMainWindowEndsTheProgram) {
    RunningProgram program;
    ASSERT_TRUE(program.ready()) << program.startFailure();
    // No window manager here: making the window active is giving it the input focus.
    XSetInputFocus(program.display(), program.mainWindow(), RevertToPointerRoot, CurrentTime);
    XSync(program.display(), False);

    PressKey(0x1B);

    ASSERT_TRUE(program.process().waitForFinished(20000)) << "the program did not end";
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
}

// Waits up to 30 seconds for `done`, handling this process's events meanwhile.
bool waitFor(const std::function<bool()>& done) {
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); QThread::msleep(20)) {
        QCoreApplication::processEvents();
        if (done())
            return true;
    }
    return false;
}

// Counts the key releases the X server sends this process, before Qt handles them.
struct KeyReleases : QAbstractNativeEventFilter {
    int count = 0;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t" &&
            (static_cast<xcb_generic_event_t*>(message)->response_type & 0x7F) == XCB_KEY_RELEASE)
            ++count;
        return false;
    }
};

// The script in simulated time on the real X server: one cycle up to the wait after
// its Escape, where `afterEscape` runs, then the run is stopped.
class ScriptOnX11Test : public AutomationX11Test {
  protected:
    void SetUp() override {
        AutomationX11Test::SetUp();
        setClock(&clock);
        player::mediaPlayer().setMci(mci);
        setTerminator([this] { ended = true; });
        closeNoteLine();
        // The positions the boxes hold at the program's start, whatever tests before moved.
        for (const Row& row : kRows)
            (panel().*row.button)->setEnabled(true);
        calibrate({80, 700}, {700, 420}, {600, 400});
    }
    void TearDown() override {
        setTerminator([] {});
        player::mediaPlayer().setMci(player::realMci());
        setClock(nullptr);
        AutomationX11Test::TearDown();
    }
    void runOneCycle(const std::function<void()>& afterEscape) {
        const std::int64_t start = clock.nowMs();
        // The Escape comes 3 + 10 + 109 s after the start, a tick more for each wait.
        clock.at(start + 125000, [&] {
            afterEscape();
            toggleAfkScript();
        });
        panel().启动->click();
    }

    ScheduledClock clock;
    RecordingMci mci;
    bool ended = false;
    const std::unique_ptr<Display, int (*)(Display*)> x{XOpenDisplay(nullptr), XCloseDisplay};
};

TEST_F(ScriptOnX11Test, ItsEscapeReachingTheProgramsActiveWindowDoesNothingToIt) {
    // No window manager and no game: the main window keeps the keyboard.
    MainForm& window = mainForm();
    XSetInputFocus(x.get(), window.winId(), RevertToPointerRoot, CurrentTime);
    XSync(x.get(), False);
    KeyReleases releases;
    QCoreApplication::instance()->installNativeEventFilter(&releases);

    runOneCycle([&] {
        // The Escape has come back to this process and has been handled.
        EXPECT_TRUE(waitFor([&] { return releases.count > 0; })) << "no Escape came";
        QCoreApplication::processEvents();
    });

    QCoreApplication::instance()->removeNativeEventFilter(&releases);
    EXPECT_FALSE(ended) << "the script's Escape ended the program";
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ScriptOnX11Test, ItsEscapeGoesToTheGameWhichKeepsTheFocusThroughTheRun) {
    // xev as the game, at the start button, with the focus (no window manager gives it).
    QProcess xev;
    // Its lines as it writes them, not when a pipe's buffer fills.
    xev.start(u"stdbuf"_qs, {u"-oL"_qs, u"xev"_qs, u"-geometry"_qs, u"120x80+20+660"_qs,
                             u"-event"_qs, u"keyboard"_qs, u"-event"_qs, u"button"_qs});
    ASSERT_TRUE(xev.waitForStarted(10000)) << "xev (x11-utils) is needed";
    QByteArray said;
    ASSERT_TRUE(waitFor([&] {
        said += xev.readAllStandardOutput();
        return said.contains("Outer window is");
    }));
    // "Outer window is 0x..., inner window is 0x...": the outer one takes the keys.
    const QByteArray outer = said.mid(said.indexOf("Outer window is") + 16).split(',').first();
    const Window game = static_cast<Window>(outer.trimmed().toULong(nullptr, 0));
    ASSERT_NE(game, 0u);
    ASSERT_TRUE(waitFor([&] {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(x.get(), game, &attributes) &&
               attributes.map_state == IsViewable;
    })) << "xev's window never showed";
    XSetInputFocus(x.get(), game, RevertToPointerRoot, CurrentTime);
    XSync(x.get(), False);

    runOneCycle([&] {
        // What the player says while the script runs is a note: no box takes the focus.
        ShowMessage("歌曲文件已经不存在！");
        EXPECT_TRUE(waitFor([&] {
            said += xev.readAllStandardOutput();
            return said.contains("KeyRelease") && said.contains("(keysym 0xff1b, Escape)");
        })) << said.toStdString();
    });

    EXPECT_TRUE(said.contains("ButtonPress")) << "the start click reached the game";
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x.get(), &focus, &revert);
    EXPECT_EQ(focus, game) << "the focus stayed with the game";
    EXPECT_EQ(notesShown(), std::vector<Text>{"歌曲文件已经不存在！"});
    EXPECT_FALSE(ended);
    xev.kill();
    xev.waitForFinished(5000);
}

TEST_F(AutomationX11Test, TheStartStopKeyStopsTheProgramsScriptAndStartsItAgain) {
    constexpr int kF8 = 0x77;
    RunningProgram program;
    ASSERT_TRUE(program.ready()) << program.startFailure();
    // The key is grabbed before any window shows: once both are on screen, another
    // client can no longer grab F8.
    ASSERT_TRUE(waitFor([&] { return program.windowTitles().size() >= 2; }));
    X11Hotkey other;
    ASSERT_TRUE(waitFor([&] { return other.grab("F8", [] {}) == HotkeyResult::Taken; }))
        << "the program never grabbed F8";
    // The script's first click goes to the start position the boxes hold at first.
    const ScreenPoint start{80, 700};
    desktop.placePointer(5, 5);
    {
        // The probe has the focus; the script would click it 3 s after reaching it.
        ProbeWindow probe(start.x - 20, start.y - 15, 40, 30, 8000);
        ASSERT_TRUE(probe.ready()) << probe.startAnswer();
        PressKey(kF8);
        ASSERT_TRUE(waitFor([&] { return desktop.pointer() == start; }))
            << "the script did not start";
        PressKey(kF8);
        EXPECT_EQ(probe.report(), "timeout") << "a click came after the stop";
    }
    ProbeWindow probe(start.x - 20, start.y - 15, 40, 30);
    ASSERT_TRUE(probe.ready()) << probe.startAnswer();
    PressKey(kF8);
    EXPECT_EQ(probe.report(), "button 1 at 80,700") << "a new run clicks again";
    EXPECT_EQ(program.process().state(), QProcess::Running);
}

} // namespace
} // namespace automation
