// The position estimate between libmpv's time-pos reports, driven through chosen
// timings: every moment is given to it, so each case runs the same way every time.

#include "platform/mci/position_estimate.h"

#include <gtest/gtest.h>

namespace {

using mci::PositionEstimate;
using std::chrono::milliseconds;
using TimePoint = PositionEstimate::Clock::time_point;

// A 1 s tone as libmpv plays an MP3 of it: the file's duration (1044 ms) holds the
// encoder's padding, time-pos ends where the audio ends (1000 ms).
constexpr long long kLength = 1044;
constexpr long long kAudioEnd = 1000;

// How one playing of the tone goes, in milliseconds after the start.
struct Playing {
    const char* name;
    long long reportLag; // a report is taken this long after time-pos stepped, and
                         // stamped with the moment it was taken
    long long outputLag; // time-pos trails the clock by this much
    long long decodedAt; // libmpv has decoded the last audio (time-pos jumps to its end)
    long long stoppedAt; // libmpv has paused itself at the end
};

// Asks the estimate every millisecond from the start until well after the end, as the
// device would: reports every 50 ms while decoding, the decoded end while the output
// still plays, the end once libmpv stopped. Checks on each answer that the position
// never runs backwards, never past the length, and never past the end of the audio
// except to stand at the length, where it stays.
void play(const Playing& run) {
    SCOPED_TRACE(run.name);
    const TimePoint start{};
    PositionEstimate estimate;
    estimate.restart(0, 0, start);
    long long last = 0;
    bool ended = false;
    for (long long t = 0; t <= run.stoppedAt + 500; ++t) {
        const TimePoint now = start + milliseconds(t);
        const long long step = (t - run.reportLag - run.outputLag) / 50 * 50;
        if (t < run.decodedAt && step > 0 && (t - run.reportLag - run.outputLag) % 50 == 0)
            estimate.observe(step / 1000.0, now);
        long long position = 0;
        if (t >= run.stoppedAt)
            position = estimate.end(kLength);
        else if (t >= run.decodedAt)
            position = estimate.at(now, kLength, kAudioEnd / 1000.0);
        else
            position = estimate.at(now, kLength);
        SCOPED_TRACE(testing::Message() << "at " << t << " ms");
        ASSERT_GE(position, last);
        ASSERT_TRUE(position <= kAudioEnd || position == kLength) << position;
        ASSERT_FALSE(ended && position != kLength) << position;
        ended = ended || position == kLength;
        last = position;
    }
    EXPECT_TRUE(ended);
}

TEST(PositionEstimateTest, RunsToTheEndOfTheAudioAndThenStandsAtTheLength) {
    const Playing runs[] = {
        {"as measured with the null output", 0, 0, 602, 1037},
        {"reports taken late", 30, 0, 602, 1037},
        {"libmpv slow to stop on a busy machine", 0, 0, 602, 1600},
        {"the output trailing the clock", 0, 80, 700, 1120},
        {"the last audio decoded late", 10, 0, 990, 1200},
    };
    for (const Playing& run : runs)
        play(run);
}

TEST(PositionEstimateTest, ThePositionOneMillisecondPastTheAudioIsTheEnd) {
    const TimePoint start{};
    PositionEstimate estimate;
    estimate.restart(0, 0, start);
    for (int step = 50; step <= 550; step += 50)
        estimate.observe(step / 1000.0, start + milliseconds(step));
    EXPECT_EQ(estimate.at(start + milliseconds(999), kLength, 1.0), 999);
    EXPECT_EQ(estimate.at(start + milliseconds(1001), kLength, 1.0), kLength);
    EXPECT_EQ(estimate.at(start + milliseconds(5000), kLength), kLength)
        << "the end stands, also once libmpv no longer says it decoded the end";
}

TEST(PositionEstimateTest, TheEndStandsUntilTheNextStartOrJump) {
    const TimePoint start{};
    PositionEstimate estimate;
    estimate.restart(0, 0, start);
    ASSERT_EQ(estimate.end(kLength), kLength);
    EXPECT_EQ(estimate.at(start + milliseconds(10), kLength), kLength);

    const TimePoint again = start + milliseconds(2000);
    estimate.restart(400, 1.0, again);
    EXPECT_EQ(estimate.at(again, kLength), 400) << "played from a position";
    EXPECT_EQ(estimate.holdWhileSeeking(1.0, again + milliseconds(5), kLength), 400);
    estimate.observe(0.45, again + milliseconds(60));
    const long long running = estimate.at(again + milliseconds(60), kLength);
    EXPECT_GE(running, 400);
    EXPECT_LT(running, kAudioEnd);
}

TEST(PositionEstimateTest, NeverPastTheLength) {
    struct Case {
        const char* name;
        long long fromMs;
        double reported; // a time-pos seen 10 ms after the start
        long long lengthMs;
        long long expected; // at 3 s after the start, without the decoded end
    };
    const Case cases[] = {
        {"a duration shorter than the audio", 0, 0.01, 5, 5},
        {"played from the length itself", kLength, kLength / 1000.0, kLength, kLength},
        {"a length libmpv never told bounds nothing", 0, 0.01, -1, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimePoint start{};
        PositionEstimate estimate;
        estimate.restart(c.fromMs, 0, start);
        estimate.observe(c.reported, start + milliseconds(10));
        EXPECT_EQ(estimate.at(start + milliseconds(3000), c.lengthMs), c.expected);
    }
}

} // namespace
