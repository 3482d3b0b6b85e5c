#include "lyrics/timeline.h"

#include <atomic>

namespace {

std::shared_ptr<const LyricTimeline> emptyTimeline() {
    static const auto empty = std::make_shared<const LyricTimeline>();
    return empty;
}

std::atomic<std::shared_ptr<const LyricTimeline>>& slot() {
    static std::atomic<std::shared_ptr<const LyricTimeline>> current{emptyTimeline()};
    return current;
}

} // namespace

std::shared_ptr<const LyricTimeline> lyricTimeline() {
    return slot().load();
}

void publishLyricTimeline(LyricTimeline timeline) {
    slot().store(std::make_shared<const LyricTimeline>(std::move(timeline)));
}

void clearLyricTimeline() {
    slot().store(emptyTimeline());
}
