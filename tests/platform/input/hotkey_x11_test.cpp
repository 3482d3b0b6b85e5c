// The X11 hotkey against a real X server: a key sent by another client while a window
// of a third client has the focus reaches the grab, whichever locks are on; a key
// another client holds is reported taken; keys not grabbed go on to the focused window.

#include "platform/input/x11_hotkey.h"
#include "platform/input/x11_input.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

// Xlib's macros clash with Qt's and GoogleTest's names: after them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>

namespace {

constexpr int kF7 = 0x76, kF8 = 0x77, kF9 = 0x78, kF10 = 0x79;
constexpr int kShift = 0x10, kControl = 0x11, kCapsLock = 0x14, kNumLock = 0x90;

class X11HotkeyTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(display_ && sender.connected());
        // A window of a client of its own takes the input focus, as the game's would.
        Display* display = display_.get();
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.event_mask = KeyPressMask | StructureNotifyMask;
        focused_ = XCreateWindow(display, DefaultRootWindow(display), 400, 300, 50, 50, 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWEventMask, &attributes);
        XMapRaised(display, focused_);
        XEvent event;
        do
            XWindowEvent(display, focused_, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        XSetInputFocus(display, focused_, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
    void TearDown() override {
        hotkey.release();
        // The other tests on this display type with both locks off.
        if (lockedModifiers() & LockMask)
            tap(kCapsLock);
        if (lockedModifiers() & Mod2Mask)
            tap(kNumLock);
        XDestroyWindow(display_.get(), focused_);
        XSync(display_.get(), False);
    }

    void tap(int virtualKey) {
        sender.key(virtualKey, true);
        sender.key(virtualKey, false);
    }
    void tapWith(int modifierKey, int virtualKey) {
        sender.key(modifierKey, true);
        tap(virtualKey);
        sender.key(modifierKey, false);
    }

    // The callback of the grabs under test.
    std::function<void()> countPress() {
        return [this] {
            ++presses;
            onInterfaceThread = onInterfaceThread &&
                                QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
    bool pressesReach(int count) {
        return QTest::qWaitFor([&] { return presses >= count; }, 10000);
    }

    // The locked modifiers of the keyboard (CapsLock = LockMask, NumLock = Mod2Mask).
    unsigned int lockedModifiers() {
        XkbStateRec state{};
        XkbGetState(display_.get(), XkbUseCoreKbd, &state);
        return state.locked_mods;
    }

    // Whether a press of `keysym` reaches the focused window within ten seconds; presses
    // of other keys (locks, modifiers) on the way are passed over.
    bool focusedWindowReceives(KeySym keysym) {
        Display* display = display_.get();
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
            XEvent event;
            while (XCheckWindowEvent(display, focused_, KeyPressMask, &event))
                if (XLookupKeysym(&event.xkey, 0) == keysym)
                    return true;
            poll(&connection, 1, 100);
        }
        return false;
    }

    std::unique_ptr<Display, int (*)(Display*)> display_{XOpenDisplay(nullptr), XCloseDisplay};
    Window focused_ = 0;
    // Another client of the same server, as the keyboard of the desktop is.
    X11Input sender;
    X11Hotkey hotkey;
    int presses = 0;
    bool onInterfaceThread = true;
};

TEST_F(X11HotkeyTest, APressReachesTheGrabWhileAnotherWindowHasTheFocusWhateverTheLocks) {
    ASSERT_EQ(lockedModifiers() & (LockMask | Mod2Mask), 0u);
    ASSERT_EQ(hotkey.grab("F8", countPress()), HotkeyResult::Grabbed);
    struct Case {
        const char* locks;
        std::vector<int> lockKeys;
        unsigned int locked;
    };
    const Case cases[] = {{"no lock", {}, 0},
                          {"CapsLock", {kCapsLock}, LockMask},
                          {"NumLock", {kNumLock}, Mod2Mask},
                          {"CapsLock and NumLock", {kCapsLock, kNumLock}, LockMask | Mod2Mask}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locks);
        for (int key : c.lockKeys)
            tap(key);
        EXPECT_EQ(lockedModifiers() & (LockMask | Mod2Mask), c.locked);
        const int before = presses;
        tap(kF8);
        EXPECT_TRUE(pressesReach(before + 1));
        for (int key : c.lockKeys)
            tap(key);
    }
    EXPECT_TRUE(onInterfaceThread);
    // With another modifier held it is another key: it goes on to the focused window.
    tapWith(kShift, kF8);
    EXPECT_TRUE(focusedWindowReceives(XK_F8));
}

TEST_F(X11HotkeyTest, AKeyHeldDownIsOnePress) {
    ASSERT_EQ(hotkey.grab("F8", countPress()), HotkeyResult::Grabbed);
    sender.key(kF8, true);
    sender.key(kF8, true); // as the keyboard repeats a held key
    sender.key(kF8, false);
    tap(kF8);
    ASSERT_TRUE(pressesReach(2));
    EXPECT_EQ(presses, 2);
}

TEST_F(X11HotkeyTest, APressArrivesWhileTheLastOneIsStillBeingHandled) {
    // The first press starts work that waits in event loops of its own inside the
    // callback, as the unattended script does; the next press must reach it there.
    bool secondArrivedInside = false;
    ASSERT_EQ(hotkey.grab("F8",
                          [&] {
                              if (++presses > 1)
                                  return;
                              tap(kF8);
                              secondArrivedInside = pressesReach(2);
                          }),
              HotkeyResult::Grabbed);
    tap(kF8);
    ASSERT_TRUE(pressesReach(2));
    EXPECT_TRUE(secondArrivedInside);
}

TEST_F(X11HotkeyTest, AKeyAnotherClientHoldsIsReportedTakenAndNothingStaysGrabbed) {
    X11Hotkey other;
    int otherPresses = 0;
    ASSERT_EQ(other.grab("F9", [&] { ++otherPresses; }), HotkeyResult::Grabbed);
    ASSERT_EQ(hotkey.grab("F8", countPress()), HotkeyResult::Grabbed);

    EXPECT_EQ(hotkey.grab("F9", countPress()), HotkeyResult::Taken);
    tap(kF9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return otherPresses == 1; }, 10000));
    // The failed grab gave up the key held before it as well.
    tap(kF8);
    EXPECT_TRUE(focusedWindowReceives(XK_F8));

