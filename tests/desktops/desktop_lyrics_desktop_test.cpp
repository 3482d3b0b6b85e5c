// The desktop lyrics bar over a full-screen game on the desktops players use, each started
// headless by under-desktop: the bar's line on screen over the game's full-screen window,
// also after the game is raised again; a click on the locked bar reaching the game; the
// place the user gave the bar kept after a restart.

#include "platform/input/x11_input.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "platform/mci/tone.h"

// Brings in Xlib, whose macros must come after Qt and GoogleTest.
#include "automation/running_program.h"

#include <X11/Xutil.h>

namespace {

constexpr int kWaitMs = 20000;
// Where the options put the bar: low on the 1280x1024 screen, clear of the program's
// other windows, which open at the top left.
constexpr int kBarLeft = 240, kBarTop = 760, kBarWidth = 800, kBarHeight = 120;
// The game's colour, which no pixel of the bar's text or its band has.
constexpr unsigned long kGameBlue = 0x0000FF;

bool onWayland() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// A game of another X client: a window that asks the window manager for the whole
// screen, in one flat colour, which writes down where it was clicked. Brought forward,
// it raises itself above every window, as a window raises itself where no window
// manager stacks the windows.
class FullScreenGame {
  public:
    FullScreenGame() : display_(XOpenDisplay(nullptr), XCloseDisplay) {
        if (!display_)
            return;
        Display* d = display_.get();
        // As large as the screen from the start, as a game makes it: without a window
        // manager nobody else makes it so.
        window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1280, 1024, 0, 0, kGameBlue);
        XStoreName(d, window_, "game");
        XSelectInput(d, window_, ButtonPressMask | StructureNotifyMask);
        Atom fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(d, window_, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&fullScreen), 1);
        XMapWindow(d, window_);
        XFlush(d);
    }

    Window window() const { return window_; }

    // True once the window covers the whole screen. A window manager that took the window
    // in before it read its state (sway, at times) is asked again, as a game asks after
    // its window is up.
    bool fullScreen() {
        const QSize now = size();
        if (now.isValid() && now != QSize(1280, 1024) && !askedAgain_) {
            askedAgain_ = true;
            message("_NET_WM_STATE", 1 /* add */,
                    XInternAtom(display_.get(), "_NET_WM_STATE_FULLSCREEN", False));
        }
        return now == QSize(1280, 1024);
    }
    // Its size while it is on screen, else none.
    QSize size() {
        read();
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_.get(), window_, &attributes) ||
            attributes.map_state != IsViewable)
            return {};
        return {attributes.width, attributes.height};
    }

    // Asks the window manager to bring the game forward and focus it, as a task bar
    // does, and raises it.
    void bringForward() {
        message("_NET_ACTIVE_WINDOW", 2 /* a pager */, CurrentTime);
        XRaiseWindow(display_.get(), window_);
        XFlush(display_.get());
    }

    // The screen points the game was clicked at, so far.
    const std::vector<QPoint>& clicks() {
        read();
        return clicks_;
    }

  private:
    // A request about the window to the window manager.
    void message(const char* type, long first, long second) {
        Display* d = display_.get();
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = XInternAtom(d, type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = first;
        event.xclient.data.l[1] = second;
        XSendEvent(d, DefaultRootWindow(d), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(d);
    }

    void read() {
        Display* d = display_.get();
        while (XPending(d)) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == ButtonPress)
                clicks_.emplace_back(event.xbutton.x_root, event.xbutton.y_root);
        }
    }

    std::unique_ptr<Display, int (*)(Display*)> display_;
    Window window_ = 0;
    bool askedAgain_ = false;
    std::vector<QPoint> clicks_;
};

