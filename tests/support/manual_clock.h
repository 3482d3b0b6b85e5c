#pragma once
// A clock that tests move by hand: every wait processes pending events once and then
// moves simulated time on by the whole timeout, so Delay(109000) takes a moment.

#include "platform/clock/clock.h"

class ManualClock : public Clock {
  public:
    std::int64_t nowMs() override { return now_; }
    void waitForEvents(std::int64_t maxMs, const std::function<void()>& processEvents) override {
        processEvents();
        now_ += maxMs;
    }
    void advance(std::int64_t ms) { now_ += ms; }

  private:
    std::int64_t now_ = 1000;
};
