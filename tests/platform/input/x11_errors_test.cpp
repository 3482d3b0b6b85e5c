// Xlib's errors against a real X server: each goes to the catcher of its connection, or
// on to the handler installed before when no catcher takes it, nested catchers included.

#include "platform/input/x11_errors.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using Connection = std::unique_ptr<Display, CloseDisplay>;

// Who received an error: a catcher's name, or "before" for the handler installed before.
struct Received {
    std::string by;
    Display* display;
    int request;
    bool operator==(const Received&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Received& r) {
    return out << r.by << " (connection " << r.display << ", request " << r.request << ")";
}
std::vector<Received> received;

int handlerBefore(Display* display, XErrorEvent* error) {
    received.push_back({"before", display, error->request_code});
    return 0;
}

// A window id that no longer names a window: the server refuses every request on it.
Window goneWindow(Display* display) {
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, window);
    XSync(display, False);
    return window;
}

TEST(X11Errors, EachErrorReachesTheCatcherOfItsConnectionOrTheHandlerBefore) {
    const Connection first(XOpenDisplay(nullptr)), second(XOpenDisplay(nullptr));
    ASSERT_TRUE(first && second);
    const Window goneOnFirst = goneWindow(first.get()), goneOnSecond = goneWindow(second.get());
    const XErrorHandler original = XSetErrorHandler(handlerBefore);
    received.clear();
    // Takes the errors of `request` (0: every request) and records them as `name`'s.
    const auto catcher = [](const char* name, Display* display, int request) {
        return [=](int refused) {
            if (request != 0 && refused != request)
                return false;
            received.push_back({name, display, refused});
            return true;
        };
    };
    {
        const XErrorsCaught outer(first.get(), catcher("outer", first.get(), 0));
        {
            const XErrorsCaught inner(second.get(), catcher("inner", second.get(), X_MapWindow));
            XMapWindow(second.get(), goneOnSecond);   // the inner catcher's
            XUnmapWindow(second.get(), goneOnSecond); // the inner one declines: no outer
                                                      // catcher for that connection
            XUnmapWindow(first.get(), goneOnFirst);   // past the inner one to the outer
            XSync(first.get(), False);
        } // the inner one's errors have all come in before it ends
        XMapWindow(second.get(), goneOnSecond); // no catcher for it any more
        XSync(second.get(), False);
    }
    XMapWindow(first.get(), goneOnFirst); // after the last catcher
    XSync(first.get(), False);
    EXPECT_EQ(XSetErrorHandler(original), &handlerBefore);
    const std::vector<Received> expected = {{"outer", first.get(), X_UnmapWindow},
                                            {"inner", second.get(), X_MapWindow},
                                            {"before", second.get(), X_UnmapWindow},
                                            {"before", second.get(), X_MapWindow},
                                            {"before", first.get(), X_MapWindow}};
    EXPECT_EQ(received, expected);
}

} // namespace
