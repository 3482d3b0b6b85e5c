// The unattended script's start/stop key, pressed through a recording hotkey in
// simulated time: where a press stops a run, what a second press starts, and what the
// 启动 button and the user are told about the key.

#include "automation_fixture.h"
#include "platform/input/recording_hotkey.h"
#include "shell/notes.h"
#include "shell/qt_text.h"
#include "support/scripted_dialogs.h"

#include <QCoreApplication>

namespace automation {
namespace {

class ScriptHotkeyTest : public AutomationTest {
  protected:
    void SetUp() override {
        AutomationTest::SetUp();
        setDialogs(&dialogs);
        input.userMoves(600, 400);
        input.records.clear();
    }
    void TearDown() override {
        hotkey.release();
        setDialogs(nullptr);
        panel().启动->setToolTip({});
        AutomationTest::TearDown();
    }

    // Presses the key at simulated time `ms`, inside the wait then in progress.
    void pressAt(std::int64_t ms) {
        clock.at(ms, [this] { hotkey.press("F8"); });
    }
    // Every record after simulated time `ms`.
    std::vector<InputRecord> recordsAfter(std::int64_t ms) const {
        std::vector<InputRecord> after;
        for (const InputRecord& r : input.records)
            if (r.time > ms)
                after.push_back(r);
        return after;
    }
    Text startToolTip() const { return fromQt(panel().启动->toolTip()); }

