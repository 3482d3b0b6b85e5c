// What holds while the unattended script runs, in simulated time: an Escape reaching the
// program's windows does nothing to it, a message that only informs becomes a note, the
// program's windows give way to the calibrated positions and come back after, and each
// click first asks for the window under it to be brought forward.

#include "automation/clear_place.h"
#include "automation_fixture.h"
#include "shell/dialogs.h"
#include "shell/notes.h"
#include "support/scripted_dialogs.h"

#include <QLabel>
#include <QTest>

namespace automation {
namespace {

TEST(ClearPlace, MovesAWindowOffThePointsItCoversToTheNearestPlaceOnTheScreen) {
    const Area screen{0, 0, 1280, 1024};
    const std::vector<ScreenPoint> lobby = {{80, 700}, {700, 420}, {600, 400}};
    struct Case {
        const char* what;
        Area window;
        std::vector<ScreenPoint> points;
        std::optional<ScreenPoint> place;
    };
    const Case cases[] = {
        {"covers none: stays", {0, 0, 500, 300}, lobby, std::nullopt},
        {"a point just beyond the clearance: stays", {0, 0, 100, 100}, {{108, 50}}, std::nullopt},
        {"a point inside the clearance: moves", {0, 0, 100, 100}, {{107, 50}}, ScreenPoint{0, 59}},
        // Down by 49 px: nearer than up (68) or to either side (59, 158).
        {"over the exit button", {650, 380, 200, 100}, {{700, 420}}, ScreenPoint{650, 429}},
        // The main window over exit and confirm: the nearest place clear of all three.
        {"the main window over two", {500, 300, 671, 470}, lobby, ScreenPoint{500, 429}},
        // Below would leave the screen: above.
        {"kept on the screen", {0, 900, 100, 100}, {{50, 950}}, ScreenPoint{0, 842}},
        {"no place clears them all", {0, 0, 1280, 1024}, lobby, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ScreenPoint> got = clearPlace(c.window, screen, c.points);
        EXPECT_EQ(got.has_value(), c.place.has_value());
        if (got && c.place) {
            EXPECT_EQ(*got, *c.place) << got->x << "," << got->y;
        }
    }
}

// Takes the Escape presses that reach the window it watches.
struct EscapeSeen : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        seen = true;
        return true;
    }
};

class UnattendedRunTest : public AutomationTest {
  protected:
    void SetUp() override {
        AutomationTest::SetUp();
        setDialogs(&dialogs);
        setTerminator([this] { ended = true; });
        input.userMoves(600, 400);
        input.records.clear();
        closeNoteLine();
    }
    void TearDown() override {
        setDialogs(nullptr);
        setTerminator([] {});
        AutomationTest::TearDown();
    }

    // Stops the run at simulated time `ms`, as the stop key does.
    void stopAt(std::int64_t ms) {
        clock.at(ms, [] { toggleAfkScript(); });
    }

    // Inside the music of the first cycle.
    static constexpr std::int64_t kDuringMusic = 3000 + 10000 + 50000;
    ScriptedDialogs dialogs;
    bool ended = false;
};

TEST_F(UnattendedRunTest, AnEscapeToTheProgramsWindowsDoesNothingWhileTheScriptRuns) {
    AfkPanel& form = panel();
    const std::int64_t start = clock.nowMs();
    // Wherever it lands: the window itself, a box, a button (controls pass Esc up).
    QWidget* const receivers[] = {&mainForm(), form.测试_x, form.启动};
    clock.at(start + kDuringMusic, [&] {
        for (QWidget* receiver : receivers) {
            QTest::keyClick(receiver, Qt::Key_Escape);
            QTest::keyClick(receiver, Qt::Key_Escape, Qt::ShiftModifier);
        }
    });
    stopAt(start + 143000 + kDuringMusic);

    form.启动->click();

    EXPECT_FALSE(ended) << "an Escape ended the program";
    EXPECT_TRUE(mainForm().isVisible());
    // The run went on past the Escapes: the second cycle's music had started.
    EXPECT_EQ(input.recordsOf("play").size(), 2u);
    // Once the script has stopped, the user's Esc reaches the window again (taken here
    // before the window closes, which would end this test's program).
    EscapeSeen seen;
    mainForm().installEventFilter(&seen);
    QTest::keyClick(form.测试_x, Qt::Key_Escape);
    mainForm().removeEventFilter(&seen);
    EXPECT_TRUE(seen.seen);
}

TEST_F(UnattendedRunTest, AMessageDuringARunIsANoteAndAQuestionIsStillAsked) {
    const std::int64_t start = clock.nowMs();
    int informed = -1, asked = -1;
    dialogs.messageAnswers = {ID_NO};
    clock.at(start + kDuringMusic, [&] {
        informed = ShowMessage("歌曲文件已经不存在！");
        asked = ShowMessage("真的要删除全部项目吗？", MB_YESNO, "询问：");
    });
    stopAt(start + 143000);

    panel().启动->click();

    EXPECT_EQ(informed, ID_OK);
    EXPECT_EQ(notesShown(), (std::vector<Text>{"歌曲文件已经不存在！"}));
    EXPECT_EQ(asked, ID_NO);
    ASSERT_EQ(dialogs.messages.size(), 1u) << "only the question was a box";
    EXPECT_EQ(dialogs.messages[0].title, "询问：");
    // After the run a message is a box again.
    ShowMessage("没有项目，无法删除！");
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(notesShown().size(), 1u);
}

TEST_F(UnattendedRunTest, TheWindowsGiveWayToTheCalibratedPositionsAndComeBackAfter) {
    // The test's screen is 800 x 600: a smaller window, and positions that leave it room.
    AfkPanel& form = panel();
    calibrate({80, 550}, {400, 300}, {350, 280});
    MainForm& window = mainForm();
    const QRect before = window.geometry();
    // Over the exit and the confirm button (the place of its outer edges).
    window.setFixedSize(300, 200);
    window.move(250, 200);
    const std::int64_t start = clock.nowMs();
    QPoint duringRun;
    clock.at(start + kDuringMusic, [&] { duringRun = window.frameGeometry().topLeft(); });
    stopAt(start + 143000 + kDuringMusic);

    form.启动->click();

    // Down to 8 px below the exit button: nearer than up to 8 px above the confirm one.
    EXPECT_EQ(duringRun, QPoint(250, 309));
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(250, 200)) << "back where it stood";
    window.setFixedSize(before.size());
    window.move(before.topLeft());
}

TEST_F(UnattendedRunTest, EachClickAsksForTheWindowUnderItFirst) {
    const std::int64_t start = clock.nowMs();
    stopAt(start + 143000 + 1000);
    panel().启动->click();

    std::vector<std::string> clicks;
    const std::vector<InputRecord>& r = input.records;
    for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i].what == "down left") {
            ASSERT_GE(i, 2u);
            clicks.push_back(r[i - 2].what + " / " + r[i - 1].what);
        }
    EXPECT_EQ(clicks, (std::vector<std::string>{"activate 80,700 / place 80,700",
                                                "activate 700,420 / place 700,420",
                                                "activate 600,400 / place 600,400"}));
}

} // namespace
} // namespace automation
