// tovrik-key-guard KEY: holds KEY (a hotkey setting, "F9", "Ctrl+F9") down through XTest
// while the program asks, on its own X connection. Standard input is a socket to the
// program: 'd' puts the key down, 'u' lets it go. When the socket closes (the program
// ended, however), on SIGTERM, SIGHUP or SIGINT, and when the parent dies, the key goes up
// and the guard ends. At its start it lets the key go if it finds it down: an earlier run
// that could not let it go left it so.

#include "platform/input/hotkey.h"
#include "platform/input/key_guard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::pair<unsigned int, KeySym> kModifierKeys[] = {{ControlMask, XK_Control_L},
                                                             {ShiftMask, XK_Shift_L},
                                                             {Mod1Mask, XK_Alt_L},
                                                             {Mod4Mask, XK_Super_L}};

bool isDown(Display* display, KeyCode code) {
    char keys[32];
    XQueryKeymap(display, keys);
    return (keys[code / 8] >> (code % 8)) & 1;
}

class HeldKey {
  public:
    HeldKey(Display* display, std::vector<KeyCode> codes) : display_(display), codes_(codes) {}

    void press() {
        if (held_)
            return;
        for (KeyCode code : codes_)
            XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XSync(display_, False);
        held_ = true;
    }
    void release() {
        if (!held_)
            return;
        for (auto code = codes_.rbegin(); code != codes_.rend(); ++code)
            XTestFakeKeyEvent(display_, *code, False, CurrentTime);
        XSync(display_, False);
        held_ = false;
    }

  private:
    Display* display_;
    std::vector<KeyCode> codes_; // the modifiers first, the key last
    bool held_ = false;
};

// Reads the program's commands until the socket closes or a signal ends the guard.
void serve(HeldKey& key, int signals) {
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[1].revents != 0)
            return;
        char commands[64];
        const ssize_t count = ::read(STDIN_FILENO, commands, sizeof commands);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i) {
            if (commands[i] == kGuardPress)
                key.press();
            else if (commands[i] == kGuardRelease)
                key.release();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // A second net beside the socket: the parent's death ends the guard as SIGTERM does.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    // A parent that died before the death signal was asked for closed its end of the
    // socket: the first read ends the guard.
    const int signals = ::signalfd(-1, &ending, SFD_CLOEXEC);
    if (signals < 0)
        return 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s KEY\n", argv[0]);
        return kGuardUnknownKey;
    }
    const std::optional<HotkeyKey> name = parseHotkey(argv[1]);
    if (!name) {
        std::fprintf(stderr, "tovrik-key-guard: no such key: %s\n", argv[1]);
        return kGuardUnknownKey;
    }
    Display* display = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "tovrik-key-guard: no X display with the XTest extension\n");
        return kGuardNoDisplay;
    }
    std::vector<KeyCode> codes;
    for (const auto& [mask, keysym] : kModifierKeys)
        if (name->modifiers & mask)
            codes.push_back(XKeysymToKeycode(display, keysym));
    codes.push_back(XKeysymToKeycode(display, name->keysym));
    for (KeyCode code : codes) {
        if (code == 0) {
            std::fprintf(stderr, "tovrik-key-guard: the keyboard has no key %s\n", argv[1]);
            return kGuardUnknownKey;
        }
    }
    if (isDown(display, codes.back())) {
        XTestFakeKeyEvent(display, codes.back(), False, CurrentTime);
        XSync(display, False);
    }
    HeldKey key(display, std::move(codes));
    if (::write(STDIN_FILENO, &kGuardReady, 1) == 1)
        serve(key, signals);
    key.release();
    XCloseDisplay(display);
    return 0;
}
