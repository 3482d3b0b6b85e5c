#include "automation/automation.h"

#include "platform/input/input.h"
#include "player/player.h"
#include "shell/events.h"
#include "shell/runtime.h"

namespace {

constexpr int kCyclesPerRun = 396;
constexpr int kEscape = 0x1B;

void pressEscape() {
    PressKey(kEscape);
}
template <int Ms> void wait() {
    Delay(Ms);
}

// One cycle: start the match, play 109 seconds of music into it, leave it.
constexpr void (*kCycle[])() = {
    testStartPosition, wait<3000>,   clickAtPointer,      wait<10000>,    player::play,
    wait<109000>,      player::stop, pressEscape,         wait<3000>,     testExitPosition,
    clickAtPointer,    wait<3000>,   testConfirmPosition, clickAtPointer, wait<15000>,
};

} // namespace

void clickAtPointer() {
    const int x = CursorX();
    const int y = CursorY();
    MouseClick(x, y, 0);
}

void runAfkScript() {
    for (int cycle = 1; cycle <= kCyclesPerRun; ++cycle)
        for (auto step : kCycle) {
            // Closing the main window inside a wait ends the run at once.
            if (programEnding())
                return;
            step();
        }
}

void registerAutomationHandlers() {
    bindEvent(FormId::Main, "定位1", Event::Click, [](const EventArgs&) { testStartPosition(); });
    bindEvent(FormId::Main, "定位2", Event::Click, [](const EventArgs&) { testExitPosition(); });
    bindEvent(FormId::Main, "定位3", Event::Click, [](const EventArgs&) { testConfirmPosition(); });
    bindEvent(FormId::Main, "启动", Event::Click, [](const EventArgs&) { runAfkScript(); });
}
