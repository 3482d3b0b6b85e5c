#pragma once

#include "command_line.h"

#include <optional>

// Start-up: the globals, the clean-up routine, the embedded skin engine, every
// subsystem's handlers, then the main window (whose created handler does the rest: the
// songs and options of `line`, the unattended script's start/stop key on `stopKey`, the
// desktop lyrics' show/hide key on `lyricsKey`).
class Hotkey;
// The main window's panels, each built by its owner (start-up, and tests of the whole
// window).
void registerMainWindowPanels();
void startProgram(Hotkey& stopKey, Hotkey& lyricsKey, const CommandLine& line = {});
// startProgram, then the event loop. Returns the exit code.
int runProgram(const CommandLine& line);
// One program per user: hands `line` to the program already running for this user (its
// songs added and played there, or its windows raised) and gives this start's exit
// status; nothing when this start is the program and goes on. Needs the application
// object; call it before anything else starts.
std::optional<int> handToRunningProgram(const CommandLine& line);
