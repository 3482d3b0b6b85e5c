#include "lyrics/timeline.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace lyrics {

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

Slot published;

void replace(std::shared_ptr<const LyricTimeline> timeline) {
    std::unique_lock lock(published.mutex);
    published.current.swap(timeline);
    lock.unlock();
    // The old timeline, if this was its last reference, is freed outside the lock.
}

} // namespace

namespace {

// The word times of entry `k`, or none; with how long the entry has been sung at
// `position` (compared in 64 bits: a position far from the entry's time must not wrap)
// and the first word that starts after that.
struct SungWords {
    const WordTimes* words = nullptr;
    long long sungFor = 0;
    decltype(std::declval<const WordTimes&>().begin()) next;
};

SungWords sungWords(const LyricTimeline& timeline, int k, int position) {
    if (k < 1 || k > timeline.words.count() || timeline.words[k].empty())
        return {};
    const WordTimes& words = timeline.words[k];
    const long long sungFor = static_cast<long long>(position) - timeline.times[k];
    const auto next =
        std::upper_bound(words.begin(), words.end(), sungFor,
                         [](long long t, const WordTime& word) { return t < word.offset; });
    return {&words, sungFor, next};
}

} // namespace

std::optional<KaraokeProgress> karaokeProgress(const LyricTimeline& timeline, int k, int position) {
    const SungWords sung = sungWords(timeline, k, position);
    if (!sung.words)
        return std::nullopt;
    if (sung.next == sung.words->begin())
        return KaraokeProgress{};
    const WordTime& word = *(sung.next - 1);
    if (sung.next == sung.words->end())
        return KaraokeProgress{word.byte, static_cast<int>(timeline.lines[k].size()), 1.0};
    const double fraction =
        static_cast<double>(sung.sungFor - word.offset) / (sung.next->offset - word.offset);
    return KaraokeProgress{word.byte, sung.next->byte, std::clamp(fraction, 0.0, 1.0)};
}

std::optional<NextWord> nextKaraokeWord(const LyricTimeline& timeline, int k, int position) {
    const SungWords sung = sungWords(timeline, k, position);
    if (!sung.words || sung.next == sung.words->end())
        return std::nullopt;
    const int sungWordMs =
        sung.next == sung.words->begin() ? 0 : sung.next->offset - (sung.next - 1)->offset;
    return NextWord{static_cast<int>(sung.next->offset - sung.sungFor), sungWordMs};
}

std::shared_ptr<const LyricTimeline> lyricTimeline() {
    std::lock_guard lock(published.mutex);
    return published.current;
}

void publishLyricTimeline(LyricTimeline timeline) {
    replace(std::make_shared<const LyricTimeline>(std::move(timeline)));
}

void clearLyricTimeline() {
    replace(emptyTimeline());
}

} // namespace lyrics
