// The program on the desktops players use, each started headless by under-desktop (the
// CMake file runs this once per desktop, which UNDER_DESKTOP names): one title bar on the
// main window, the lyrics window 5 pixels beside it wherever the main window goes, and
// the program's class and icon on its windows.

#include "platform/input/x11_input.h"

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>

// Brings in Xlib, whose macros must come after Qt and GoogleTest.
#include "automation/running_program.h"

#include <X11/Xutil.h>

namespace {

constexpr int kWaitMs = 15000;

std::string desktop() {
    const char* name = std::getenv("UNDER_DESKTOP");
    return name ? name : "bare";
}

bool onWayland() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Two pixels of a 24-bit screen that differ by no more than a shadow: at most 64 in each
// of red, green and blue.
bool alike(unsigned long a, unsigned long b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > 64)
            return false;
    return true;
}

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool covers(const Box& other) const {
        return left < other.right() && other.left < right() && top < other.bottom() &&
               other.top < bottom();
    }
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << box.width << "x" << box.height << " at " << box.left << "," << box.top;
}

class DesktopTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(program_.ready()) << program_.startFailure();
        main_ = program_.mainWindow();
        const QString title = QStringLiteral(u"Tovrik自动喊话助手");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                lyrics_ =
                    program_.findWindow([&](const QString& t) { return !t.startsWith(title); });
                return lyrics_ != 0;
            },
            kWaitMs))
            << "the lyrics window did not appear";
    }

    Display* display() const { return program_.display(); }

    // A property of 32-bit items (longs in Xlib's memory), empty when the window has none.
    std::vector<long> longs(Window window, const char* name) const {
        return items<long>(window, name, AnyPropertyType);
    }
    std::string bytes(Window window, const char* name) const {
        const std::vector<char> chars = items<char>(window, name, AnyPropertyType);
        return {chars.begin(), chars.end()};
    }

    // The window with the frame its window manager gives it (_NET_FRAME_EXTENTS: left,
    // right, top, bottom), in screen pixels.
    Box outer(Window window) const {
        const Box own = client(window);
        std::vector<long> frame = longs(window, "_NET_FRAME_EXTENTS");
        frame.resize(4, 0);
        return {own.left - static_cast<int>(frame[0]), own.top - static_cast<int>(frame[2]),
                own.width + static_cast<int>(frame[0] + frame[1]),
                own.height + static_cast<int>(frame[2] + frame[3])};
    }
    // The window's own area, without a frame.
    Box client(Window window) const {
        XSync(display(), False);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display(), window, DefaultRootWindow(display()), 0, 0, &x, &y,
                              &child);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display(), window, &attributes);
        return {x, y, attributes.width, attributes.height};
    }

    // Docked: the lyrics window's outer left edge 5 pixels right of the main window's outer
    // right edge, tops level, each to a pixel.
    static bool dockedRight(const Box& lyrics, const Box& main) {
        return std::abs(lyrics.left - (main.right() + 5)) <= 1 &&
               std::abs(lyrics.top - main.top) <= 1;
    }
    static bool dockedLeft(const Box& lyrics, const Box& main) {
        return std::abs(lyrics.right() + 5 - main.left) <= 1 &&
               std::abs(lyrics.top - main.top) <= 1;
    }
    std::string where() const {
        std::ostringstream out;
        out << "main window " << outer(main_) << ", lyrics window " << outer(lyrics_) << " on "
            << desktop();
        return out.str();
    }

    // Moves the main window as another program does, through the window manager (sway
    // moves a floating window only at the word of its control socket).
    void moveMainWindow(int left, int top) {
        // sway knows a window by its X11 number only once it has taken it in, some time
        // after it is mapped ("No matching node." before): asked again until then.
        std::string answer;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QProcess mover;
                if (qEnvironmentVariableIsSet("SWAYSOCK"))
                    mover.start(QStringLiteral("swaymsg"),
                                {QStringLiteral("[id=%1] move absolute position %2 px %3 px")
                                     .arg(main_)
                                     .arg(left)
                                     .arg(top)});
                else
                    mover.start(QStringLiteral("xdotool"),
                                {QStringLiteral("windowmove"), QString::number(main_),
                                 QString::number(left), QString::number(top)});
                mover.waitForFinished(kWaitMs);
                answer = (mover.readAllStandardOutput() + mover.readAllStandardError() +
                          mover.errorString().toUtf8())
                             .toStdString();
                return mover.exitStatus() == QProcess::NormalExit && mover.exitCode() == 0;
            },
            kWaitMs))
            << answer;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const Box main = outer(main_);
                return main.left == left && main.top == top;
            },
            kWaitMs))
            << "the main window did not move to " << left << "," << top << ": " << where();
    }

    void clickAt(int x, int y) {
        X11Input input;
        ASSERT_TRUE(input.connected());
        input.placePointer(x, y);
        input.button(MouseButton::Left, true);
        input.button(MouseButton::Left, false);
    }

    // Asks the window manager to bring the window forward and focus it, as a task bar does
    // (source 2: a pager).
    void activate(Window window) const {
        message(window, DefaultRootWindow(display()), "_NET_ACTIVE_WINDOW", 2,
                SubstructureRedirectMask | SubstructureNotifyMask);
    }
    // Closes the window as a window manager's close button does.
    void closeWindow(Window window) const {
        message(window, window, "WM_PROTOCOLS",
                static_cast<long>(XInternAtom(display(), "WM_DELETE_WINDOW", False)), NoEventMask);
    }
    // A client message `type` about `window`, with `first` and the time (none) as its data.
    void message(Window window, Window to, const char* type, long first, long mask) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display(), type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = first;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display(), to, False, mask, &event);
        XFlush(display());
    }
    bool active(Window window) const {
        const std::vector<long> ids = longs(DefaultRootWindow(display()), "_NET_ACTIVE_WINDOW");
        return !ids.empty() && static_cast<Window>(ids.front()) == window;
    }

    bool minimised() const {
        const std::vector<long> state = longs(main_, "WM_STATE");
        return !state.empty() && state[0] == IconicState;
    }

    struct DestroyImage {
        void operator()(XImage* image) const { XDestroyImage(image); }
    };
    // What the screen shows in the rectangle.
    std::unique_ptr<XImage, DestroyImage> grab(int left, int top, int width, int height) const {
        return std::unique_ptr<XImage, DestroyImage>(XGetImage(
            display(), DefaultRootWindow(display()), left, top, width, height, AllPlanes, ZPixmap));
    }

    RunningProgram program_;
    Window main_ = 0;
    Window lyrics_ = 0;

  private:
    template <typename T> std::vector<T> items(Window window, const char* name, Atom type) const {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display(), window, XInternAtom(display(), name, False), 0, 1 << 20,
                           False, type, &actualType, &format, &count, &after, &data);
        std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
        if (!data || format != static_cast<int>(sizeof(T) == 1 ? 8 : 32))
            return {};
        std::vector<T> items(count);
        std::memcpy(items.data(), data, count * sizeof(T));
        return items;
    }
};

