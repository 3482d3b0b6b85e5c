#pragma once
// The input layer on an X server, through Xlib and the XTest extension. Every fake
// event is flushed to the server before the call returns, so it has been delivered
// when the program's next step runs.

#include "platform/input/input.h"

#include <memory>

typedef struct _XDisplay Display;

class X11Input : public Input {
  public:
    // nullptr opens the display the program runs on. Without a display, or without
    // the XTest extension, nothing is sent and the pointer reads (0, 0).
    explicit X11Input(const char* displayName = nullptr);
    bool connected() const { return display_ != nullptr; }

    ScreenPoint pointer() override;
    ScreenPoint screenSize() override;
    void placePointer(int x, int y) override;
    void button(MouseButton button, bool down) override;
    void key(int virtualKey, bool down) override;
    void activateWindowAt(int x, int y) override;

  private:
    // The managed top-level window of another process that is topmost at (x, y); 0
    // when none is.
    unsigned long othersWindowAt(int x, int y);
    // A time stamp of the server's clock, for requests that want one.
    unsigned long serverTime();

    struct CloseDisplay {
        void operator()(Display* display) const;
    };
    std::unique_ptr<Display, CloseDisplay> display_;
    unsigned long stampWindow_ = 0; // made at the first need of a time stamp
};
