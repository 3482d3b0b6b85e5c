#pragma once
// The windows' own events: each is raised by (window, event) and runs the handler bound
// to it on the user-interface thread; an event without a handler does nothing. The
// controls' handlers are connected to the controls' signals by the owner that builds
// them.

#include "text/text.h"

#include <functional>

enum class FormId { Main, Lyrics, LyricSettings };

enum class Event {
    Created,         // once, after its controls exist
    PositionChanged, // the window moved
    FilesDropped,    // files dropped on the main window; text = the dropped paths
};

struct EventArgs {
    Text text;
};

using Handler = std::function<void(const EventArgs&)>;

// One handler per window and event; an empty handler unbinds.
void bindEvent(FormId form, Event event, Handler handler);
void raiseEvent(FormId form, Event event, const EventArgs& args = {});
