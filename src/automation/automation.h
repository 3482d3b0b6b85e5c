#pragma once
// Game automation: the three calibrated click positions with their 定位测试 buttons,
// the pointer trajectory, and the unattended AFK script that clicks them.

// Moves the pointer to screen position (x, y): a jump, or along the trajectory while
// 点击_鼠标轨迹 is ticked. Waits with Delay between steps, so other handlers run inside.
void moveMouseTo(int x, int y);

// The 定位1, 定位2 and 定位3 click handlers: read the row's two edit boxes, disable the
// row's button, move the pointer there and enable the button again.
void testStartPosition();
void testExitPosition();
void testConfirmPosition();

// One left click where the pointer is now.
void clickAtPointer();

// The 启动 click handler: 396 cycles of start click, music, Escape, exit and confirm
// clicks. Ends early only when the program ends.
void runAfkScript();

// Binds the click handlers of 定位1, 定位2, 定位3 and 启动.
void registerAutomationHandlers();