    RecordingHotkey hotkey;
    ScriptedDialogs dialogs;
};

TEST_F(ScriptHotkeyTest, APressInsideTheMusicStopsTheRunThereAndLeavesTheMusicPlaying) {
    bindScriptHotkey(hotkey, "F8");
    const std::int64_t start = clock.nowMs();
    // Inside the 109 s of music of the second cycle (a cycle lasts a little over 143 s).
    const std::int64_t press = start + 143000 + 3000 + 10000 + 50000;
    pressAt(press);

    hotkey.press("F8");

    EXPECT_EQ(clock.nowMs(), press) << "the wait was left at once";
    EXPECT_FALSE(afkScriptRunning());
    EXPECT_TRUE(recordsAfter(press).empty()) << recordsAfter(press).front();
    ASSERT_FALSE(input.records.empty());
    EXPECT_EQ(input.records.back().what, "play");
    EXPECT_EQ(input.recordsOf("play").size(), 2u);
    EXPECT_EQ(input.recordsOf("stop").size(), 1u);
    EXPECT_TRUE(panel().启动->isEnabled());
}

TEST_F(ScriptHotkeyTest, APressInsideATrajectoryMoveStopsThePointerThere) {
    AfkPanel& form = panel();
    form.点击_鼠标轨迹->setChecked(true);
    bindScriptHotkey(hotkey, "F8");
    const std::int64_t step = delayTime(10);
    // From (600, 400) to the start position (80, 700) is a walk of many steps: the
    // press comes inside the wait before the 20th.
    const std::int64_t press = clock.nowMs() + 20 * step - 1;
    pressAt(press);

    hotkey.press("F8");

    EXPECT_EQ(clock.nowMs(), press);
    ASSERT_GE(placements().size(), 19u) << "the walk had begun";
    EXPECT_TRUE(recordsAfter(press).empty());
    EXPECT_NE(input.pointer(), (ScreenPoint{80, 700}));
    EXPECT_TRUE(input.recordsOf("down").empty()) << "no click after the stopped move";
    EXPECT_FALSE(afkScriptRunning());
}

TEST_F(ScriptHotkeyTest, APressAfterAStopStartsANewRunFromItsFirstStep) {
    bindScriptHotkey(hotkey, "F8");
    const std::int64_t start = clock.nowMs();
    const std::int64_t firstStop = start + 143000 + 3000 + 10000 + 50000;
    pressAt(firstStop);
    hotkey.press("F8");
    ASSERT_FALSE(afkScriptRunning());
    const std::size_t firstRun = input.records.size();

    // The second run is stopped inside its first 10 s wait, after its start click.
    const std::int64_t secondStart = clock.nowMs();
    pressAt(secondStart + 3000 + 5000);
    hotkey.press("F8");

    const std::vector<InputRecord> second(input.records.begin() + firstRun, input.records.end());
    const std::vector<std::string> expected = {"place 80,700", "activate 80,700", "place 80,700",
                                               "down left", "up left"};
    std::vector<std::string> got;
    for (const InputRecord& r : second)
        got.push_back(r.what);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(second.front().time, secondStart);
}

TEST_F(ScriptHotkeyTest, ARunStartedByTheKeyDisablesTheStartButtonUntilItEnds) {
    AfkPanel& form = panel();
    bindScriptHotkey(hotkey, "F8");
    const std::int64_t start = clock.nowMs();
    bool enabledDuringRun = true;
    clock.at(start + 60000, [&] { enabledDuringRun = form.启动->isEnabled(); });
    pressAt(start + 143000 + 60000);

    hotkey.press("F8");

    EXPECT_FALSE(enabledDuringRun);
    EXPECT_TRUE(form.启动->isEnabled());
}

TEST_F(ScriptHotkeyTest, TheTooltipNamesTheKeyAndAKeyThatCannotBeUsedIsToldOnceInANote) {
    struct Case {
        const char* setting;
        HotkeyResult answer;
        const char* tooltipHas; // nullptr: no tooltip
        const char* messageHas; // nullptr: no message
    };
    const Case cases[] = {
        {"F8", HotkeyResult::Grabbed, "F8 键开始/停止", nullptr},
        {"ctrl + f9", HotkeyResult::Grabbed, "Ctrl+F9 键开始/停止", nullptr},
        {"F8", HotkeyResult::Taken, "热键F8已被其他程序占用", "热键F8已被其他程序占用"},
        {"F8+", HotkeyResult::Grabbed, "无法识别的热键“F8+”", "无法识别的热键“F8+”"},
        {"F8", HotkeyResult::NoDisplay, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting + std::string(" ") + std::to_string(static_cast<int>(c.answer)));
        dialogs.messages.clear();
        closeNoteLine();
        panel().启动->setToolTip({});
        hotkey.answer = c.answer;

        bindScriptHotkey(hotkey, c.setting);
        QCoreApplication::processEvents();

        if (c.tooltipHas)
            EXPECT_NE(startToolTip().find(c.tooltipHas), Text::npos) << startToolTip();
        else
            EXPECT_TRUE(startToolTip().empty()) << startToolTip();
        // Told in a note, which waits for no click: no box at a start nobody watches.
        EXPECT_TRUE(dialogs.messages.empty());
        if (!c.messageHas) {
            EXPECT_TRUE(notesShown().empty());
            continue;
        }
        ASSERT_EQ(notesShown().size(), 1u);
        const Text message = notesShown()[0];
        EXPECT_NE(message.find(c.messageHas), Text::npos) << message;
        EXPECT_NE(message.find("仍可用启动按钮开始"), Text::npos) << message;
        EXPECT_NE(message.find("Tovrik选项.ini"), Text::npos) << message;
    }
}

TEST_F(ScriptHotkeyTest, WithTheKeyTakenTheScriptStillStartsFromTheButton) {
    hotkey.answer = HotkeyResult::Taken;
    bindScriptHotkey(hotkey, "F8");
    const std::int64_t start = clock.nowMs();
    // Nothing presses a key no one grabbed; the run is stopped as the key would.
    clock.at(start + 60000, [] { toggleAfkScript(); });

    panel().启动->click();

    EXPECT_FALSE(hotkey.grabbed());
    EXPECT_EQ(input.recordsOf("play").size(), 1u);
    EXPECT_EQ(clock.nowMs(), start + 60000);
}

} // namespace
} // namespace automation
