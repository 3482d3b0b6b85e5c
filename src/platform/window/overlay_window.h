#pragma once
// A window that stays in sight over every other one, a full-screen game's included.
// EWMH window managers stack a focused full-screen window above the windows that only ask
// to stay on top; they keep an on-screen display or a notification above it. Plain
// functions over the X display the program runs on; a test reads their effect there.

// Makes the X11 window `window` an on-screen display: KWin keeps that type above
// full-screen windows, Mutter and xfwm4 keep a notification there, and a window manager
// that knows neither takes it as a utility window (which a tiling compositor floats).
// Call it after every change of the window's flags, which sets its type anew. False
// without an X display.
bool markOverlayWindow(unsigned long window);

// True when a compositing manager runs on the display (the _NET_WM_CM_S<screen>
// selection has an owner): only then can a window's background be see-through.
bool compositingManagerRunning();

// Lets the pointer through the X11 window `window` to whatever lies under it (an empty
// input shape), or takes it again. The holders a window manager put the window in get
// the same shape: a frame of the window's size would take the clicks otherwise. Call
// it again once the window is shown, when those holders exist. False without an X
// display.
bool setClickThrough(unsigned long window, bool through);
