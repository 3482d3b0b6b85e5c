#include "lyrics/timeline.h"

#include <mutex>

namespace {

std::shared_ptr<const LyricTimeline> emptyTimeline() {
    static const auto empty = std::make_shared<const LyricTimeline>();
    return empty;
}

// The lock guards only the pointer, never a parse: readers copy the pointer and draw
// from their own reference. (GCC 12's std::atomic<std::shared_ptr> releases its
// internal lock with relaxed order after a load, which races with the next store.)
struct Slot {
    std::mutex mutex;
    std::shared_ptr<const LyricTimeline> current = emptyTimeline();
};

Slot& slot() {
    static Slot s;
    return s;
}

void replace(std::shared_ptr<const LyricTimeline> timeline) {
    Slot& s = slot();
    std::unique_lock lock(s.mutex);
    s.current.swap(timeline);
    lock.unlock();
    // The old timeline, if this was its last reference, is freed outside the lock.
}

} // namespace

std::shared_ptr<const LyricTimeline> lyricTimeline() {
    Slot& s = slot();
    std::lock_guard lock(s.mutex);
    return s.current;
}

void publishLyricTimeline(LyricTimeline timeline) {
    replace(std::make_shared<const LyricTimeline>(std::move(timeline)));
}

void clearLyricTimeline() {
    replace(emptyTimeline());
}
