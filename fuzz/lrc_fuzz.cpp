// libFuzzer target: untrusted GBK text through parseLrc. Besides the sanitizers'
// findings, a malformed timeline, or one reported as not found, is a fault.

#include "lyrics/lrc.h"
#include "timeline_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LyricTimeline timeline;
    bool found = parseLrc(Text(reinterpret_cast<const char*>(data), size), timeline);
    requireWellFormed(timeline);
    require(found || timeline.times.empty(), "no timeline without a tagged line");
    return 0;
}