TEST_F(DesktopTest, TheMainWindowHasOneTitleBarItsOwn) {
    // No frame from the window manager: the window's own caption, with its minimise and
    // close buttons, is the only one.
    std::vector<long> frame = longs(main_, "_NET_FRAME_EXTENTS");
    frame.resize(4, 0);
    EXPECT_EQ(frame, std::vector<long>(4, 0)) << "frame extents left, right, top, bottom";
    // Whatever holds the window on the root window is no larger than it: nothing of a
    // window manager is drawn around it.
    Window top = main_;
    for (Window root = 0, parent = 0, *children = nullptr;; top = parent) {
        unsigned int count = 0;
        XQueryTree(display(), top, &root, &parent, &children, &count);
        XFree(children);
        if (parent == root || parent == 0)
            break;
    }
    XWindowAttributes own{}, holder{};
    XGetWindowAttributes(display(), main_, &own);
    XGetWindowAttributes(display(), top, &holder);
    EXPECT_EQ(holder.width, own.width);
    EXPECT_EQ(holder.height, own.height);
    if (onWayland())
        return; // XWayland's root window shows nothing of what the compositor draws
    // On screen: the band right above the window shows what the screen shows there with
    // the window moved away (whatever the desktop's background), not a title bar. A
    // compositing window manager's shadow (Mutter's) only darkens it a little.
    const Box main = client(main_), placed = outer(main_);
    ASSERT_GE(main.top, 70) << where();
    moveMainWindow(placed.left, placed.top + 100);
    const auto bare = grab(main.left, main.top - 30, main.width, 30);
    moveMainWindow(placed.left, placed.top);
    ASSERT_TRUE(bare);
    int drawn = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto above = grab(main.left, main.top - 30, main.width, 30);
            drawn = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < main.width; ++x)
                    drawn += !alike(XGetPixel(above.get(), x, y), XGetPixel(bare.get(), x, y));
            return drawn == 0;
        },
        kWaitMs))
        << drawn << " pixels drawn above the main window: " << where();
}

TEST_F(DesktopTest, TheLyricsWindowStaysDockedBesideTheMainWindow) {
    const int screenWidth = DisplayWidth(display(), DefaultScreen(display()));
    const int mainWidth = outer(main_).width;
    struct Step {
        const char* name;
        int left, top; // where the main window goes; -1: it stays
    };
    const Step steps[] = {
        {"at start", -1, -1},
        {"moved to the middle", 300, 250},
        {"moved to the right edge", screenWidth - mainWidth, 250},
        {"moved back", 200, 300},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.left >= 0)
            moveMainWindow(step.left, step.top);
        const bool roomOnTheRight = outer(main_).right() + 5 + outer(lyrics_).width <= screenWidth;
        // At the screen's edge a window manager may keep the lyrics window on screen: then
        // it stands on the left, never over the main window.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const Box lyrics = outer(lyrics_), main = outer(main_);
                return dockedRight(lyrics, main) || (!roomOnTheRight && dockedLeft(lyrics, main));
            },
            kWaitMs))
            << where();
        EXPECT_FALSE(outer(lyrics_).covers(outer(main_))) << where();
    }
}

