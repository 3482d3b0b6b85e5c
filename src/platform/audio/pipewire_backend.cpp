// The route through PipeWire's own library: the filter-chain module, loaded into a
// context of this process, makes a sink side (`tovrik_music`, Audio/Sink) and a source side
// (`tovrik_mic`, Audio/Source: a recorder gets no audio from an Audio/Source/Virtual one),
// with a mixer in between. The sink has two channels beside the music's, the voice
// channels, which only the user's own microphone is linked to; the mixer adds them to the
// music on their way to the microphone. One node thus carries both to the channel: two
// loopbacks chained through a second sink left a voice chat's microphone silent now and
// then. The nodes belong to our connection, so the server removes them when the process
// ends, however it ends. For the speakers, links go straight from the sink's monitor ports
// of the music's channels to the default output's input ports: the server mixes them into
// those ports itself, so no further node runs and nothing is resampled. The monitor carries
// the speakers' level (its own volumes) and the sink's channels the channel's and the own
// microphone's, so each has a level apart from the others. Those links and levels are kept
// in pipewire_route_links.cpp.

#include "platform/audio/pipewire_library.h"
#include "platform/audio/pipewire_route_links.h"
#include "platform/audio/route_backend.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <pipewire/core.h>
#include <pipewire/impl-module.h>
#include <pipewire/pipewire.h>
#include <pipewire/thread-loop.h>
#include <string>
#include <utility>

namespace audio {
namespace {

// Owners of the library's handles. Cores and modules are only released with the loop
// locked, as every caller of reset() here does.
struct ThreadLoopDestroy {
    void operator()(pw_thread_loop* l) const { PipeWireLibrary::get()->pw_thread_loop_destroy(l); }
};
struct ContextDestroy {
    void operator()(pw_context* c) const { PipeWireLibrary::get()->pw_context_destroy(c); }
};
struct CoreDisconnect {
    void operator()(pw_core* c) const { PipeWireLibrary::get()->pw_core_disconnect(c); }
};

// A module loaded into our context. The filter-chain module ends itself when its connection
// breaks (the server went away); its destroy event makes us forget it then, so that it is
// never destroyed twice.
class LoadedModule {
  public:
    LoadedModule(const PipeWireLibrary& pw, pw_impl_module* module) : pw_(pw), module_(module) {
        static const pw_impl_module_events events = [] {
            pw_impl_module_events e{};
            e.version = PW_VERSION_IMPL_MODULE_EVENTS;
            e.destroy = &LoadedModule::destroyed;
            return e;
        }();
        pw_.pw_impl_module_add_listener(module_, &listener_, &events, this);
    }
    ~LoadedModule() {
        if (module_ != nullptr) {
            spa_hook_remove(&listener_);
            pw_.pw_impl_module_destroy(module_);
        }
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

  private:
    static void destroyed(void* data) {
        auto* self = static_cast<LoadedModule*>(data);
        spa_hook_remove(&self->listener_);
        self->module_ = nullptr;
    }

    const PipeWireLibrary& pw_;
    pw_impl_module* module_;
    spa_hook listener_{};
};
using Module = std::unique_ptr<LoadedModule>;

// How long one answer of the server may take before the connection counts as broken.
constexpr int kAnswerSeconds = 5;

// A filter chain whose mixers add the voice channels to the music's: left and right each
// take their music channel and one voice channel, at full gain (the levels are set on the
// sink's channels).
std::string routeArguments() {
    const std::string rank = std::string(" priority.session=") + kSessionPriority;
    return std::string("{ node.description=\"") + utf8(kSinkDescription) +
           "\" filter.graph={ nodes=[ { type=builtin name=left label=mixer }"
           " { type=builtin name=right label=mixer } ]"
           " inputs=[ \"left:In 1\" \"right:In 1\" \"left:In 2\" \"right:In 2\" ]"
           " outputs=[ \"left:Out\" \"right:Out\" ] }"
           " capture.props={ node.name=" +
           kSinkName + " node.description=\"" + utf8(kSinkDescription) +
           "\" media.class=Audio/Sink audio.position=[ FL FR " + kVoiceChannels[0] + " " +
           kVoiceChannels[1] + " ]" + rank + " } playback.props={ node.name=" + kSourceName +
           " node.description=\"" + utf8(kSourceDescription) +
           "\" media.class=Audio/Source audio.position=[ FL FR ]" + rank + " } }";
}

class PipeWireBackend final : public RouteBackend {
  public:
    explicit PipeWireBackend(const PipeWireLibrary& pw) : pw_(pw) {}
    ~PipeWireBackend() override { disconnect(); }

    Server server() const override { return Server::PipeWire; }
    const char* outputName() const override { return "pipewire"; }

