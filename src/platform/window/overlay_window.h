#pragma once
// A window that stays in sight over every other one, a full-screen game's included.
// EWMH window managers stack a focused full-screen window above the windows that only ask
// to stay on top, and some of them (KWin) place and pin the window types they keep above
// it. An override-redirect window, which no window manager places or stacks, stands where
// the program puts it; KeepAbove raises it again whenever a managed window comes over it.
// Plain X11 over the display the program runs on; a test reads the effect there.

#include <memory>

class QSocketNotifier;
typedef struct _XDisplay Display;

class KeepAbove {
  public:
    // Starts watching the stacking for the override-redirect window `window`: from the
    // event loop of the calling thread (the user-interface thread). Without an X display
    // it does nothing.
    explicit KeepAbove(unsigned long window);
    ~KeepAbove();
    KeepAbove(const KeepAbove&) = delete;
    KeepAbove& operator=(const KeepAbove&) = delete;

  private:
    // Raises the window when a viewable managed window above it covers part of it.
    void raiseIfCovered();
    void readEvents();

    struct CloseDisplay {
        void operator()(Display* display) const;
    };
    std::unique_ptr<Display, CloseDisplay> display_;
    std::unique_ptr<QSocketNotifier> notifier_;
    unsigned long window_;
};

// Lets the pointer through the X11 window `window` to whatever lies under it (an empty
// input shape), or takes it again. False without an X display.
bool setClickThrough(unsigned long window, bool through);

// True when a compositing manager runs on the display (the _NET_WM_CM_S<screen>
// selection has an owner): only then can a window's background be see-through.
bool compositingManagerRunning();
