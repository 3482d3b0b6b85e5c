#pragma once
// Waiting, threads and the end of the program.

#include <functional>

class Clock;

// Waits `ms` milliseconds while processing window events, so timers tick and buttons
// work during the wait (their handlers run inside it). Blocks on the event queue with a
// timeout instead of spinning. 0 or a negative value returns at once. Returns early,
// without processing more, once the program is ending.
void Delay(int ms);
// The same, and also returns early, without processing more, once `leaveWhen` is true
// (checked after each batch of events, so a handler inside the wait can set it).
void Delay(int ms, const std::function<bool()>& leaveWhen);

// The clock Delay reads; nullptr restores the real one.
void setClock(Clock* clock);
Clock& tickClock();

// Starts `routine` on a new detached thread; false if the thread could not be started.
[[nodiscard]] bool StartThread(std::function<void()> routine);

// Runs `fn` on the user-interface thread, after every call posted before it.
void postToUi(std::function<void()> fn);

// Ends the program at once, from any nesting of waits: runs the clean-up routine once,
// then ends the process with exit code 0.
void endProgram();
bool programEnding();
// From now on SIGTERM (the desktop's log-out, a service manager), SIGHUP (the terminal
// closed) and SIGINT (Ctrl+C) end the program through endProgram on the interface
// thread, so its clean-up runs as when the main window closes. Needs the application
// object; a second call changes nothing.
void endProgramOnTerminationSignals();
// The clean-up routine, registered by start-up; run once by endProgram.
void setCleanup(std::function<void()> cleanup);
// How the process finally ends; tests replace it to observe the end, and
// resetProgramEnd() lets the next test run as if the program had not ended.
void setTerminator(std::function<void()> terminate);
void resetProgramEnd();