TEST_F(DesktopTest, DraggedByItsOwnCaptionItMovesWithTheLyricsWindow) {
    if (desktop() == "bare" || onWayland())
        GTEST_SKIP() << "the pointer of XTest moves windows only through an X11 window manager";
    const Box before = outer(main_);
    X11Input input;
    ASSERT_TRUE(input.connected());
    // Pressed on the caption between the heading and the skin label, dragged left and
    // down, and let go; the window manager takes the move over after the press, so the
    // window follows the pointer from the first motion on. Mutter, just started, ignores
    // a move asked for in its first second or so: as a user would, drag again.
    const auto moved = [&] {
        const Box main = outer(main_);
        return main.left < before.left - 50 && main.top > before.top + 40;
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const Box start = outer(main_);
            input.placePointer(start.left + 400, start.top + 10);
            input.button(MouseButton::Left, true);
            for (int step = 1; step <= 10; ++step) {
                input.placePointer(start.left + 400 - 10 * step, start.top + 10 + 8 * step);
                QTest::qWait(20); // a hand's pace: the window manager follows each motion
            }
            input.button(MouseButton::Left, false);
            return QTest::qWaitFor(moved, 1000);
        },
        kWaitMs))
        << "from " << before << ": " << where();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dockedRight(outer(lyrics_), outer(main_)); }, kWaitMs))
        << where();
}

TEST_F(DesktopTest, TheWindowsCarryTheProgramsClassAndIcon) {
    for (const Window window : {main_, lyrics_}) {
        SCOPED_TRACE(window == main_ ? "main window" : "lyrics window");
        // The class names the menu entry's StartupWMClass.
        EXPECT_EQ(bytes(window, "WM_CLASS"), std::string("tovrik\0tovrik\0", 14));
        // _NET_WM_ICON: width, height, then the pixels.
        const std::vector<long> icon = longs(window, "_NET_WM_ICON");
        ASSERT_GE(icon.size(), 2u);
        EXPECT_GT(icon[0], 0);
        EXPECT_GE(icon.size(), 2 + static_cast<std::size_t>(icon[0] * icon[1]));
    }
}

TEST_F(DesktopTest, ItsOwnButtonsMinimiseAndCloseIt) {
    const Box main = outer(main_);
    if (desktop() == "bare" || desktop() == "sway")
        GTEST_LOG_(INFO) << desktop() << " minimises no window";
    else {
        // Mutter lets a window minimise only once it has shown it, which is some time after
        // the window is mapped (a click in the first half second ends up ignored): as a
        // user would, click again until it has.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                clickAt(main.left + 593 + 12, main.top + 9); // 隐藏按钮
                return QTest::qWaitFor([&] { return minimised(); }, 1000);
            },
            kWaitMs))
            << where();
        // Shown again as a task bar does.
        activate(main_);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !minimised(); }, kWaitMs)) << where();
    }
    clickAt(main.left + 620 + 19, main.top + 9); // 关闭按钮
    EXPECT_TRUE(program_.process().waitForFinished(kWaitMs)) << where();
}

TEST_F(DesktopTest, TheWindowManagersCloseKeyEndsTheProgram) {
    if (desktop() == "bare" || onWayland())
        GTEST_SKIP() << "keys of XTest reach an X11 window manager only";
    if (desktop() == "kwin_x11")
        GTEST_SKIP() << "KWin takes its keys through kglobalaccel, which has none in a fresh "
                        "headless session: Alt+F4 closed no window there";
    // Alt+F4 goes to the focused window. The lyrics window, which Mutter focuses once it
    // has taken it in, is closed first; the main window is then brought forward as a task
    // bar does (Mutter, just started, may take a second to answer).
    closeWindow(lyrics_);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !program_.findWindow([](const QString& t) { return !t.startsWith(u"Tovrik"); });
        },
        kWaitMs))
        << "the lyrics window did not close: " << where();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            activate(main_);
            return QTest::qWaitFor([&] { return active(main_); }, 1000);
        },
        kWaitMs))
        << where();
    X11Input keyboard;
    ASSERT_TRUE(keyboard.connected());
    // Mutter now and then lets the first Alt+F4 after a focus change pass: pressed again,
    // as a user would.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            keyboard.key(0x12, true); // Alt
            keyboard.key(0x73, true); // F4
            keyboard.key(0x73, false);
            keyboard.key(0x12, false);
            return program_.process().waitForFinished(1000);
        },
        kWaitMs))
        << where();
}

} // namespace
