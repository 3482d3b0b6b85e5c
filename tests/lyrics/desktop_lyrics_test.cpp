// The desktop lyrics bar in the program: the lines the lyrics window shows, also with
// that window closed; its key; what it keeps in the options file; locked, a window that
// takes neither the pointer nor the focus. On an X server without a window manager.

#include "lyrics_fixture.h"

#include "lyrics/desktop_lyrics.h"
#include "lyrics/lyric_line_look.h"
#include "platform/input/recording_hotkey.h"
#include "platform/paths/program_folders.h"
#include "settings/options_file.h"

#include <QMenu>
#include <QWheelEvent>
#include <QWindow>

// Xlib's macros come after Qt and GoogleTest.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace lyrics {
namespace {

class DesktopLyricsTest : public LyricsWindowTest {
  protected:
    void SetUp() override {
        LyricsWindowTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        // A writable program folder keeps the options beside the program.
        SetProgramDirectory(fromQt(folder_.path()));
    }
    void TearDown() override {
        stopDesktopLyrics();
        SetProgramDirectory({});
        LyricsWindowTest::TearDown();
    }

    void start(settings::DesktopLyricsOptions options = {}) { startDesktopLyrics(options, key_); }
    static DesktopLyricsBar& bar() { return *desktopLyricsBar(); }
    static settings::DesktopLyricsOptions saved() {
        return settings::readOptions(settings::optionsFilePath()).desktopLyrics;
    }

    // Lines at 1 s and 5 s (the first sung in two words) and 9 s.
    static void publishSong() {
        LyricTimeline timeline;
        timeline.times = {1000, 5000, 9000};
        timeline.lines = {"one two", "plain line", "end"};
        timeline.words = {{{0, 0}, {2000, 4}}, {}, {}};
        publishLyricTimeline(timeline);
    }

    RecordingHotkey key_;
    QTemporaryDir folder_;
};

TEST_F(DesktopLyricsTest, TheBarShowsTheLinesAlsoWithTheLyricsWindowClosed) {
    publishSong();
    settings::DesktopLyricsOptions options;
    options.shown = true;
    start(options);
    ASSERT_TRUE(desktopLyricsShown());
    // Before any song: its own name.
    EXPECT_EQ(caption(bar().currentLine()), "桌面歌词");

    ASSERT_TRUE(updateLyricDisplay(2000, true));
    EXPECT_EQ(caption(bar().currentLine()), "one two");
    EXPECT_EQ(caption(bar().nextLine()), "plain line");
    EXPECT_EQ(LyricLineLook::of(bar().currentLine()).progress(), (KaraokeProgress{0, 4, 0.5}));
    EXPECT_EQ(line(6), "one two"); // the lyrics window shows the same

    closeLyricsWindow();
    // A line without word times fills from its time to the next line's: the bar's fill
    // asks for the next update long before that line is due.
    const int wait = updateLyricDisplayAndTimeNext(6000);
    EXPECT_EQ(caption(bar().currentLine()), "plain line");
    EXPECT_EQ(caption(bar().nextLine()), "end");
    ASSERT_TRUE(LyricLineLook::of(bar().currentLine()).progress());
    EXPECT_NEAR(LyricLineLook::of(bar().currentLine()).progress()->fraction, 0.25, 1e-9);
    EXPECT_GE(wait, kFillStepMs);
    EXPECT_LT(wait, 1000);

    // Hidden, with no lyrics window, nothing is drawn.
    showDesktopLyrics(false);
    EXPECT_EQ(updateLyricDisplayAndTimeNext(7000), -1);
    EXPECT_EQ(caption(bar().currentLine()), "plain line");
}

TEST_F(DesktopLyricsTest, ASearchThatStartsShowsTheTitleUntilLinesAreFound) {
    publishSong();
    settings::DesktopLyricsOptions options;
    options.shown = true;
    start(options);
    ASSERT_TRUE(updateLyricDisplay(2000, true));
    ASSERT_EQ(caption(bar().currentLine()), "one two");
    clearLyricLabels(); // as a new song's search does
    EXPECT_EQ(caption(bar().currentLine()), "桌面歌词");
    EXPECT_EQ(caption(bar().nextLine()), "");
    EXPECT_FALSE(LyricLineLook::of(bar().currentLine()).progress());
}

TEST_F(DesktopLyricsTest, ItsKeyShowsAndHidesItAndTheOptionsFileKeepsEachChange) {
    settings::DesktopLyricsOptions options;
    options.key = "ctrl+F6";
    start(options);
    EXPECT_EQ(key_.calls, std::vector<std::string>{"ctrl+F6"});
    EXPECT_FALSE(desktopLyricsShown());

    key_.press("ctrl+F6");
    EXPECT_TRUE(desktopLyricsShown());
    EXPECT_TRUE(saved().shown);
    lockDesktopLyrics(true);
    EXPECT_TRUE(saved().locked);
    key_.press("ctrl+F6");
    EXPECT_FALSE(desktopLyricsShown());
    EXPECT_FALSE(saved().shown);
    EXPECT_EQ(saved().key, "ctrl+F6");

    stopDesktopLyrics();
    EXPECT_EQ(key_.calls.back(), "release");
}

TEST_F(DesktopLyricsTest, TheMenusOfBothWindowsShowLockAndUnlockIt) {
    start();
    // The lyrics window and the main window's 歌词标签 offer the items on a right-click.
    EXPECT_EQ(lyricsForm()->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(mainForm().findChild<QWidget*>(u"歌词标签"_qs)->contextMenuPolicy(),
              Qt::CustomContextMenu);
    const auto items = [] {
        auto menu = std::make_unique<QMenu>();
        addDesktopLyricsItems(*menu);
        return menu;
    };
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        for (const char* text : {"桌面歌词", "锁定桌面歌词"}) {
            const std::unique_ptr<QMenu> menu = items();
            QAction* item = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == toQt(text))
                    item = action;
            ASSERT_NE(item, nullptr) << text;
            EXPECT_EQ(item->isChecked(), !on);
            item->trigger();
        }
        EXPECT_EQ(desktopLyricsShown(), on);
        EXPECT_EQ(desktopLyricsLocked(), on);
        EXPECT_EQ(saved().shown, on);
        EXPECT_EQ(saved().locked, on);
    }
}