    bool connect(std::function<void()> onLost) override {
        disconnect();
        onLost_ = std::move(onLost);
        broken_ = false;
        loop_.reset(pw_.pw_thread_loop_new("tovrik-route", nullptr));
        if (loop_ == nullptr)
            return false;
        context_.reset(pw_.pw_context_new(pw_.pw_thread_loop_get_loop(loop_.get()), nullptr, 0));
        if (context_ == nullptr || pw_.pw_thread_loop_start(loop_.get()) < 0) {
            disconnect();
            return false;
        }
        bool ready = false;
        {
            Locked locked(*this);
            core_.reset(pw_.pw_context_connect(context_.get(), nullptr, 0));
            if (core_ != nullptr) {
                static const pw_core_events events = [] {
                    pw_core_events e{};
                    e.version = PW_VERSION_CORE_EVENTS;
                    e.done = &PipeWireBackend::done;
                    e.error = &PipeWireBackend::error;
                    return e;
                }();
                pw_core_add_listener(core_.get(), &coreListener_, &events, this);
                listening_ = true;
                links_.attach(core_.get(), pw_.pw_thread_loop_get_loop(loop_.get()));
                ready = roundTrip();
                established_ = ready;
            }
        }
        if (!ready)
            disconnect();
        return ready;
    }

    void disconnect() override {
        if (loop_ != nullptr) {
            Locked locked(*this);
            route_.reset();
            links_.detach();
            if (listening_)
                spa_hook_remove(&coreListener_);
            listening_ = false;
            established_ = false;
            core_.reset();
        }
        if (loop_ != nullptr)
            pw_.pw_thread_loop_stop(loop_.get());
        context_.reset();
        loop_.reset();
    }

    bool build() override {
        Locked locked(*this);
        route_ = loadModule(routeArguments());
        return route_ != nullptr;
    }

    void tearDown() override {
        Locked locked(*this);
        links_.setWanted(false);
        route_.reset();
    }

    // The levels are set on the nodes now and whenever they appear; the own microphone is
    // linked to the voice channels while its level is above nothing.
    bool setLevels(const Levels& levels) override {
        Locked locked(*this);
        links_.setLevels(levels);
        return established_ && roundTrip();
    }

    bool mixesOwnMicrophone() const override { return true; }

    // The links follow the ports as they appear, so this is done once the server has
    // answered: links to ports it already showed exist then.
    bool setLoopback(bool on) override {
        Locked locked(*this);
        if (!established_)
            return !on;
        links_.setWanted(on);
        return roundTrip() || !on;
    }

  private:
    class Locked {
      public:
        explicit Locked(PipeWireBackend& b) : b_(b) { b_.pw_.pw_thread_loop_lock(b_.loop_.get()); }
        ~Locked() { b_.pw_.pw_thread_loop_unlock(b_.loop_.get()); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

      private:
        PipeWireBackend& b_;
    };

    // Loads the filter-chain module with `arguments` and waits until the server has seen its
    // nodes, so a player can target the sink as soon as this returns.
    Module loadModule(const std::string& arguments) {
        if (!established_)
            return nullptr;
        pw_impl_module* loaded = pw_.pw_context_load_module(
            context_.get(), "libpipewire-module-filter-chain", arguments.c_str(), nullptr);
        if (loaded == nullptr)
            return nullptr;
        auto module = std::make_unique<LoadedModule>(pw_, loaded);
        if (!roundTrip())
            module.reset();
        return module;
    }

    // Under the lock: true once the server answered everything sent before.
    bool roundTrip() {
        pendingSync_ = pw_core_sync(core_.get(), PW_ID_CORE, 0);
        synced_ = false;
        while (!synced_ && !broken_) {
            if (pw_.pw_thread_loop_timed_wait(loop_.get(), kAnswerSeconds) != 0)
                return false;
        }
        return synced_;
    }

    static void done(void* data, uint32_t id, int seq) {
        auto* self = static_cast<PipeWireBackend*>(data);
        if (id == PW_ID_CORE && seq == self->pendingSync_) {
            self->synced_ = true;
            self->pw_.pw_thread_loop_signal(self->loop_.get(), false);
        }
    }

    static void error(void* data, uint32_t id, int, int res, const char*) {
        auto* self = static_cast<PipeWireBackend*>(data);
        // Errors of single objects (a refused module) are answered by their own calls; a
        // broken pipe on the core is the server going away.
        if (id != PW_ID_CORE || res != -EPIPE)
            return;
        self->broken_ = true;
        if (self->established_) {
            self->established_ = false;
            if (self->onLost_)
                self->onLost_();
        }
        self->pw_.pw_thread_loop_signal(self->loop_.get(), false);
    }

    const PipeWireLibrary& pw_;
    // Released in reverse: modules, core, context, then the loop they run on.
    std::unique_ptr<pw_thread_loop, ThreadLoopDestroy> loop_;
    std::unique_ptr<pw_context, ContextDestroy> context_;
    std::unique_ptr<pw_core, CoreDisconnect> core_;
    Module route_;
    RouteLinks links_;
    spa_hook coreListener_{};
    bool listening_ = false;
    std::function<void()> onLost_;
    bool established_ = false;
    bool broken_ = false;
    bool synced_ = false;
    int pendingSync_ = 0;
};

} // namespace

std::unique_ptr<RouteBackend> makePipeWireBackend() {
    const PipeWireLibrary* library = PipeWireLibrary::get();
    if (library == nullptr)
        return nullptr;
    return std::make_unique<PipeWireBackend>(*library);
}

} // namespace audio
