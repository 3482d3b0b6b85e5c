#pragma once
// The position of a playing song between libmpv's time-pos reports. time-pos moves in
// steps of about 50 ms and is exact at each step, so each report gives a latest
// possible moment for the start of the song (when it was seen minus the position it
// showed); the earliest of them, the origin, makes the position run with the clock
// between steps. Before the first report after a start or jump the position runs on
// from that start. Pure: every time is given by the caller, so the estimate can be
// driven through any timing.

#include <chrono>
#include <optional>

namespace mci {

class PositionEstimate {
  public:
    using Clock = std::chrono::steady_clock;

    // A start or jump: the song runs from `fromMs` at `now`. `timePos` is what libmpv
    // shows at that moment (while seeking, still the spot before the jump).
    void restart(long long fromMs, double timePos, Clock::time_point now);
    // libmpv is still taking up a jump: the position stands at its target (the answer),
    // and the song runs on only from when the jump was taken up.
    long long holdWhileSeeking(double timePos, Clock::time_point now, long long lengthMs);
    // A time-pos of `seconds` that was current at `when`. Reports from before the last
    // start or jump, and those that still show the spot before a jump back, are left out.
    void observe(double seconds, Clock::time_point when);

    // Milliseconds at `now`; never backwards since the last start or jump, never past
    // `lengthMs` (when it is known, i.e. not negative). `decodedEnd` (seconds) is given
    // once libmpv has decoded the last audio and only the output still plays: time-pos
    // then shows where the audio ends, the song has run out when the clock reaches
    // that spot, and from then on the position stands at the length until the next
    // start or jump.
    long long at(Clock::time_point now, long long lengthMs,
                 std::optional<double> decodedEnd = std::nullopt);
    // libmpv has stopped at the end by itself: the position stands at the length.
    long long end(long long lengthMs);

    bool hasReport() const { return origin_.has_value(); }
    double lastTimePos() const { return lastTimePos_; }
    Clock::time_point lastReport() const { return lastReport_; }
    long long floorMs() const { return floorMs_; }

  private:
    long long bounded(long long lengthMs) const;

    Clock::time_point startTime_; // the last start or jump, to startMs_
    long long startMs_ = 0;
    std::optional<Clock::time_point> origin_;
    Clock::time_point originSeen_; // when origin_ was last checked against a report
    Clock::time_point lastReport_; // of the last report taken, or the last start
    double lastTimePos_ = 0;
    long long floorMs_ = 0; // the highest answer since the last jump: never backwards
    bool ended_ = false;
};

} // namespace mci
