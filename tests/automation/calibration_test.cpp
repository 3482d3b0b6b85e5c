// The 定位测试 buttons and the pointer trajectory of moveMouseTo, in simulated time.

#include "automation/trajectory.h"
#include "automation_fixture.h"
#include "shell/qt_text.h"

#include <optional>

namespace automation {
namespace {

std::string placeText(int x, int y) {
    return "place " + std::to_string(x) + "," + std::to_string(y);
}

TEST(TrajectoryStep, IsTheRoundedRatioOfLargerToSmaller) {
    struct Case {
        int pointer, target, step;
    };
    const Case cases[] = {
        {100, 80, 1},  // 1.25
        {80, 100, 1},  // either way round
        {100, 40, 3},  // 2.5: halves away from zero
        {40, 100, 3},  //
        {150, 100, 2}, // 1.5
        {149, 100, 1}, //
        {1900, 80, 24},
        {80, 80, 1},
        {1, 1279, 1279},
        // No ratio at 0 or below: one pixel.
        {0, 300, 1},
        {300, 0, 1},
        {-5, 300, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer << " -> " << c.target);
        EXPECT_EQ(trajectoryStep(c.pointer, c.target), c.step);
    }
}

class MoveMouseToTest : public AutomationTest {
  protected:
    // Moves from `start` to `target` and returns the number of 10 ms waits it took.
    std::int64_t move(ScreenPoint start, ScreenPoint target) {
        input.userMoves(start.x, start.y);
        input.records.clear();
        const std::int64_t begin = clock.nowMs();
        moveMouseTo(target.x, target.y);
        const std::int64_t elapsed = clock.nowMs() - begin;
        EXPECT_EQ(elapsed % cycleTime, 0) << "not a whole number of waits";
        return elapsed / cycleTime;
    }
    void SetUp() override {
        AutomationTest::SetUp();
        cycleTime = delayTime(10);
        ASSERT_GE(cycleTime, 10);
    }
    std::int64_t cycleTime = 0;
};

TEST_F(MoveMouseToTest, StepsAsTheRuleTables) {
    struct Case {
        const char* name;
        bool ticked;
        ScreenPoint start, target;
        std::optional<std::int64_t> waits;
        std::optional<std::size_t> placements;
        std::optional<std::string> firstPlacement;
        Text caption;
    };
    const Text title = kTitle;
    const Case cases[] = {
        {"box not ticked: a jump, no wait", false, {5, 5}, {80, 700}, 0, 1, "place 80,700", title},
        {"already there: one wait, nothing placed", true, {80, 700}, {80, 700}, 1, 0, {}, title},
        {"one pixel a cycle to the left", true, {100, 700}, {80, 700}, 21, 20, "place 99,700", "2"},
        {"a first step of 2.5 rounds to 3",
         true,
         {100, 700},
         {40, 700},
         {},
         {},
         "place 97,700",
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCaption(panel().标签1, kTitle);
        panel().点击_鼠标轨迹->setChecked(c.ticked);
        const std::int64_t waits = move(c.start, c.target);
        if (c.waits) {
            EXPECT_EQ(waits, *c.waits);
        }
        EXPECT_EQ(input.pointer(), c.target);
        if (c.placements) {
            EXPECT_EQ(placements().size(), *c.placements);
        }
        if (c.firstPlacement) {
            ASSERT_FALSE(placements().empty());
            EXPECT_EQ(placements().front().what, *c.firstPlacement);
        }
        EXPECT_EQ(caption(panel().标签1), c.caption);
    }
}

TEST_F(MoveMouseToTest, CrossingAFullHdDesktopTakes858Cycles) {
    RecordingInput wide({1920, 1080});
    wide.userMoves(1900, 1000);
    setInput(&wide);
    panel().点击_鼠标轨迹->setChecked(true);
    const std::int64_t begin = clock.nowMs();
    moveMouseTo(80, 700);
    EXPECT_EQ(clock.nowMs() - begin, 858 * cycleTime);
    EXPECT_EQ(wide.pointer(), (ScreenPoint{80, 700}));
}

TEST_F(MoveMouseToTest, EveryTargetEndsOnItsPlaceOnTheDesktop) {
    // Targets the rule cannot walk to (0 and below, off the desktop, coordinates of 1
    // and 2 that it overshoots for ever) still end, on the nearest place of the desktop.
    struct Case {
        ScreenPoint start, target, end;
    };
    const Case cases[] = {
        {{300, 300}, {0, 500}, {0, 500}},       {{300, 300}, {-20, -5}, {0, 0}},
        {{1, 500}, {2, 500}, {2, 500}},         {{640, 512}, {1, 1}, {1, 1}},
        {{640, 512}, {2, 2}, {2, 2}},           {{300, 300}, {5000, 500}, {1279, 500}},
        {{300, 300}, {400, 1024}, {400, 1023}}, {{0, 0}, {300, 200}, {300, 200}},
        {{0, 0}, {1279, 1023}, {1279, 1023}},   {{1279, 1023}, {3, 3}, {3, 3}},
    };
    panel().点击_鼠标轨迹->setChecked(true);
    const std::int64_t limit = trajectoryCycleLimit(1280, 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.start.x << "," << c.start.y << " -> " << c.target.x << "," << c.target.y);
        EXPECT_LE(move(c.start, c.target), limit);
        EXPECT_EQ(input.pointer(), c.end);
    }
}

TEST_F(MoveMouseToTest, PathsFollowTheTwoCases) {
    panel().点击_鼠标轨迹->setChecked(true);
    {
        SCOPED_TRACE("straight up: X alternates with the target's X + 1 while Y climbs");
        move({80, 710}, {80, 700});
        int lastY = 710;
        for (const InputRecord& place : placements()) {
            int x = 0, y = 0;
            ASSERT_EQ(std::sscanf(place.what.c_str(), "place %d,%d", &x, &y), 2);
            EXPECT_TRUE(x == 80 || x == 81) << place.what;
            EXPECT_LE(y, lastY) << place.what;
            lastY = y;
        }
        EXPECT_EQ(input.pointer(), (ScreenPoint{80, 700}));
        EXPECT_EQ(caption(panel().标签1), "2");
    }
    {
        SCOPED_TRACE("from the upper left: down first, then right");
        move({10, 10}, {300, 300});
        bool reachedY = false;
        for (const InputRecord& place : placements()) {
            int x = 0, y = 0;
            ASSERT_EQ(std::sscanf(place.what.c_str(), "place %d,%d", &x, &y), 2);
            if (!reachedY) {
                EXPECT_EQ(x, 10) << place.what;
            }
            reachedY = reachedY || y >= 300;
        }
        EXPECT_EQ(input.pointer(), (ScreenPoint{300, 300}));
    }
}

TEST_F(MoveMouseToTest, FollowsThePointerTheUserMovedAndJumpsOnceUnticked) {
    panel().点击_鼠标轨迹->setChecked(true);
    const std::int64_t start = clock.nowMs();
    clock.at(start + 5 * cycleTime - 1, [this] { input.userMoves(120, 650); });
    clock.at(start + 12 * cycleTime - 1, [] { panel().点击_鼠标轨迹->setChecked(false); });
    move({100, 700}, {80, 700});
    const auto places = placements();
    // Four steps left from 100; the fifth starts where the user put the pointer, with
    // the steps worked out before its wait (96 / 80 and 700 / 700: one pixel each).
    ASSERT_GE(places.size(), 7u);
    EXPECT_EQ(places[3].what, placeText(96, 700));
    EXPECT_EQ(places[4].what, placeText(119, 650));
    EXPECT_EQ(places[5].what, placeText(119, 651));
    // The sixth works from there: 119 / 80 = 1.49 and 700 / 651 = 1.08.
    EXPECT_EQ(places[6].what, placeText(118, 651));
    // Unticked during the twelfth wait: the next cycle jumps, and the move ends there.
    EXPECT_EQ(places.back().what, placeText(80, 700));
    EXPECT_EQ(places.back().time, start + 12 * cycleTime);
}

class PositionButtonsTest : public AutomationTest {};

TEST_F(PositionButtonsTest, EachButtonMovesToItsRowWhileDisabled) {
    struct Row {
        QPushButton* button;
        QLineEdit *xBox, *yBox;
    };
    AfkPanel& form = panel();
    const Row rows[] = {{form.定位1, form.测试_x, form.测试_y},
                        {form.定位2, form.测试_a, form.测试_b},
                        {form.定位3, form.qr_c, form.qr_d}};
    struct Box {
        Text x, y;
        ScreenPoint expected;
    };
    // The boxes hold text, read with ToInteger: leading digits, 0 without any.
    const Box boxes[] = {{"123", "45", {123, 45}}, {"321abc", "abc", {321, 0}}};
    for (const Row& row : rows) {
        for (const Box& box : boxes) {
            SCOPED_TRACE(fromQt(row.button->objectName()) + " " + box.x + " " + box.y);
            setCaption(row.xBox, box.x);
            setCaption(row.yBox, box.y);
            input.records.clear();
            bool enabledWhileMoving = true;
            input.afterPlace = [&] { enabledWhileMoving = row.button->isEnabled(); };
            row.button->click();
            EXPECT_EQ(placements().size(), 1u);
            EXPECT_EQ(input.pointer(), box.expected);
            EXPECT_FALSE(enabledWhileMoving);
            EXPECT_TRUE(row.button->isEnabled());
        }
    }
}

TEST_F(PositionButtonsTest, AClickOnAnotherButtonDuringAMoveRunsInsideIt) {
    AfkPanel& form = panel();
    form.点击_鼠标轨迹->setChecked(true);
    setCaption(form.测试_a, "90");
    setCaption(form.测试_b, "690");
    input.userMoves(100, 700);
    const std::int64_t cycle = delayTime(10);
    const std::int64_t start = clock.nowMs();
    // 定位2 during the fifth wait of 定位1's move; 定位1 itself is disabled meanwhile.
    clock.at(start + 5 * cycle - 1, [&] { form.定位2->click(); });
    clock.at(start + 6 * cycle - 1, [&] { form.定位1->click(); });
    bool firstEnabledOnArrival = true;
    input.afterPlace = [&] {
        if (input.pointer() == ScreenPoint{90, 690})
            firstEnabledOnArrival = form.定位1->isEnabled();
    };
    form.定位1->click();
    EXPECT_FALSE(firstEnabledOnArrival) << "the exit position was not reached inside the move";
    EXPECT_EQ(input.pointer(), (ScreenPoint{80, 700}));
    EXPECT_TRUE(form.定位1->isEnabled());
    EXPECT_TRUE(form.定位2->isEnabled());
    // The second click on 定位1 did nothing: the start position is reached only after
    // the exit position.
    const auto places = placements();
    const auto arrival = std::find_if(places.begin(), places.end(), [](const InputRecord& r) {
        return r.what == placeText(90, 690);
    });
    ASSERT_NE(arrival, places.end());
    for (auto it = places.begin(); it != arrival; ++it)
        EXPECT_NE(it->what, placeText(80, 700));
}

} // namespace
} // namespace automation
