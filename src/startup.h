#pragma once

// Start-up: the globals, the clean-up routine, the embedded skin engine, every
// subsystem's handlers, the main window; then the event loop. Returns the exit code.
int runProgram();
