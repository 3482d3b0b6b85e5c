#include "automation/automation.h"

#include "automation/afk_panel.h"
#include "automation/unattended_run.h"
#include "platform/input/hotkey.h"
#include "platform/input/input.h"
#include "player/player.h"
#include "settings/options_file.h"
#include "shell/notes.h"
#include "shell/qt_text.h"
#include "shell/runtime.h"

#include <optional>

namespace automation {

namespace {

constexpr int kCyclesPerRun = 396;
constexpr int kEscape = 0x1B;

// A run of the script: what holds while it runs, and whether the stop key was pressed.
struct ScriptRun {
    UnattendedRun unattended;
    bool stopRequested = false;
};
ScriptRun* currentRun = nullptr; // while a run is in progress, in runAfkScript's frame

void pressEscape() {
    PressKey(kEscape);
}

template <int Ms> void wait() {
    Delay(Ms, afkScriptStopping);
}

// The program's windows give way to the three positions as they stand in the boxes now.
void clearCalibratedPositions() {
    const AfkPanel& p = panel();
    const ScreenPoint points[] = {{ToInteger(caption(p.测试_x)), ToInteger(caption(p.测试_y))},
                                  {ToInteger(caption(p.测试_a)), ToInteger(caption(p.测试_b))},
                                  {ToInteger(caption(p.qr_c)), ToInteger(caption(p.qr_d))}};
    currentRun->unattended.keepWindowsClear(points);
}

// One cycle: start the match, play 109 seconds of music into it, leave it. The windows
// give way first, long before the clicks: a window manager moves them in its own time.
constexpr void (*kCycle[])() = {
    clearCalibratedPositions,
    testStartPosition,
    wait<3000>,
    clickAtPointer,
    wait<10000>,
    player::play,
    wait<109000>,
    player::stop,
    pressEscape,
    wait<3000>,
    testExitPosition,
    clickAtPointer,
    wait<3000>,
    testConfirmPosition,
    clickAtPointer,
    wait<15000>,
};

void runCycles(const ScriptRun& run) {
    for (int cycle = 1; cycle <= kCyclesPerRun; ++cycle)
        for (auto step : kCycle) {
            // Closing the main window or the stop key inside a wait ends the run at once.
            if (programEnding() || run.stopRequested)
                return;
            step();
        }
}

} // namespace

void clickAtPointer() {
    const int x = CursorX();
    const int y = CursorY();
    // The window there takes the keys that follow (the Escape after the music) only if
    // it has the keyboard, which the click alone does not give it everywhere.
    input().activateWindowAt(x, y);
    MouseClick(x, y, 0);
}

void runAfkScript() {
    if (currentRun)
        return;
    QPushButton* start = panel().启动;
    start->setEnabled(false);
    {
        ScriptRun run;
        currentRun = &run;
        runCycles(run);
        currentRun = nullptr;
    }
    start->setEnabled(true);
}

bool afkScriptRunning() {
    return currentRun != nullptr;
}
bool afkScriptStopping() {
    return currentRun && currentRun->stopRequested;
}

void toggleAfkScript() {
    if (currentRun)
        currentRun->stopRequested = true;
    else
        runAfkScript();
}

void bindScriptHotkey(Hotkey& hotkey, std::string_view key) {
    const HotkeyResult result = hotkey.grab(key, toggleAfkScript);
    if (result == HotkeyResult::Grabbed) {
        const std::optional<HotkeyKey> parsed = parseHotkey(key);
        const Text name = parsed ? hotkeyName(*parsed) : Text(key);
        panel().启动->setToolTip(toQt("启动软件（" + name + " 键开始/停止）"));
        return;
    }
    const Text problem = hotkeyProblem(result, key);
    if (problem.empty())
        return;
    panel().启动->setToolTip(toQt(problem + "，脚本只能用此按钮开始。"));
    // A note, not a box: the program may have been started where nobody watches.
    ShowNote(problem + "，脚本仍可用启动按钮开始；可在" + settings::kOptionsFileName +
             "中换一个键。");
}

} // namespace automation
