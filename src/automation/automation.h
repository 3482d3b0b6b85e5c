#pragma once
// Game automation: the three calibrated click positions with their 定位测试 buttons,
// the pointer trajectory, the unattended AFK script that clicks them, and its start/stop
// key.

#include <string_view>

class Form;
class Hotkey;

namespace automation {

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
// clicks. Ends early when the program ends or the script is stopped: at the next step,
// from inside a wait or a pointer move. 启动 is disabled while it runs; a call while
// it runs does nothing.
void runAfkScript();
bool afkScriptRunning();
// Whether the running script has been asked to stop and is returning.
bool afkScriptStopping();
// The start/stop key's press: starts the script as the 启动 click does when it is not
// running, and stops it when it is. Stopping leaves the music playing.
void toggleAfkScript();
// Binds the key the setting `key` names (hotkey.h) on `hotkey` to toggleAfkScript and
// names it in 启动's tooltip. A key another program holds, or a setting that names no
// key, is told once in a message and in the tooltip; the script then starts from 启动
// only. `hotkey` must outlive the program's windows.
void bindScriptHotkey(Hotkey& hotkey, std::string_view key);

// Builds the script's panel into the main window `window` with the handlers of 定位1,
// 定位2, 定位3 and 启动 (the main window's panel builder).
void buildPanel(Form& window);

} // namespace automation