TEST_F(DesktopLyricsTest, DraggedAndItsFontSizedItsPlaceAndFontAreSavedOnce) {
    settings::DesktopLyricsOptions options;
    options.shown = true;
    options.x = 100;
    options.y = 200;
    start(options);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar()));
    ASSERT_EQ(bar().pos(), QPoint(100, 200));

    QTest::mousePress(&bar(), Qt::LeftButton, {}, QPoint(400, 60));
    QTest::mouseMove(&bar(), QPoint(450, 80));
    QTest::mouseRelease(&bar(), Qt::LeftButton, {}, QPoint(450, 80));
    EXPECT_EQ(bar().pos(), QPoint(150, 220));
    EXPECT_EQ(bar().size(), QSize(800, 120));

    QWheelEvent wheel(QPointF(400, 60), bar().mapToGlobal(QPointF(400, 60)), {}, {0, 120},
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&bar(), &wheel);
    EXPECT_EQ(bar().currentLine()->font().pixelSize(), 30);

    // Written once the user has let go, not at every step.
    EXPECT_TRUE(QTest::qWaitFor([] { return saved().x == 150; }, 5000));
    const settings::DesktopLyricsOptions kept = saved();
    EXPECT_EQ(kept.y, 220);
    EXPECT_EQ(kept.fontSize, 30);
}

TEST_F(DesktopLyricsTest, LockedItTakesNeitherThePointerNorTheFocus) {
    settings::DesktopLyricsOptions options;
    options.shown = true;
    start(options);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar()));
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const auto inputRectangles = [&] {
        XSync(display, False);
        int count = 0, ordering = 0;
        XRectangle* rectangles =
            XShapeGetRectangles(display, bar().winId(), ShapeInput, &count, &ordering);
        XFree(rectangles);
        return count;
    };
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, bar().winId(), &attributes);
    // No window manager stacks it under a full-screen window, nor gives it the focus.
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_TRUE(bar().windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_GE(inputRectangles(), 1);

    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        lockDesktopLyrics(locked);
        EXPECT_EQ(bool(bar().windowHandle()->flags() & Qt::WindowTransparentForInput), locked);
        EXPECT_EQ(inputRectangles() == 0, locked);
        EXPECT_TRUE(bar().isVisible());
        EXPECT_EQ(saved().locked, locked);
    }
    XCloseDisplay(display);
}

} // namespace
} // namespace lyrics
