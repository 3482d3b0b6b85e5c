// The AFK script of the 启动 button, whole runs of 396 cycles in simulated time, against
// a timetable written out here step by step.

#include "automation_fixture.h"

#include <algorithm>
#include <optional>

namespace automation {
namespace {

constexpr int kCycles = 396;

std::string place(ScreenPoint p) {
    return "place " + std::to_string(p.x) + "," + std::to_string(p.y);
}

// Where one cycle goes: the three calibrated positions, and where the pointer is when
// the start button is clicked (moved there by hand during the wait before the click).
struct CyclePositions {
    ScreenPoint start{80, 700}, exit{700, 420}, confirm{600, 400};
    std::optional<ScreenPoint> handMovedTo;
};

// The records a run must leave, built from the script's timetable. Every wait of `ms`
// lasts `ms + overshoot` on the manual clock: Delay returns once more than `ms` passed.
class Timetable {
  public:
    Timetable(std::int64_t start, std::int64_t overshoot) : now_(start), overshoot_(overshoot) {}

    std::int64_t now() const { return now_; }
    // Time spent in something else (a nested run) inside the wait now in progress.
    void setNow(std::int64_t ms) { now_ = ms; }
    void wait(int ms) { now_ += ms + overshoot_; }
    void note(const std::string& what) { records.push_back({now_, what}); }
    void click(ScreenPoint p) {
        note("activate " + std::to_string(p.x) + "," + std::to_string(p.y));
        note(place(p));
        note("down left");
        note("up left");
    }

    // Steps 1 to 5: to the start button, click it, start the music.
    void startMatch(const CyclePositions& p) {
        note(place(p.start));
        wait(3000);
        click(p.handMovedTo.value_or(p.start));
        wait(10000);
        note("play");
    }
    // Steps 7 to 15: stop the music, Escape, exit and confirm buttons, pause.
    void leaveMatch(const CyclePositions& p) {
        note("stop");
        note("key down 0x1B");
        note("key up 0x1B");
        wait(3000);
        note(place(p.exit));
        click(p.exit);
        wait(3000);
        note(place(p.confirm));
        click(p.confirm);
        wait(15000);
    }
    void cycle(const CyclePositions& p) {
        startMatch(p);
        wait(109000);
        leaveMatch(p);
    }
    void run() {
        for (int i = 0; i < kCycles; ++i)
            cycle({});
    }

    std::vector<InputRecord> records;

  private:
    std::int64_t now_;
    std::int64_t overshoot_;
};

class AfkScriptTest : public AutomationTest {
  protected:
    void SetUp() override {
        AutomationTest::SetUp();
        overshoot = delayTime(3000) - 3000;
        ASSERT_GE(overshoot, 0);
        input.userMoves(600, 400);
        input.records.clear();
    }

    // Offsets into a cycle of the jump timetable: inside the wait before the start click,
    // and inside the music.
    std::int64_t cycleStart(std::int64_t runStart, int cycle) const {
        return runStart + (cycle - 1) * cycleLength();
    }
    std::int64_t cycleLength() const { return 143000 + 6 * overshoot; }
    static constexpr std::int64_t kBeforeStartClick = 1500;
    static constexpr std::int64_t kDuringMusic = 3000 + 10000 + 50000;

    // Compares record by record and names the first difference, not thousands of lines.
    void expectTimeline(const std::vector<InputRecord>& expected) const {
        const std::vector<InputRecord>& actual = input.records;
        EXPECT_EQ(actual.size(), expected.size());
        const auto [got, want] =
            std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
        if (got != actual.end() && want != expected.end())
            ADD_FAILURE() << "record " << got - actual.begin() << ": got " << *got << ", expected "
                          << *want;
    }

