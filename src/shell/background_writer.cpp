#include "shell/background_writer.h"

#include "shell/runtime.h"
#include "text/files.h"

BackgroundWriter::BackgroundWriter(std::function<void(int)> finished)
    : finished_(std::move(finished)) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void BackgroundWriter::write(const Text& path, std::function<Bytes()> content) {
    {
        std::lock_guard lock(mutex_);
        if (pending_)
            replaced_.push_back(std::move(content_));
        path_ = path;
        content_ = std::move(content);
        pending_ = true;
        if (!worker_.joinable())
            worker_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void BackgroundWriter::wait() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !pending_ && !busy_; });
    }
    report();
}

void BackgroundWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_)
            return;
        const Text path = std::move(path_);
        std::function<Bytes()> content = std::move(content_);
        std::vector<std::function<Bytes()>> replaced = std::move(replaced_);
        replaced_.clear();
        pending_ = false;
        busy_ = true;
        lock.unlock();
        replaced.clear();
        const int error = ReplaceFile(path, {content()});
        content = nullptr;
        lock.lock();
        busy_ = false;
        results_.push_back(error);
        changed_.notify_all();
        postToUi([this, alive = std::weak_ptr(alive_)] {
            if (alive.lock())
                report();
        });
    }
}

void BackgroundWriter::report() {
    std::vector<int> results;
    {
        std::lock_guard lock(mutex_);
        results.swap(results_);
    }
    for (int error : results)
        finished_(error);
}
