// The route over the PulseAudio protocol (PulseAudio itself, or PipeWire's PulseAudio
// service): a null sink, a remapped source reading the sink's monitor, and a loopback of
// that monitor to the default output. The channel's level is the source's volume, the
// speakers' the loopback's stream's, so each end has a level apart from the other. The
// server keeps modules after their client dies, so they are unloaded by the indexes we
// were given, never by module name (which would remove every null sink of the user), and
// leftovers of a killed run are found by our node names at the next build.

#include "platform/audio/route_backend.h"
#include "platform/audio/shared_library.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/thread-mainloop.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace audio {
namespace {

#define TOVRIK_PULSE_FUNCTIONS(X)                                                                  \
    X(pa_threaded_mainloop_new)                                                                    \
    X(pa_threaded_mainloop_free)                                                                   \
    X(pa_threaded_mainloop_start)                                                                  \
    X(pa_threaded_mainloop_stop)                                                                   \
    X(pa_threaded_mainloop_lock)                                                                   \
    X(pa_threaded_mainloop_unlock)                                                                 \
    X(pa_threaded_mainloop_wait)                                                                   \
    X(pa_threaded_mainloop_signal)                                                                 \
    X(pa_threaded_mainloop_get_api)                                                                \
    X(pa_context_new)                                                                              \
    X(pa_context_unref)                                                                            \
    X(pa_context_connect)                                                                          \
    X(pa_context_disconnect)                                                                       \
    X(pa_context_get_state)                                                                        \
    X(pa_context_set_state_callback)                                                               \
    X(pa_context_load_module)                                                                      \
    X(pa_context_unload_module)                                                                    \
    X(pa_context_get_module_info_list)                                                             \
    X(pa_context_get_sink_info_by_name)                                                            \
    X(pa_context_get_sink_input_info_list)                                                         \
    X(pa_context_set_sink_input_volume)                                                            \
    X(pa_context_set_source_volume_by_index)                                                       \
    X(pa_context_get_source_info_list)                                                             \
    X(pa_cvolume_set)                                                                              \
    X(pa_sw_volume_from_linear)                                                                    \
    X(pa_operation_get_state)                                                                      \
    X(pa_operation_unref)

struct PulseLibrary {
    TOVRIK_PULSE_FUNCTIONS(TOVRIK_LIBRARY_MEMBER)

    static const PulseLibrary* get() {
        static const std::optional<PulseLibrary> library =
            loadLibrary<PulseLibrary>("libpulse.so.0", [](void* h, PulseLibrary& l) {
                bool complete = true;
                TOVRIK_PULSE_FUNCTIONS(TOVRIK_LIBRARY_BIND)
                return complete;
            });
        return library ? &*library : nullptr;
    }
};

// The delay of the loopback to the default output, in milliseconds.
constexpr int kListenLatencyMs = 200;

// How long a leftover sink may take to disappear after its module was unloaded, and a
// loopback's stream to appear after its module was loaded.
constexpr int kChecks = 40;
constexpr auto kCheckInterval = std::chrono::milliseconds(50);
// How long a device or stream just made is watched for a volume restored after ours.
constexpr int kRestoreChecks = 10;

// Owners of the library's handles. The library stays loaded for the rest of the process.
struct MainloopFree {
    // Stops the loop's thread first.
    void operator()(pa_threaded_mainloop* m) const {
        PulseLibrary::get()->pa_threaded_mainloop_free(m);
    }
};
struct ContextUnref {
    void operator()(pa_context* c) const { PulseLibrary::get()->pa_context_unref(c); }
};

// The modules of the route, in the order they are unloaded (users of the sink first).
enum class Part { Loopback, Source, Sink };

struct LoadedModule {
    uint32_t index;
    std::string name;
    std::string argument;
};

bool hasWord(const std::string& text, const std::string& word) {
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        if (w == word)
            return true;
    }
    return false;
}

// Which part of a route a loaded module is, by the names only a route gives.
std::optional<Part> routePart(const LoadedModule& m) {
    const std::string monitor = std::string(kSinkName) + ".monitor";
    if (m.name == "module-loopback" && hasWord(m.argument, "source=" + monitor))
        return Part::Loopback;
    if (m.name == "module-remap-source" && hasWord(m.argument, "master=" + monitor))
        return Part::Source;
    if (m.name == "module-null-sink" && hasWord(m.argument, std::string("sink_name=") + kSinkName))
        return Part::Sink;
    return std::nullopt;
}

// The properties of a device of the route. PulseAudio ranks devices by their kind alone (a
// null sink below every sound card) and keeps the rank as one more property; PipeWire's
// PulseAudio service hands it to the session manager, which then never prefers our device.
std::string deviceProperties(const char8_t* description) {
    return std::string("\"device.description=") + utf8(description) +
           " priority.session=" + kSessionPriority + "\"";
}

