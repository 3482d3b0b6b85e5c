#include "platform/input/x11_hotkey.h"

#include "platform/input/x11_errors.h"

#include <QSocketNotifier>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>

void X11Hotkey::CloseDisplay::operator()(Display* display) const {
    XCloseDisplay(display);
}

X11Hotkey::X11Hotkey(const char* displayName) : display_(XOpenDisplay(displayName)) {
    if (!display_)
        return;
    // A held key then repeats as presses alone, without a release between them, so a
    // press while the key is down is a repeat and not a second press.
    XkbSetDetectableAutoRepeat(display_.get(), True, nullptr);
    numLockMask_ = XkbKeysymToModifiers(display_.get(), XK_Num_Lock);
    if (numLockMask_ == 0)
        numLockMask_ = Mod2Mask;
}

X11Hotkey::~X11Hotkey() {
    release();
}

HotkeyResult X11Hotkey::grab(std::string_view name, std::function<void()> onPress) {
    release();
    if (!display_)
        return HotkeyResult::NoDisplay;
    const std::optional<HotkeyKey> key = parseHotkey(name);
    if (!key)
        return HotkeyResult::UnknownKey;
    Display* display = display_.get();
    // A key the keyboard's layout lacks has no keycode and cannot be pressed.
    const KeyCode keycode = XKeysymToKeycode(display, key->keysym);
    if (keycode == 0)
        return HotkeyResult::UnknownKey;

    // Another client's grab of the same key makes the server refuse ours (BadAccess);
    // the refusal arrives asynchronously, so wait for the server's answers to them all.
    bool refused = false;
    {
        const XErrorsCaught refusals(display, [&refused](int request) {
            if (request != X_GrabKey)
                return false;
            refused = true;
            return true;
        });
        const Window root = DefaultRootWindow(display);
        for (unsigned int modifiers : grabVariants(key->modifiers, numLockMask_))
            XGrabKey(display, keycode, modifiers, root, False, GrabModeAsync, GrabModeAsync);
    }

    keycode_ = keycode;
    modifiers_ = key->modifiers;
    if (refused) {
        // Some variants may have been granted: give them back too.
        release();
        return HotkeyResult::Taken;
    }
    onPress_ = std::move(onPress);
    held_ = false;
    if (!notifier_) {
        notifier_ =
            std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { deliverEvents(); });
    }
    // XSync may have read events into Xlib's queue already, where the notifier, which
    // watches the socket, would not see them.
    if (XEventsQueued(display, QueuedAlready) > 0)
        QMetaObject::invokeMethod(
            notifier_.get(), [this] { deliverEvents(); }, Qt::QueuedConnection);
    return HotkeyResult::Grabbed;
}

void X11Hotkey::release() {
    if (keycode_ == 0)
        return;
    Display* display = display_.get();
    for (unsigned int modifiers : grabVariants(modifiers_, numLockMask_))
        XUngrabKey(display, keycode_, modifiers, DefaultRootWindow(display));
    XSync(display, False);
    keycode_ = 0;
    onPress_ = nullptr;
}

void X11Hotkey::deliverEvents() {
    Display* display = display_.get();
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        const bool keyEvent = event.type == KeyPress || event.type == KeyRelease;
        if (!keyEvent || keycode_ == 0 || event.xkey.keycode != keycode_)
            continue;
        // Only the press must come with the hotkey's modifiers: they may be let go first.
        if (event.type == KeyRelease) {
            held_ = false;
        } else if (!held_ && hotkeyStateMatches(event.xkey.state, modifiers_, numLockMask_)) {
            held_ = true;
            // The callback may grab another key or release this one.
            const std::function<void()> onPress = onPress_;
            onPress();
        }
    }
}