    std::int64_t overshoot = 0;
};

TEST_F(AfkScriptTest, AWholeRunFollowsTheTimetableAndReadsTheBoxesAtEachMove) {
    AfkPanel& form = panel();
    const std::int64_t start = clock.nowMs();
    // The user's edits and hand during the run, each at a known step.
    clock.at(cycleStart(start, 50) + kBeforeStartClick, [this] { input.userMoves(333, 222); });
    clock.at(cycleStart(start, 100) + kDuringMusic, [&] { setCaption(form.测试_x, "90"); });
    clock.at(cycleStart(start, 200) + kBeforeStartClick, [&] { setCaption(form.测试_b, "430"); });
    clock.at(cycleStart(start, 300) + kBeforeStartClick, [&] { setCaption(form.qr_c, "610"); });
    bool startEnabled = true;
    clock.at(cycleStart(start, 2) + kDuringMusic, [&] { startEnabled = form.启动->isEnabled(); });

    form.启动->click();

    Timetable expected(start, overshoot);
    CyclePositions p;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        if (cycle == 101)
            p.start = {90, 700};
        if (cycle == 200)
            p.exit = {700, 430};
        if (cycle == 300)
            p.confirm = {610, 400};
        CyclePositions thisCycle = p;
        if (cycle == 50)
            thisCycle.handMovedTo = ScreenPoint{333, 222};
        expected.cycle(thisCycle);
    }
    expectTimeline(expected.records);
    // 396 cycles of 143 s of waits, each wait one tick of the clock late.
    EXPECT_EQ(clock.nowMs() - start, 56'628'000 + kCycles * 6 * overshoot);
    // 启动 is disabled during the run only.
    EXPECT_FALSE(startEnabled);
    EXPECT_TRUE(form.启动->isEnabled());
    EXPECT_EQ(caption(form.标签1), kTitle);
}

TEST_F(AfkScriptTest, WithTheTrajectoryEachCycleAddsItsThreeMovements) {
    AfkPanel& form = panel();
    form.点击_鼠标轨迹->setChecked(true);
    // The same three movements, one by one: confirm to start, start to exit, exit to
    // confirm, each the way every cycle of the run makes it.
    const std::int64_t movesStart = clock.nowMs();
    moveMouseTo(80, 700);
    moveMouseTo(700, 420);
    moveMouseTo(600, 400);
    const std::int64_t moves = clock.nowMs() - movesStart;
    const Text lastCaption = caption(form.标签1);
    ASSERT_GT(moves, 0);
    setCaption(form.标签1, kTitle);
    input.records.clear();

    const std::int64_t start = clock.nowMs();
    form.启动->click();
    EXPECT_EQ(clock.nowMs() - start, 56'628'000 + kCycles * (6 * overshoot + moves));
    EXPECT_EQ(input.recordsOf("play").size(), std::size_t{kCycles});
    EXPECT_EQ(input.recordsOf("down left").size(), std::size_t{3 * kCycles});
    // Every cycle lasts the same: its plays are one cycle apart.
    const auto plays = input.recordsOf("play");
    for (std::size_t i = 1; i < plays.size(); ++i)
        ASSERT_EQ(plays[i].time - plays[i - 1].time, 143000 + 6 * overshoot + moves) << i;
    EXPECT_EQ(input.pointer(), (ScreenPoint{600, 400}));
    EXPECT_EQ(caption(form.标签1), lastCaption);
}

TEST_F(AfkScriptTest, AStartClickDuringARunDoesNothing) {
    AfkPanel& form = panel();
    const std::int64_t start = clock.nowMs();
    clock.at(cycleStart(start, 2) + kDuringMusic, [&] { form.启动->click(); });

    form.启动->click();

    // 启动 is disabled while the script runs: one whole run, and nothing inside it.
    Timetable expected(start, overshoot);
    expected.run();
    expectTimeline(expected.records);
    EXPECT_TRUE(form.启动->isEnabled());
}

TEST_F(AfkScriptTest, AStartDuringACalibrationMoveRunsInsideItWithItsButtonKeptDisabled) {
    AfkPanel& form = panel();
    form.点击_鼠标轨迹->setChecked(true);
    // Positions a pixel or two apart: the run's own moves are short walks.
    const std::pair<QLineEdit*, Text> boxes[] = {{form.测试_x, "100"},
                                                 {form.测试_a, "101"},
                                                 {form.测试_b, "700"},
                                                 {form.qr_c, "102"},
                                                 {form.qr_d, "700"}};
    for (const auto& [box, text] : boxes)
        setCaption(box, text);
    input.userMoves(120, 700);
    const std::int64_t cycle = delayTime(10);
    const std::int64_t start = clock.nowMs();
    clock.at(start + 5 * cycle - 1, [&] { form.启动->click(); });
    // Inside the run's music waits, after its own moves with each row's button.
    std::vector<bool> enabledDuringRun;
    for (std::int64_t ms : {kDuringMusic, 2 * cycleLength() + kDuringMusic})
        clock.at(start + 5 * cycle + ms, [&] {
            enabledDuringRun = {form.定位1->isEnabled(), form.定位2->isEnabled(),
                                form.定位3->isEnabled(), form.启动->isEnabled()};
        });

    form.定位1->click();

    EXPECT_EQ(input.recordsOf("play").size(), std::size_t{kCycles});
    // 定位1's own move was still running all through the run; the others had ended,
    // and 启动 stays disabled while its run goes on.
    EXPECT_EQ(enabledDuringRun, (std::vector<bool>{false, true, true, false}));
    EXPECT_TRUE(form.定位1->isEnabled());
    // The outer move went on from the confirm position where the run left the pointer.
    EXPECT_EQ(input.pointer(), (ScreenPoint{100, 700}));
    EXPECT_EQ(input.records.back().what, place({100, 700}));
}

TEST_F(AfkScriptTest, EndingTheProgramInsideAWaitEndsTheRun) {
    bool terminated = false;
    setTerminator([&] { terminated = true; });
    const std::int64_t start = clock.nowMs();
    const std::int64_t end = cycleStart(start, 3) + kDuringMusic;
    clock.at(end, [] { endProgram(); });

    panel().启动->click();

    EXPECT_TRUE(terminated);
    EXPECT_EQ(clock.nowMs(), end);
    Timetable expected(start, overshoot);
    expected.cycle({});
    expected.cycle({});
    expected.startMatch({});
    expectTimeline(expected.records);
    setTerminator([] {});
}

} // namespace
} // namespace automation
