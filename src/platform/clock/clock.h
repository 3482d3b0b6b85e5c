#pragma once
// The tick count behind every wait. Delay asks the clock for the time and lets it wait
// for events; the real clock blocks on the event queue, a test's manual clock moves
// simulated time on instead, so hours of waiting run in a moment.

#include <cstdint>
#include <functional>

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes backwards.
    virtual std::int64_t nowMs() = 0;
    // Waits until events are pending or `maxMs` has passed, whichever is first, then
    // runs `processEvents` once. `maxMs` is at least 1.
    virtual void waitForEvents(std::int64_t maxMs, const std::function<void()>& processEvents) = 0;
};
