#include "shell/events.h"

#include <map>
#include <tuple>

namespace {

using Key = std::tuple<FormId, Text, Event>;

std::map<Key, Handler>& handlers() {
    static std::map<Key, Handler> table;
    return table;
}

} // namespace

void bindEvent(FormId form, const Text& control, Event event, Handler handler) {
    if (handler)
        handlers()[Key{form, control, event}] = std::move(handler);
    else
        handlers().erase(Key{form, control, event});
}

void raiseEvent(FormId form, const Text& control, Event event, const EventArgs& args) {
    auto it = handlers().find(Key{form, control, event});
    if (it == handlers().end())
        return;
    // A copy: the handler may rebind events, or wait and let other events run inside it.
    Handler handler = it->second;
    handler(args);
}

bool hasHandler(FormId form, const Text& control, Event event) {
    return handlers().count(Key{form, control, event}) != 0;
}
