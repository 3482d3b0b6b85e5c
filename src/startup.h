#pragma once

#include "command_line.h"

// Start-up: the globals, the clean-up routine, the embedded skin engine, every
// subsystem's handlers, then the main window (whose created handler does the rest).
// `line` is the parsed command line (its songs are read through CommandLineArgs()).
void startProgram(const CommandLine& line = {});
// startProgram, then the event loop. Returns the exit code.
int runProgram(const CommandLine& line);
