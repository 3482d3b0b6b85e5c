#include "platform/mci/position_estimate.h"

#include <algorithm>
#include <cmath>

namespace mci {
namespace {

// Between two steps of time-pos the position runs on with the clock, but never further
// than this past the last step, so that a stalled decoder shows as a standing position
// instead of a made-up one.
constexpr long long kMaxExtrapolationMs = 250;
// The origin may move later by this share of the time passed, so that an audio clock a
// little slower than ours (sound cards differ by well under 0.1 %) is followed instead
// of outrun.
constexpr int kOriginCreepDivisor = 1000;

using std::chrono::milliseconds;

long long toMs(double seconds) {
    return std::llround(seconds * 1000.0);
}

} // namespace

void PositionEstimate::restart(long long fromMs, double timePos, Clock::time_point now) {
    lastTimePos_ = timePos;
    startTime_ = now;
    lastReport_ = now;
    startMs_ = fromMs;
    origin_.reset();
    floorMs_ = fromMs;
    ended_ = false;
}

long long PositionEstimate::holdWhileSeeking(double timePos, Clock::time_point now,
                                             long long lengthMs) {
    lastTimePos_ = timePos;
    startTime_ = now;
    return bounded(lengthMs);
}

void PositionEstimate::observe(double seconds, Clock::time_point when) {
    if (when < startTime_)
        return; // reported before the last start or jump
    lastTimePos_ = seconds;
    const auto origin = when - milliseconds(toMs(seconds));
    // The song cannot have run further than the clock since the start: such a report
    // still shows the spot before a jump back.
    const auto earliest = startTime_ - milliseconds(startMs_);
    if (origin < earliest - milliseconds(5))
        return;
    lastReport_ = when;
    const auto candidate = std::max(origin, earliest);
    origin_ = origin_ ? std::min(candidate, *origin_ + (when - originSeen_) / kOriginCreepDivisor)
                      : candidate;
    originSeen_ = when;
}

long long PositionEstimate::at(Clock::time_point now, long long lengthMs,
                               std::optional<double> decodedEnd) {
    if (ended_)
        return bounded(lengthMs);
    long long estimate =
        origin_ ? std::chrono::duration_cast<milliseconds>(now - *origin_).count()
                : startMs_ + std::chrono::duration_cast<milliseconds>(now - startTime_).count();
    if (decodedEnd) {
        // Past the last decoded audio nothing more is played: the song has run out,
        // also when libmpv takes a while to stop by itself.
        if (estimate >= toMs(*decodedEnd))
            return end(lengthMs);
    } else {
        estimate = std::min(estimate, toMs(lastTimePos_) + kMaxExtrapolationMs);
    }
    floorMs_ = std::max(floorMs_, estimate);
    return bounded(lengthMs);
}

long long PositionEstimate::end(long long lengthMs) {
    ended_ = true;
    return bounded(lengthMs);
}

long long PositionEstimate::bounded(long long lengthMs) const {
    if (lengthMs < 0)
        return std::max(floorMs_, 0LL); // a length libmpv never told bounds nothing
    return ended_ ? lengthMs : std::clamp(floorMs_, 0LL, lengthMs);
}

} // namespace mci
