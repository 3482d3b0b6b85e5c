#pragma once
// Writes a file on a worker thread, so that a long playlist or a slow disk never holds
// up the interface. Writes happen in the order handed over; of several that wait, only
// the newest is written (it holds everything the older ones held). Each finished write
// is reported on the user-interface thread.

#include "text/text.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundWriter {
  public:
    // `finished(error)` runs on the user-interface thread after each write: 0, or the
    // system's error number (the old file is then untouched).
    explicit BackgroundWriter(std::function<void(int error)> finished);
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Hands the file's new content over and returns at once.
    void write(const Text& path, Bytes content);
    // Returns once every write handed over is done, and reports what is not reported
    // yet. For the end of the program, and for callers that read the file next.
    void wait();

  private:
    void run();
    void report();

    std::function<void(int)> finished_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool pending_ = false; // a write waits in path_/content_
    bool busy_ = false;    // the worker is writing
    bool stopping_ = false;
    Text path_;
    Bytes content_;
    std::vector<int> results_; // finished, not reported yet
    std::thread worker_;
};
