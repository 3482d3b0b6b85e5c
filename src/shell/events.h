#pragma once
// The event contract: every control and window event is raised by name and runs the
// handler bound to it on the user-interface thread. Each subsystem binds its own
// handlers at start-up; an event without a handler does nothing. An owner that builds
// a window through its factory may connect the controls' own signals instead.

#include "text/text.h"

#include <functional>

enum class FormId { Main, Lyrics, LyricSettings };

enum class Event {
    Created,         // window, once, after its controls exist
    PositionChanged, // window moved (control ""), or slider bar position changed
    Click,           // button, picture button
    MousePressed,    // label, transparent label (left button)
    DoubleClick,     // list box row
    KeyTyped,        // list box; code = character code (13 for Enter)
    Tick,            // timer
    FilesDropped,    // drop target; text = the dropped paths
    Selected,        // menu item; control = the item's caption
};

struct EventArgs {
    int code = 0;
    Text text;
};

// EventArgs::code of a typed Enter.
inline constexpr int kEnterKey = 13;

using Handler = std::function<void(const EventArgs&)>;

// `control` is the control's name, "" for the window itself. An empty handler unbinds.
void bindEvent(FormId form, const Text& control, Event event, Handler handler);
void raiseEvent(FormId form, const Text& control, Event event, const EventArgs& args = {});
bool hasHandler(FormId form, const Text& control, Event event);
