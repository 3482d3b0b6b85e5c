#pragma once
// Xlib reports every refused request to one process-wide handler, whose default ends the
// program. While an XErrorsCaught lives, the errors on its connection go to its catcher
// first; what the catcher leaves, and every error of another connection, goes on to the
// handler that was installed before. They nest, the one made last asked first.

#include <functional>

typedef struct _XDisplay Display;

class XErrorsCaught {
  public:
    // `catcher` gets the refused request's major opcode (X_GrabKey, ...) and returns
    // true for an error it handled.
    XErrorsCaught(Display* display, std::function<bool(int request)> catcher);
    // Waits for the server's answers to the requests made meanwhile, so their errors
    // come in while the catcher still takes them.
    ~XErrorsCaught();
    XErrorsCaught(const XErrorsCaught&) = delete;
    XErrorsCaught& operator=(const XErrorsCaught&) = delete;

  private:
    Display* display_;
};