class PulseBackend final : public RouteBackend {
  public:
    explicit PulseBackend(const PulseLibrary& pa) : pa_(pa) {}
    ~PulseBackend() override { disconnect(); }

    Server server() const override { return Server::PulseAudio; }
    const char* outputName() const override { return "pulse"; }

    bool connect(std::function<void()> onLost) override {
        disconnect();
        onLost_ = std::move(onLost);
        loop_.reset(pa_.pa_threaded_mainloop_new());
        if (loop_ == nullptr)
            return false;
        context_.reset(pa_.pa_context_new(pa_.pa_threaded_mainloop_get_api(loop_.get()), "Tovrik"));
        if (context_ == nullptr || pa_.pa_threaded_mainloop_start(loop_.get()) < 0) {
            disconnect();
            return false;
        }
        bool ready = false;
        {
            Locked locked(*this);
            pa_.pa_context_set_state_callback(context_.get(), &PulseBackend::stateChanged, this);
            // Never start a server of our own: no server means no route.
            if (pa_.pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >=
                0) {
                pa_context_state_t state;
                while ((state = pa_.pa_context_get_state(context_.get())) != PA_CONTEXT_READY &&
                       PA_CONTEXT_IS_GOOD(state))
                    pa_.pa_threaded_mainloop_wait(loop_.get());
                ready = state == PA_CONTEXT_READY;
            }
        }
        if (!ready)
            disconnect();
        return ready;
    }

    void disconnect() override {
        if (loop_ != nullptr && context_ != nullptr) {
            Locked locked(*this);
            pa_.pa_context_set_state_callback(context_.get(), nullptr, nullptr);
            pa_.pa_context_disconnect(context_.get());
        }
        established_ = false;
        context_.reset();
        loop_.reset();
        // Whatever the server still holds is found by name at the next build.
        parts_.clear();
    }

    bool build() override {
        Locked locked(*this);
        removeLeftovers();
        const std::string sinkArgs = std::string("sink_name=") + kSinkName +
                                     " sink_properties=" + deviceProperties(kSinkDescription);
        const std::string sourceArgs = std::string("master=") + kSinkName +
                                       ".monitor source_name=" + kSourceName +
                                       " source_properties=" + deviceProperties(kSourceDescription);
        if (!load(Part::Sink, "module-null-sink", sinkArgs) ||
            !load(Part::Source, "module-remap-source", sourceArgs) || !setChannelLevel(true)) {
            unloadAll();
            return false;
        }
        return true;
    }

    void tearDown() override {
        Locked locked(*this);
        unloadAll();
    }

    bool setLoopback(bool on) override {
        Locked locked(*this);
        const auto loopback = findPart(Part::Loopback);
        if (on == (loopback != parts_.end()))
            return true;
        if (!on) {
            unload(loopback->second);
            parts_.erase(loopback);
            return true;
        }
        // Without a sink the loopback follows the default output, also when it changes.
        // The user only listens along, so a longer delay is fine there: at 30 ms the
        // server woke so often that it spent several times the processor time it needs at
        // 200 ms; beyond 200 ms it saves nothing more. The rate adaptation stays on: the
        // default output usually runs on a sound card's clock, not on the null sink's.
        return load(Part::Loopback, "module-loopback",
                    std::string("source=") + kSinkName + ".monitor source_dont_move=true " +
                        "latency_msec=" + std::to_string(kListenLatencyMs)) &&
               setSpeakersLevel(true);
    }

    bool setLevels(const Levels& levels) override {
        Locked locked(*this);
        levels_ = levels;
        return setChannelLevel(false) && setSpeakersLevel(false);
    }

    // The remapped source reads the sink's monitor alone: a mix of the default input into
    // it would need a second sink and a chain of loopbacks in front of the source.
    bool mixesOwnMicrophone() const override { return false; }

  private:
    // Holds the main loop's lock; the library's callbacks run under it too.
    class Locked {
      public:
        explicit Locked(PulseBackend& b) : b_(b) {
            b_.pa_.pa_threaded_mainloop_lock(b_.loop_.get());
        }
        ~Locked() { b_.pa_.pa_threaded_mainloop_unlock(b_.loop_.get()); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

      private:
        PulseBackend& b_;
    };

    // A request in flight: its answer and the backend to wake when it arrives.
    template <class Answer> struct Request {
        PulseBackend* backend;
        Answer answer;
        void done() { backend->pa_.pa_threaded_mainloop_signal(backend->loop_.get(), 0); }
    };

