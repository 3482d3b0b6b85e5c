// The program on a Wayland desktop, through XWayland: run by under-sway, on the display
// of a headless sway's XWayland. The program shows both its windows there, a click sent
// as the unattended script sends it reaches an XWayland window of another process, and
// the stop key's grab catches a key sent by another X client while an XWayland window
// has the focus.

#include "platform/input/probe_window.h"
#include "platform/input/x11_hotkey.h"
#include "platform/input/x11_input.h"

#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

// Brings in Xlib, whose macros must come after Qt and GoogleTest.
#include "automation/running_program.h"

namespace {

TEST(WaylandTest, TheProgramShowsBothItsWindowsThroughXWayland) {
    // A Wayland session announces itself; the program still chooses X11.
    ASSERT_NE(qgetenv("WAYLAND_DISPLAY"), QByteArray());
    RunningProgram program;
    ASSERT_TRUE(program.ready()) << program.startFailure();
    // The main window, and the lyrics window beside it, which has no title of its own.
    const QString main = QStringLiteral(u"Tovrik自动喊话助手");
    QStringList titles;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            titles = program.windowTitles();
            return titles.size() == 2 &&
                   std::count_if(titles.begin(), titles.end(),
                                 [&](const QString& t) { return t.startsWith(main); }) == 1;
        },
        30000))
        << "windows on screen: " << titles.join(u", ").toStdString();
}

TEST(WaylandTest, AClickReachesAnXWaylandWindowOfAnotherProcess) {
    X11Input script;
    ASSERT_TRUE(script.connected());
    struct Case {
        ScreenPoint target;
        MouseButton button;
        const char* expected;
    };
    const Case cases[] = {{{200, 150}, MouseButton::Left, "button 1 at 200,150"},
                          {{900, 600}, MouseButton::Right, "button 3 at 900,600"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ProbeWindow probe(c.target.x - 20, c.target.y - 15, 40, 30);
        ASSERT_TRUE(probe.ready()) << probe.startAnswer();
        script.placePointer(c.target.x, c.target.y);
        script.button(c.button, true);
        script.button(c.button, false);
        EXPECT_EQ(probe.report(), c.expected);
    }
}

TEST(WaylandTest, TheStopKeysGrabCatchesAKeyWhileAnXWaylandWindowHasTheFocus) {
    X11Hotkey hotkey;
    int presses = 0;
    ASSERT_EQ(hotkey.grab("F8", [&] { ++presses; }), HotkeyResult::Grabbed);
    // A window that sway manages and gives the focus to, as it does a game's. The key
    // reaches the grab only while an XWayland window has the focus: with no more than an
    // unmanaged window that took the focus itself, it was sometimes lost here.
    const std::unique_ptr<Display, int (*)(Display*)> game(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(game);
    const Window window =
        XCreateSimpleWindow(game.get(), DefaultRootWindow(game.get()), 0, 0, 200, 150, 0, 0, 0);
    XMapWindow(game.get(), window);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(game.get(), &focus, &revert);
            return focus == window;
        },
        10000));

    X11Input keyboard;
    keyboard.key(0x77, true);
    keyboard.key(0x77, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 1; }, 10000));
}

} // namespace
