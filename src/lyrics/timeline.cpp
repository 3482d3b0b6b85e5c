#include "lyrics/timeline.h"

#include <algorithm>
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

std::optional<KaraokeProgress> karaokeProgress(const LyricTimeline& timeline, int k, int position) {
    if (k < 1 || k > timeline.words.count() || timeline.words[k].empty())
        return std::nullopt;
    const WordTimes& words = timeline.words[k];
    const int length = static_cast<int>(timeline.lines[k].size());
    // Compared in 64 bits: a position far from the entry's time must not wrap.
    const long long sungFor = static_cast<long long>(position) - timeline.times[k];
    const auto next =
        std::upper_bound(words.begin(), words.end(), sungFor,
                         [](long long t, const WordTime& word) { return t < word.offset; });
    if (next == words.begin())
        return KaraokeProgress{};
    const WordTime& word = *(next - 1);
    if (next == words.end())
        return KaraokeProgress{word.byte, length, 1.0};
    const double fraction =
        static_cast<double>(sungFor - word.offset) / (next->offset - word.offset);
    return KaraokeProgress{word.byte, next->byte, std::clamp(fraction, 0.0, 1.0)};
}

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
