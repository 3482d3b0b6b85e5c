#pragma once
// Notes: what the user should know but need not answer, shown where nobody has to click
// them away. A note stands in a line at the foot of the main window until the user
// clicks the line or the program ends, and goes to standard error too, where a terminal
// or a session log keeps it. Nothing is raised, activated or focused to show it, so a
// note never takes the keyboard from another program (the game while the unattended
// script plays it) and never waits for a click at a start nobody watches.

#include "text/text.h"

#include <vector>

// Shows `text` (GBK) as the newest note; the line keeps the last few.
void ShowNote(const Text& text);
// The notes the main window shows now, oldest first; empty once the user closed them.
std::vector<Text> notesShown();
