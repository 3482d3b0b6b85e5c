#pragma once
// Records the ends of songs a media layer tells, for the tests that play songs.

#include "platform/mci/mci.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// The ends a layer tells, in order, with the time each was told.
class EndLog {
  public:
    using Clock = std::chrono::steady_clock;

    mci::Mci::EndHandler handler() {
        return [this](const std::string& alias) {
            std::lock_guard lock(mutex_);
            ends_.push_back({alias, Clock::now()});
            told_.notify_all();
        };
    }
    // Waits until `count` ends were told in all; false after a generous bound.
    bool waitForEnds(std::size_t count) {
        std::unique_lock lock(mutex_);
        return told_.wait_for(lock, std::chrono::seconds(15),
                              [&] { return ends_.size() >= count; });
    }
    std::vector<std::string> aliases() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> aliases;
        for (const End& end : ends_)
            aliases.push_back(end.alias);
        return aliases;
    }
    // Milliseconds from `start` to the end told as number `index` (from 0).
    long long msTo(std::size_t index, Clock::time_point start) {
        std::lock_guard lock(mutex_);
        return std::chrono::duration_cast<std::chrono::milliseconds>(ends_.at(index).when - start)
            .count();
    }

  private:
    struct End {
        std::string alias;
        Clock::time_point when;
    };
    std::mutex mutex_;
    std::condition_variable told_;
    std::vector<End> ends_;
};
