#pragma once

// Start-up: the globals, the clean-up routine, the embedded skin engine, every
// subsystem's handlers, then the main window (whose created handler does the rest,
// the unattended script's start/stop key on `stopKey` included).
class Hotkey;
void startProgram(Hotkey& stopKey);
// startProgram, then the event loop. Returns the exit code.
int runProgram();
