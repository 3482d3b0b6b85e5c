#pragma once
// Moving a window where the compositor decides where X11 windows stand: sway centres a
// floating XWayland window at every move the window asks for, and moves it only at the
// word of its control socket (SWAYSOCK, the i3 IPC protocol). Everywhere else the window
// system's own move is the one to use. User-interface thread; each call waits at most a
// second for the compositor's answer.

// True when the session's compositor places windows only through its control socket.
bool compositorPlacesWindows();

// Asks that compositor to move the X11 window `window` so that its top-left corner stands
// at (left, top), in screen pixels. False when there is no such compositor, or it refused.
bool compositorMoveWindow(unsigned long window, int left, int top);
