#include "platform/input/x11_errors.h"

#include <X11/Xlib.h>
#include <utility>
#include <vector>

namespace {

struct Catcher {
    Display* display;
    std::function<bool(int)> catcher;
    XErrorHandler previous; // the handler installed before this catcher
};

// The catchers in force, the one made last at the back.
std::vector<Catcher> catchers;

int handleError(Display* display, XErrorEvent* error) {
    for (auto it = catchers.rbegin(); it != catchers.rend(); ++it)
        if (it->display == display && it->catcher(error->request_code))
            return 0;
    const XErrorHandler before = catchers.empty() ? nullptr : catchers.front().previous;
    return before ? before(display, error) : 0;
}

} // namespace

XErrorsCaught::XErrorsCaught(Display* display, std::function<bool(int request)> catcher)
    : display_(display) {
    catchers.push_back({display, std::move(catcher), XSetErrorHandler(handleError)});
}

XErrorsCaught::~XErrorsCaught() {
    XSync(display_, False);
    XSetErrorHandler(catchers.back().previous);
    catchers.pop_back();
}
