#include "shell/events.h"

#include <map>
#include <utility>

namespace {

using Key = std::pair<FormId, Event>;

std::map<Key, Handler> handlers;

} // namespace

void bindEvent(FormId form, Event event, Handler handler) {
    if (handler)
        handlers[Key{form, event}] = std::move(handler);
    else
        handlers.erase(Key{form, event});
}

void raiseEvent(FormId form, Event event, const EventArgs& args) {
    auto it = handlers.find(Key{form, event});
    if (it == handlers.end())
        return;
    // A copy: the handler may rebind events, or wait and let other events run inside it.
    Handler handler = it->second;
    handler(args);
}
