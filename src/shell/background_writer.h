#pragma once
// Makes and writes a file on a worker thread, so that a long playlist or a slow disk
// never holds up the interface. Writes happen in the order handed over; of several that
// wait, only the newest is written (it holds everything the older ones held). Each
// finished write is reported on the user-interface thread.

#include "text/text.h"

#include <condition_variable>
#include <functional>
#include <memory>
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

    // Hands over what makes the file's new content and returns at once. `content` runs
    // on the worker thread and is destroyed there (also when a newer write replaces it
    // before it ran), so what it holds is freed off the interface thread too.
    void write(const Text& path, std::function<Bytes()> content);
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
    std::function<Bytes()> content_;
    std::vector<std::function<Bytes()>> replaced_; // never run, destroyed by the worker
    std::vector<int> results_;                     // finished, not reported yet
    // Expires with the writer: a report posted to the interface thread finds it gone.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::thread worker_;
};
