#pragma once
// The hotkey on an X server: a passive grab of the key on the root window, through a
// connection of its own whose events the Qt event loop of the thread that grabs reads.

#include "platform/input/hotkey.h"

#include <memory>

class QSocketNotifier;
typedef struct _XDisplay Display;

class X11Hotkey : public Hotkey {
  public:
    // nullptr opens the display the program runs on. Without a display every grab
    // answers NoDisplay.
    explicit X11Hotkey(const char* displayName = nullptr);
    ~X11Hotkey() override;

    // Call from a thread with a Qt event loop (the user-interface thread): the presses
    // are read there.
    [[nodiscard]] HotkeyResult grab(std::string_view name, std::function<void()> onPress) override;
    void release() override;

  private:
    // Passes on the presses the connection has received.
    void deliverEvents();
    void ungrabVariants();

    struct CloseDisplay {
        void operator()(Display* display) const;
    };
    std::unique_ptr<Display, CloseDisplay> display_;
    std::unique_ptr<QSocketNotifier> notifier_;
    unsigned int numLockMask_ = 0;
    unsigned int keycode_ = 0; // 0 while nothing is grabbed
    unsigned int modifiers_ = 0;
    bool held_ = false;
    std::function<void()> onPress_;
};
