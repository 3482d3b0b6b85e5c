// The route as callers see it: one backend for the server that answered, the wish of the
// caller (on or off, with or without the speakers) kept across server restarts, and a
// lock that keeps a second running copy of the program off the route.

#include "platform/audio/audio_route.h"

#include "platform/audio/route_backend.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace audio {
namespace {

// How often a lost server is asked again.
constexpr auto kRetryInterval = std::chrono::milliseconds(500);

// A lock file in the user's runtime folder (where the sound servers keep their sockets),
// held while the route is up. The kernel releases it when the process ends, also after a
// kill, so the next run knows that what it finds of a route is a leftover.
class InstanceLock {
  public:
    ~InstanceLock() { release(); }

    bool acquire() {
        if (fd_ >= 0)
            return true;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string path =
            runtime != nullptr && *runtime != '\0'
                ? std::string(runtime) + "/tovrik-voice-route.lock"
                : "/tmp/tovrik-voice-route-" + std::to_string(getuid()) + ".lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0)
            release();
        return fd_ >= 0;
    }

    void release() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

class SystemAudioRoute final : public AudioRoute {
  public:
    // Keeps the first of `candidates` (nullptr where a library is missing) whose server
    // answers; none when no server does.
    explicit SystemAudioRoute(std::vector<std::unique_ptr<RouteBackend>> candidates) {
        for (auto& candidate : candidates) {
            if (candidate != nullptr && candidate->connect([this] { serverLost(); })) {
                backend_ = std::move(candidate);
                watch_ = std::thread([this] { watch(); });
                return;
            }
        }
    }

    ~SystemAudioRoute() override {
        {
            std::lock_guard<std::mutex> lock(signalMutex_);
            stopping_ = true;
        }
        signal_.notify_all();
        if (watch_.joinable())
            watch_.join();
        remove();
    }

    Server server() const override {
        return backend_ != nullptr ? backend_->server() : Server::None;
    }

    std::string unavailableReason() const override {
        return backend_ != nullptr ? std::string() : kNoServerText;
    }

    bool create(bool alsoToSpeakers) override {
        std::lock_guard<std::mutex> lock(mutex_);
        speakers_ = alsoToSpeakers;
        if (backend_ == nullptr)
            return fail(kNoServerText);
        if (built_)
            return backend_->setLoopback(speakers_) || fail(kRefusedText);
        if (!instance_.acquire())
            return fail(kOtherInstanceText);
        wanted_ = true;
        if (!connected_)
            return fail(kServerAwayText);
        if (!buildLocked()) {
            wanted_ = false;
            instance_.release();
            return fail(kRefusedText);
        }
        return true;
    }

    bool setAlsoToSpeakers(bool on) override {
        std::lock_guard<std::mutex> lock(mutex_);
        speakers_ = on;
        return !built_ || backend_->setLoopback(on) || fail(kRefusedText);
    }

    bool setLevels(const Levels& levels) override {
        std::lock_guard<std::mutex> lock(mutex_);
        levels_ = levels;
        return !built_ || backend_->setLevels(levels) || fail(kRefusedText);
    }

    bool mixesOwnMicrophone() const override {
        return backend_ != nullptr && backend_->mixesOwnMicrophone();
    }

    void remove() override {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted_ = false;
        if (built_ && connected_)
            backend_->tearDown();
        built_ = false;
        instance_.release();
    }

    bool active() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return built_;
    }

    std::string playbackDevice() const override {
        if (backend_ == nullptr)
            return {};
        return std::string(backend_->outputName()) + "/" + kSinkName;
    }

    std::string lastError() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastError_;
    }

    void setServerWatcher(std::function<void(ServerChange)> watcher) override {
        std::lock_guard<std::mutex> lock(signalMutex_);
        watcher_ = std::move(watcher);
    }

  private:
    bool fail(const char* why) {
        lastError_ = why;
        return false;
    }

    // Under mutex_: the levels, then sink and source with them, then the loopback if
    // wished; all or nothing.
    bool buildLocked() {
        if (!backend_->setLevels(levels_) || !backend_->build())
            return false;
        if (speakers_ && !backend_->setLoopback(true)) {
            backend_->tearDown();
            return false;
        }
        built_ = true;
        return true;
    }

    // Called on the library's thread, which may be waited for under mutex_: only flag.
    void serverLost() {
        {
            std::lock_guard<std::mutex> lock(signalMutex_);
            lost_ = true;
        }
        signal_.notify_all();
    }

    void tell(ServerChange change) {
        std::function<void(ServerChange)> watcher;
        {
            std::lock_guard<std::mutex> lock(signalMutex_);
            watcher = watcher_;
        }
        if (watcher)
            watcher(change);
    }

    // The route's own thread: waits for a lost server, then asks again until it answers
    // and rebuilds the route the caller wanted.
    void watch() {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(signalMutex_);
                signal_.wait(lock, [this] { return stopping_ || lost_; });
                if (stopping_)
                    return;
                lost_ = false;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                backend_->disconnect();
                connected_ = false;
                built_ = false;
            }
            tell(ServerChange::Lost);
            if (!reconnect())
                return;
            tell(ServerChange::Restored);
        }
    }

    // False when the route is closing.
    bool reconnect() {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(signalMutex_);
                if (signal_.wait_for(lock, kRetryInterval, [this] { return stopping_; }))
                    return false;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (backend_->connect([this] { serverLost(); })) {
                connected_ = true;
                if (wanted_ && !buildLocked())
                    lastError_ = kRefusedText;
                return true;
            }
        }
    }

    std::unique_ptr<RouteBackend> backend_;

    mutable std::mutex mutex_; // the backend and the state below
    InstanceLock instance_;
    bool connected_ = true;
    bool wanted_ = false;
    bool built_ = false;
    bool speakers_ = true;
    Levels levels_;
    std::string lastError_;

    std::mutex signalMutex_; // the watch thread's wake-ups and the watcher
    std::condition_variable signal_;
    bool lost_ = false;
    bool stopping_ = false;
    std::function<void(ServerChange)> watcher_;
    std::thread watch_;
};

} // namespace

std::unique_ptr<AudioRoute> openAudioRoute() {
    std::vector<std::unique_ptr<RouteBackend>> candidates;
    candidates.push_back(makePipeWireBackend());
    candidates.push_back(makePulseBackend());
    return std::make_unique<SystemAudioRoute>(std::move(candidates));
}

std::unique_ptr<AudioRoute> openAudioRoute(Server protocol) {
    std::vector<std::unique_ptr<RouteBackend>> candidates;
    if (protocol == Server::PipeWire)
        candidates.push_back(makePipeWireBackend());
    if (protocol == Server::PulseAudio)
        candidates.push_back(makePulseBackend());
    return std::make_unique<SystemAudioRoute>(std::move(candidates));
}

} // namespace audio