// A 60-second song with one long line from its start, and the options file that shows the
// bar at its place.
class DesktopLyricsTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        songs_ = new QTemporaryDir;
        ASSERT_TRUE(makeTone(song(), 60));
        QFile lyrics(songs_->filePath(QStringLiteral("tone.lrc")));
        ASSERT_TRUE(lyrics.open(QIODevice::WriteOnly));
        lyrics.write(QByteArrayLiteral("[00:00.00]HHHHHHHHHHHHHHHHHHHH\n[00:55.00]the end\n"));
    }
    static void TearDownTestSuite() {
        delete songs_;
        songs_ = nullptr;
    }

    static QString song() { return songs_->filePath(QStringLiteral("tone.mp3")); }

    static std::map<QString, QByteArray> options(bool locked) {
        const QByteArray text =
            "[DesktopLyrics]\nShown=true\nLocked=" + QByteArray(locked ? "true" : "false") +
            "\nX=" + QByteArray::number(kBarLeft) + "\nY=" + QByteArray::number(kBarTop) +
            "\nWidth=" + QByteArray::number(kBarWidth) +
            "\nHeight=" + QByteArray::number(kBarHeight) +
            "\nFontSize=40\nTextColour=#FFFFFF\nFillColour=#FFFFFF\n";
        return {{QStringLiteral(u"Tovrik选项.ini"), text}};
    }

    static Window barOf(const RunningProgram& program) {
        Window bar = 0;
        // The caller tells a bar that never came.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                bar = program.findWindow(
                    [](const QString& title) { return title == QStringLiteral(u"桌面歌词"); });
                return bar != 0;
            },
            kWaitMs));
        return bar;
    }

    static QRect clientBox(Display* display, Window window) {
        XSync(display, False);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        return {x, y, attributes.width, attributes.height};
    }

    // The colours the screen shows in `box`, 0xRRGGBB, row by row; empty when it cannot be
    // read. XWayland's root window shows nothing of what the compositor draws: there the
    // compositor's own screenshot (grim) reads it.
    static std::vector<unsigned long> screen(Display* display, const QRect& box) {
        std::vector<unsigned long> pixels;
        if (onWayland()) {
            QProcess grim;
            grim.start(QStringLiteral("grim"),
                       {QStringLiteral("-g"),
                        QStringLiteral("%1,%2 %3x%4")
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height()),
                        QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
            if (!grim.waitForFinished(kWaitMs) || grim.exitCode() != 0)
                return {};
            // P6, width, height, 255, then RGB bytes.
            const QByteArray ppm = grim.readAllStandardOutput();
            int fields = 0;
            qsizetype at = 0;
            while (fields < 4 && at < ppm.size()) {
                while (at < ppm.size() && QChar(ppm[at]).isSpace())
                    ++at;
                while (at < ppm.size() && !QChar(ppm[at]).isSpace())
                    ++at;
                ++fields;
            }
            ++at;
            for (; at + 2 < ppm.size(); at += 3)
                pixels.push_back(
                    static_cast<unsigned long>(static_cast<unsigned char>(ppm[at])) << 16 |
                    static_cast<unsigned long>(static_cast<unsigned char>(ppm[at + 1])) << 8 |
                    static_cast<unsigned char>(ppm[at + 2]));
            return pixels;
        }
        struct DestroyImage {
            void operator()(XImage* image) const { XDestroyImage(image); }
        };
        const std::unique_ptr<XImage, DestroyImage> image(
            XGetImage(display, DefaultRootWindow(display), box.x(), box.y(), box.width(),
                      box.height(), AllPlanes, ZPixmap));
        if (!image)
            return {};
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                pixels.push_back(XGetPixel(image.get(), x, y) & 0xFFFFFF);
        return pixels;
    }

    static int countNear(const std::vector<unsigned long>& pixels, unsigned long colour) {
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [&](unsigned long p) {
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) -
                             static_cast<int>((colour >> shift) & 0xFF)) > 48)
                    return false;
            return true;
        }));
    }

    // The line's white text shows in the bar's box, and the game's blue right above it:
    // the bar stands over the full-screen game, which stands over the program's windows.
    static testing::AssertionResult barOverGame(Display* display, const QRect& bar) {
        const std::vector<unsigned long> inBar = screen(display, bar);
        const std::vector<unsigned long> above =
            screen(display, QRect(bar.x(), bar.y() - 20, bar.width(), 10));
        const int white = countNear(inBar, 0xFFFFFF);
        const int blueAbove = countNear(above, kGameBlue);
        // The 20 letters of the line at 40 pixels are several thousand white pixels.
        if (white > 1000 && blueAbove == static_cast<int>(above.size()))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << white << " white pixels in the bar, " << blueAbove << " of " << above.size()
               << " pixels above it the game's";
    }

    static QTemporaryDir* songs_;
};