    other.release();
    EXPECT_EQ(hotkey.grab("F9", countPress()), HotkeyResult::Grabbed);
    tap(kF9);
    EXPECT_TRUE(pressesReach(1));
}

TEST_F(X11HotkeyTest, OneLockVariantTakenIsTakenAndTheOtherVariantsAreGivenBack) {
    Display* display = display_.get();
    const KeyCode f10 = XKeysymToKeycode(display, XK_F10);
    // Another client holds F10 only while CapsLock is on.
    XGrabKey(display, f10, LockMask, DefaultRootWindow(display), False, GrabModeAsync,
             GrabModeAsync);
    XSync(display, False);
    EXPECT_EQ(hotkey.grab("F10", countPress()), HotkeyResult::Taken);

    XUngrabKey(display, f10, LockMask, DefaultRootWindow(display));
    XSync(display, False);
    // Had the refused grab kept its other variants, this one would be refused.
    X11Hotkey third;
    EXPECT_EQ(third.grab("F10", [] {}), HotkeyResult::Grabbed);
}

TEST_F(X11HotkeyTest, AGrabReplacesTheKeyBeforeAndAReleaseGivesItBack) {
    ASSERT_EQ(hotkey.grab("F8", countPress()), HotkeyResult::Grabbed);
    ASSERT_EQ(hotkey.grab("ctrl+F7", countPress()), HotkeyResult::Grabbed);
    tap(kF8);
    EXPECT_TRUE(focusedWindowReceives(XK_F8));
    tapWith(kControl, kF7);
    EXPECT_TRUE(pressesReach(1));

    hotkey.release();
    tapWith(kControl, kF7);
    EXPECT_TRUE(focusedWindowReceives(XK_F7));
}

TEST_F(X11HotkeyTest, NamesWithoutAKeyAndAMissingDisplayAreReported) {
    EXPECT_EQ(hotkey.grab("NoSuchKey", countPress()), HotkeyResult::UnknownKey);
    EXPECT_EQ(hotkey.grab("", countPress()), HotkeyResult::UnknownKey);
    X11Hotkey nowhere(":65535");
    EXPECT_EQ(nowhere.grab("F8", countPress()), HotkeyResult::NoDisplay);
}

} // namespace
