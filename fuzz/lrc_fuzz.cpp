// libFuzzer target: untrusted GBK text through parseLrc. Besides the sanitizers'
// findings, a malformed timeline, or one reported wrongly as found or not, is a fault.

#include "lyrics/lrc.h"
#include "timeline_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lyrics::LyricTimeline timeline;
    bool found = lyrics::parseLrc(Text(reinterpret_cast<const char*>(data), size), timeline);
    requireWellFormed(timeline);
    require(found == !timeline.empty(), "found exactly when there is something to show");
    return 0;
}