QTemporaryDir* DesktopLyricsTest::songs_ = nullptr;

TEST_F(DesktopLyricsTest, TheLockedBarStaysOverAFullScreenGameAndLetsItsClicksThrough) {
    RunningProgram program({song()}, options(true));
    ASSERT_TRUE(program.ready()) << program.startFailure();
    const Window bar = barOf(program);
    ASSERT_NE(bar, 0u) << "the bar did not appear";
    Display* display = program.display();
    const QRect box = clientBox(display, bar);
    EXPECT_EQ(box, QRect(kBarLeft, kBarTop, kBarWidth, kBarHeight));

    FullScreenGame game;
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.fullScreen(); }, kWaitMs))
        << "the game stands " << game.size().width() << "x" << game.size().height();
    game.bringForward();
    EXPECT_TRUE(QTest::qWaitFor([&] { return barOverGame(display, box); }, kWaitMs))
        << barOverGame(display, box).message();

    // A click on the bar's line is the game's.
    X11Input input;
    ASSERT_TRUE(input.connected());
    const QPoint target = box.center();
    input.placePointer(target.x(), target.y());
    input.button(MouseButton::Left, true);
    input.button(MouseButton::Left, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !game.clicks().empty(); }, kWaitMs))
        << "the click did not reach the game";
    if (!game.clicks().empty()) {
        EXPECT_EQ(game.clicks().front(), target);
    }

    // The game brought forward again, as a player does after looking elsewhere.
    game.bringForward();
    EXPECT_TRUE(QTest::qWaitFor([&] { return barOverGame(display, box); }, kWaitMs))
        << barOverGame(display, box).message();
}

TEST_F(DesktopLyricsTest, ThePlaceTheUserGaveTheBarIsKeptAfterARestart) {
    const QPoint moved(kBarLeft - 140, kBarTop - 300);
    QByteArray saved;
    {
        RunningProgram program({song()}, options(false));
        ASSERT_TRUE(program.ready()) << program.startFailure();
        const Window bar = barOf(program);
        ASSERT_NE(bar, 0u) << "the bar did not appear";
        Display* display = program.display();
        // Dragged by its middle, in steps as a hand moves (on a Wayland desktop too: the
        // bar is an X11 window that moves itself).
        X11Input input;
        ASSERT_TRUE(input.connected());
        const QPoint from(kBarLeft + kBarWidth / 2, kBarTop + kBarHeight / 2);
        input.placePointer(from.x(), from.y());
        input.button(MouseButton::Left, true);
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + (moved - QPoint(kBarLeft, kBarTop)) * step / 10;
            input.placePointer(at.x(), at.y());
        }
        input.button(MouseButton::Left, false);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return clientBox(display, bar).topLeft() == moved; }, kWaitMs))
            << "the bar stands at " << clientBox(display, bar).x() << ","
            << clientBox(display, bar).y();
        ASSERT_TRUE(program.close());
        QFile file(program.process().workingDirectory() + QStringLiteral(u"/Tovrik选项.ini"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        saved = file.readAll();
    }
    RunningProgram again({song()}, {{QStringLiteral(u"Tovrik选项.ini"), saved}});
    ASSERT_TRUE(again.ready()) << again.startFailure();
    const Window bar = barOf(again);
    ASSERT_NE(bar, 0u) << "the bar did not appear after the restart; the options:\n"
                       << saved.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return clientBox(again.display(), bar).topLeft() == moved; },
                                kWaitMs))
        << saved.toStdString();
}

} // namespace
