#pragma once
// The automation handlers on the main window, driven in simulated time: a manual clock
// that can also run actions at set times inside the waits (the user's clicks, edits and
// hand on the mouse), and a recording input layer on a 1280 x 1024 desktop. The
// player plays into a recording engine; its announcements "playing" and "stopped" are
// recorded as "play" and "stop" with the input.

#include "automation/afk_panel.h"
#include "automation/automation.h"
#include "platform/input/recording_input.h"
#include "platform/mci/recording_mci.h"
#include "player/media_player.h"
#include "player/player.h"
#include "shell/forms.h"
#include "shell/runtime.h"
#include "support/manual_clock.h"
#include "support/note_line.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace automation {

class ScheduledClock : public ManualClock {
  public:
    // Runs `action` once simulated time reaches `ms`, inside the wait then in progress,
    // as an event arriving during that wait would.
    void at(std::int64_t ms, std::function<void()> action) {
        actions_.emplace(ms, std::move(action));
    }
    // Like the real clock: the wait ends early when an event arrives, and the time an
    // event's handler takes (a whole nested run) is not waited again afterwards.
    void waitForEvents(std::int64_t maxMs, const std::function<void()>& processEvents) override {
        std::int64_t until = nowMs() + maxMs;
        if (!actions_.empty())
            until = std::min(until, actions_.begin()->first);
        advance(std::max<std::int64_t>(until - nowMs(), 0));
        while (!actions_.empty() && actions_.begin()->first <= nowMs()) {
            auto action = std::move(actions_.begin()->second);
            actions_.erase(actions_.begin());
            action();
        }
        processEvents();
    }

  private:
    std::multimap<std::int64_t, std::function<void()>> actions_;
};

// Notes the player's state announcements into the recording input layer.
class StateNotes : public player::PlayerListener {
  public:
    explicit StateNotes(RecordingInput& input) : input_(input) {}
    void stateChanged(player::PlayState state) override {
        input_.note(state == player::PlayState::Playing ? "play" : "stop");
    }

  private:
    RecordingInput& input_;
};

// Types the three positions into the panel's boxes, as the user calibrates them.
inline void calibrate(ScreenPoint start, ScreenPoint exit, ScreenPoint confirm) {
    AfkPanel& form = panel();
    const std::pair<QLineEdit*, int> boxes[] = {{form.测试_x, start.x}, {form.测试_y, start.y},
                                                {form.测试_a, exit.x},  {form.测试_b, exit.y},
                                                {form.qr_c, confirm.x}, {form.qr_d, confirm.y}};
    for (const auto& [box, value] : boxes)
        setCaption(box, ToText(value));
}

class AutomationTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        setMainWindowPanels({buildPanel});
        LoadForm(FormId::Main, nullptr, false);
    }

    void SetUp() override {
        setClock(&clock);
        setInput(&input);
        input.now = [this] { return clock.nowMs(); };
        player::mediaPlayer().setMci(mci_);
        player::subscribe(stateNotes_);
        AfkPanel& form = panel();
        calibrate({80, 700}, {700, 420}, {600, 400}); // the form's own
        setCaption(form.标签1, kTitle);
        form.点击_鼠标轨迹->setChecked(false);
    }

    void TearDown() override {
        player::unsubscribe(stateNotes_);
        player::mediaPlayer().setMci(player::realMci());
        setInput(nullptr);
        setClock(nullptr);
        if (programEnding()) {
            resetProgramEnd();
            mainForm().show();
        }
    }

    // How long Delay(ms) takes on the manual clock: it returns once more than `ms` has
    // passed, which the manual clock reaches with one tick more.
    std::int64_t delayTime(int ms) {
        const std::int64_t start = clock.nowMs();
        Delay(ms);
        return clock.nowMs() - start;
    }

    std::vector<InputRecord> placements() const { return input.recordsOf("place"); }

    static constexpr const char* kTitle = "Kelvo求生自动挂机喊话软件";
    ScheduledClock clock;
    RecordingInput input;
    RecordingMci mci_;
    StateNotes stateNotes_{input};
};

} // namespace automation