    static void stateChanged(pa_context* context, void* userdata) {
        auto* self = static_cast<PulseBackend*>(userdata);
        const pa_context_state_t state = self->pa_.pa_context_get_state(context);
        if (state == PA_CONTEXT_READY)
            self->established_ = true;
        if (!PA_CONTEXT_IS_GOOD(state) && self->established_) {
            self->established_ = false;
            if (self->onLost_)
                self->onLost_();
        }
        self->pa_.pa_threaded_mainloop_signal(self->loop_.get(), 0);
    }

    // Waits (under the lock) until `operation` is answered or the connection broke.
    bool finish(pa_operation* operation) {
        if (operation == nullptr)
            return false;
        while (pa_.pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_.pa_threaded_mainloop_wait(loop_.get());
        const bool done = pa_.pa_operation_get_state(operation) == PA_OPERATION_DONE;
        pa_.pa_operation_unref(operation);
        return done;
    }

    bool load(Part part, const char* module, const std::string& args) {
        Request<uint32_t> request{this, PA_INVALID_INDEX};
        const bool answered = finish(pa_.pa_context_load_module(
            context_.get(), module, args.c_str(),
            [](pa_context*, uint32_t index, void* userdata) {
                auto* r = static_cast<Request<uint32_t>*>(userdata);
                r->answer = index;
                r->done();
            },
            &request));
        if (!answered || request.answer == PA_INVALID_INDEX)
            return false;
        parts_.emplace_back(part, request.answer);
        return true;
    }

    void unload(uint32_t index) {
        Request<bool> request{this, false};
        finish(pa_.pa_context_unload_module(
            context_.get(), index,
            [](pa_context*, int, void* userdata) { static_cast<Request<bool>*>(userdata)->done(); },
            &request));
    }

    std::vector<std::pair<Part, uint32_t>>::iterator findPart(Part part) {
        return std::find_if(parts_.begin(), parts_.end(),
                            [part](const auto& p) { return p.first == part; });
    }

    // Unloads `parts` users first: a source or loopback never outlives its sink's monitor.
    void unloadInOrder(std::vector<std::pair<Part, uint32_t>> parts) {
        std::stable_sort(parts.begin(), parts.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& part : parts)
            unload(part.second);
    }

    void unloadAll() {
        unloadInOrder(std::move(parts_));
        parts_.clear();
    }

    // Modules an earlier run left behind when it was killed: without their removal the
    // server would name our new sink `tovrik_music.2`.
    void removeLeftovers() {
        Request<std::vector<LoadedModule>> request{this, {}};
        finish(pa_.pa_context_get_module_info_list(
            context_.get(),
            [](pa_context*, const pa_module_info* info, int eol, void* userdata) {
                auto* r = static_cast<Request<std::vector<LoadedModule>>*>(userdata);
                if (eol == 0 && info != nullptr)
                    r->answer.push_back({info->index, info->name ? info->name : "",
                                         info->argument ? info->argument : ""});
                else
                    r->done();
            },
            &request));
        std::vector<std::pair<Part, uint32_t>> leftovers;
        for (const LoadedModule& m : request.answer) {
            if (const auto part = routePart(m))
                leftovers.emplace_back(*part, m.index);
        }
        if (leftovers.empty())
            return;
        unloadInOrder(std::move(leftovers));
        // PipeWire's PulseAudio service answers an unload before the sink is gone; a new
        // sink loaded meanwhile would get a second name.
        pollUntil([this] { return !sinkExists(); });
    }

    // Asks `done` until it says so or the checks run out, letting the lock go between
    // looks; what it said last.
    template <class Check> bool pollUntil(const Check& done) {
        for (int i = 0; i < kChecks; ++i) {
            if (done())
                return true;
            pauseUnlocked();
        }
        return done();
    }

    // Waits one check's interval with the lock let go, so the server's answers come in.
    void pauseUnlocked() {
        pa_.pa_threaded_mainloop_unlock(loop_.get());
        std::this_thread::sleep_for(kCheckInterval);
        pa_.pa_threaded_mainloop_lock(loop_.get());
    }

    // `channels` channels at `percent`.
    pa_cvolume volumeOf(uint8_t channels, int percent) const {
        pa_cvolume volume;
        pa_.pa_cvolume_set(&volume, channels, pa_.pa_sw_volume_from_linear(gainOf(percent)));
        return volume;
    }

    // A source or a playing stream ("sink input") of one of our modules: its index and its
    // number of channels.
    struct Owned {
        uint32_t index;
        uint8_t channels;
        pa_volume_t volume; // of its first channel
    };
    struct Search {
        uint32_t module;
        std::optional<Owned> found;
    };

    // One answer of a list of sources or streams.
    template <class Info>
    static void collect(pa_context*, const Info* info, int eol, void* userdata) {
        auto* r = static_cast<Request<Search>*>(userdata);
        if (eol != 0 || info == nullptr)
            r->done();
        else if (info->owner_module == r->answer.module && info->volume.channels > 0)
            r->answer.found = Owned{info->index, info->volume.channels, info->volume.values[0]};
    }

    // Asks the server for one of its lists (sources or streams), answered to `collect`.
    using ListRequest = pa_operation* (*)(const PulseLibrary&, pa_context*, void*);
    using SetVolume = pa_operation* (*)(pa_context*, uint32_t, const pa_cvolume*,
                                        pa_context_success_cb_t, void*);
    static pa_operation* sourceList(const PulseLibrary& pa, pa_context* c, void* request) {
        return pa.pa_context_get_source_info_list(c, &collect<pa_source_info>, request);
    }
    static pa_operation* streamList(const PulseLibrary& pa, pa_context* c, void* request) {
        return pa.pa_context_get_sink_input_info_list(c, &collect<pa_sink_input_info>, request);
    }

    // What of the module `module` the list `list` shows, if the server shows it yet.
    std::optional<Owned> ownedBy(uint32_t module, ListRequest list) {
        Request<Search> request{this, {module, std::nullopt}};
        finish(list(pa_, context_.get(), &request));
        return request.answer.found;
    }

    // Sets the volume of what our module `part` made, its source or its stream (found in
    // `list`, set through `set`), to `percent`; true when it has none. A device or stream
    // made anew is given, a moment later, the volume its name had last (PipeWire's session
    // manager restores it): one `justMade` is watched a while and set again if that came.
    // By the index of our module's own: a source of the name may still be the one of a
    // route just taken down, which PipeWire's PulseAudio service removes after answering
    // the unload.
    bool setLevel(Part part, ListRequest list, SetVolume set, int percent, bool justMade) {
        const auto loaded = findPart(part);
        if (loaded == parts_.end())
            return true;
        // PipeWire's PulseAudio service answers a load before the module's objects exist.
        std::optional<Owned> owned;
        if (!pollUntil([&] { return (owned = ownedBy(loaded->second, list)).has_value(); }))
            return false;
        const pa_cvolume volume = volumeOf(owned->channels, percent);
        if (!setVolume(set, owned->index, volume))
            return false;
        for (int i = 0; justMade && i < kRestoreChecks; ++i) {
            pauseUnlocked();
            owned = ownedBy(loaded->second, list);
            if (owned && owned->volume != volume.values[0] && !setVolume(set, owned->index, volume))
                return false;
        }
        return true;
    }

    bool setVolume(SetVolume set, uint32_t index, const pa_cvolume& volume) {
        Request<bool> request{this, false};
        const bool answered =
            finish(set(context_.get(), index, &volume, &PulseBackend::succeeded, &request));
        return answered && request.answer;
    }

    // The channel's level is the source's volume, the speakers' the loopback's stream's.
    bool setChannelLevel(bool justMade) {
        return setLevel(Part::Source, &sourceList, pa_.pa_context_set_source_volume_by_index,
                        levels_.channelPercent, justMade);
    }
    bool setSpeakersLevel(bool justMade) {
        return setLevel(Part::Loopback, &streamList, pa_.pa_context_set_sink_input_volume,
                        levels_.speakersPercent, justMade);
    }

    static void succeeded(pa_context*, int success, void* userdata) {
        auto* r = static_cast<Request<bool>*>(userdata);
        r->answer = success != 0;
        r->done();
    }

    bool sinkExists() {
        Request<bool> request{this, false};
        finish(pa_.pa_context_get_sink_info_by_name(
            context_.get(), kSinkName,
            [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
                auto* r = static_cast<Request<bool>*>(userdata);
                if (eol == 0 && info != nullptr)
                    r->answer = true;
                else
                    r->done();
            },
            &request));
        return request.answer;
    }

    const PulseLibrary& pa_;
    // The context goes before the loop it runs on.
    std::unique_ptr<pa_threaded_mainloop, MainloopFree> loop_;
    std::unique_ptr<pa_context, ContextUnref> context_;
    std::function<void()> onLost_;
    bool established_ = false;
    std::vector<std::pair<Part, uint32_t>> parts_;
    Levels levels_;
};

} // namespace

std::unique_ptr<RouteBackend> makePulseBackend() {
    const PulseLibrary* library = PulseLibrary::get();
    if (library == nullptr)
        return nullptr;
    return std::make_unique<PulseBackend>(*library);
}

} // namespace audio
