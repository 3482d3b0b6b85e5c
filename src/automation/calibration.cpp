#include "automation/automation.h"

#include "automation/afk_panel.h"
#include "automation/trajectory.h"
#include "platform/input/input.h"
#include "shell/runtime.h"

namespace automation {

namespace {

void placePointer(int x, int y) {
    input().placePointer(x, y);
}

void testPosition(QLineEdit* xBox, QLineEdit* yBox, QPushButton* button) {
    const int x = ToInteger(caption(xBox));
    const int y = ToInteger(caption(yBox));
    // A move started from inside this button's own move (the AFK script) must not
    // enable the button while the outer move still runs.
    const bool wasEnabled = button->isEnabled();
    button->setEnabled(false);
    moveMouseTo(x, y);
    button->setEnabled(wasEnabled);
}

} // namespace

void moveMouseTo(int x, int y) {
    AfkPanel& form = panel();
    // The pointer never leaves the desktop, and the ratio of a step has no value at 0:
    // such a target is not walked to but jumped to, which the window system keeps on
    // the desktop.
    const ScreenPoint desktop = input().screenSize();
    const bool walkable = x > 0 && y > 0 && x < desktop.x && y < desktop.y;
    const int cycleLimit = trajectoryCycleLimit(desktop.x, desktop.y);
    // Every pointer coordinate is read afresh where it is used: the user may move the
    // mouse during the wait, and each placement changes what the next line reads.
    for (int cycle = 1;; ++cycle) {
        if (!form.点击_鼠标轨迹->isChecked() || !walkable || cycle > cycleLimit) {
            placePointer(x, y);
            return;
        }
        const int stepX = trajectoryStep(CursorX(), x);
        const int stepY = trajectoryStep(CursorY(), y);
        Delay(10, afkScriptStopping);
        if (programEnding() || afkScriptStopping())
            return;
        if (CursorX() == x && CursorY() == y)
            return;
        if (CursorX() <= x && CursorY() >= y) {
            if (CursorX() <= x)
                placePointer(CursorX() + stepX, CursorY());
            if (CursorY() > y)
                placePointer(CursorX(), CursorY() - stepY);
            setCaption(form.标签1, "1");
        } else {
            if (CursorX() >= x)
                placePointer(CursorX() - stepX, CursorY());
            if (CursorY() < y)
                placePointer(CursorX(), CursorY() + stepY);
            setCaption(form.标签1, "2");
        }
    }
}

void testStartPosition() {
    AfkPanel& form = panel();
    testPosition(form.测试_x, form.测试_y, form.定位1);
}

void testExitPosition() {
    AfkPanel& form = panel();
    testPosition(form.测试_a, form.测试_b, form.定位2);
}

void testConfirmPosition() {
    AfkPanel& form = panel();
    testPosition(form.qr_c, form.qr_d, form.定位3);
}

} // namespace automation
