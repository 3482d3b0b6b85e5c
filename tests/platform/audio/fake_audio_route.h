#pragma once
// A voice route without a sound server, for tests of the code that drives the route: the
// test decides whether a server answers and when it goes away or comes back, and reads
// what the route was asked to do. It keeps the real route's contract: an unavailable
// route refuses with its reason, the speakers switch is remembered while the route is
// down, a lost server takes the route down and a returning one builds the wished route
// again before the watcher hears of it.

#include "platform/audio/audio_route.h"

namespace audio {

class FakeAudioRoute final : public AudioRoute {
  public:
    // `server` None makes an unavailable route.
    explicit FakeAudioRoute(Server server = Server::PipeWire) : server_(server) {}

    Server server() const override { return server_; }
    std::string unavailableReason() const override {
        return server_ == Server::None ? kNoServerText : "";
    }

    bool create(bool alsoToSpeakers) override {
        speakers = alsoToSpeakers;
        ++creates;
        if (server_ == Server::None)
            return fail(unavailableReason());
        if (refuse)
            return fail(refusal);
        wanted_ = true;
        active_ = serverUp_;
        return active_ || fail(kServerAwayText);
    }
    bool setAlsoToSpeakers(bool on) override {
        speakers = on;
        return true;
    }
    bool setLevels(const Levels& set) override {
        levels = set;
        return true;
    }
    bool mixesOwnMicrophone() const override { return server_ == Server::PipeWire; }
    void remove() override {
        wanted_ = false;
        active_ = false;
        ++removes;
    }
    bool active() const override { return active_; }
    std::string playbackDevice() const override {
        switch (server_) {
        case Server::PipeWire:
            return "pipewire/tovrik_music";
        case Server::PulseAudio:
            return "pulse/tovrik_music";
        case Server::None:
            break;
        }
        return {};
    }
    std::string lastError() const override { return lastError_; }
    void setServerWatcher(std::function<void(ServerChange)> watcher) override {
        watcher_ = std::move(watcher);
    }

    // The server goes away (false) or comes back (true); the watcher is told at once.
    void setServerUp(bool up) {
        serverUp_ = up;
        active_ = up && wanted_;
        if (watcher_)
            watcher_(up ? ServerChange::Restored : ServerChange::Lost);
    }

    bool refuse = false;                // the server refuses to build the route
    std::string refusal = kRefusedText; // and says this
    bool speakers = true;
    Levels levels;
    int creates = 0;
    int removes = 0;

  private:
    bool fail(std::string why) {
        lastError_ = std::move(why);
        return false;
    }

    Server server_;
    bool serverUp_ = true;
    bool wanted_ = false;
    bool active_ = false;
    std::string lastError_;
    std::function<void(ServerChange)> watcher_;
};

} // namespace audio
