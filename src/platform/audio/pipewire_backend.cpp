// The route through PipeWire's own library: the loopback module, loaded into a context of
// this process, makes a sink side (`tovrik_music`, Audio/Sink) and a source side
// (`tovrik_mic`, Audio/Source: a recorder gets no audio from an Audio/Source/Virtual one).
// The nodes belong to our connection, so the server removes them when the process ends,
// however it ends. For the speakers, links go straight from the microphone's output ports
// to the default output's input ports: the server mixes them into those ports itself, so
// no further node runs and nothing is resampled. The microphone's ports rather than the
// sink's monitor: the loopback runs in every cycle anyway, while a monitor is one more
// copy of the music (measured: links from the monitor cost more in every paired run).

#include "platform/audio/route_backend.h"
#include "platform/audio/shared_library.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <pipewire/core.h>
#include <pipewire/extensions/metadata.h>
#include <pipewire/impl-module.h>
#include <pipewire/keys.h>
#include <pipewire/link.h>
#include <pipewire/pipewire.h>
#include <pipewire/thread-loop.h>
#include <spa/utils/json.h>
#include <utility>
#include <vector>

namespace audio {
namespace {

#define TOVRIK_PIPEWIRE_FUNCTIONS(X)                                                               \
    X(pw_init)                                                                                     \
    X(pw_thread_loop_new)                                                                          \
    X(pw_thread_loop_destroy)                                                                      \
    X(pw_thread_loop_start)                                                                        \
    X(pw_thread_loop_stop)                                                                         \
    X(pw_thread_loop_lock)                                                                         \
    X(pw_thread_loop_unlock)                                                                       \
    X(pw_thread_loop_signal)                                                                       \
    X(pw_thread_loop_timed_wait)                                                                   \
    X(pw_thread_loop_get_loop)                                                                     \
    X(pw_context_new)                                                                              \
    X(pw_context_destroy)                                                                          \
    X(pw_context_connect)                                                                          \
    X(pw_context_load_module)                                                                      \
    X(pw_core_disconnect)                                                                          \
    X(pw_impl_module_destroy)                                                                      \
    X(pw_impl_module_add_listener)                                                                 \
    X(pw_proxy_destroy)

struct PipeWireLibrary {
    TOVRIK_PIPEWIRE_FUNCTIONS(TOVRIK_LIBRARY_MEMBER)

    static const PipeWireLibrary* get() {
        static const std::optional<PipeWireLibrary> library =
            loadLibrary<PipeWireLibrary>("libpipewire-0.3.so.0", [](void* h, PipeWireLibrary& l) {
                bool complete = true;
                TOVRIK_PIPEWIRE_FUNCTIONS(TOVRIK_LIBRARY_BIND)
                if (complete)
                    l.pw_init(nullptr, nullptr);
                return complete;
            });
        return library ? &*library : nullptr;
    }
};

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

// A module loaded into our context. The loopback module ends itself when its connection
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

std::string routeArguments() {
    const std::string rank = std::string(" priority.session=") + kSessionPriority;
    return std::string("{ audio.position=[ FL FR ] node.description=\"") + utf8(kSinkDescription) +
           "\" capture.props={ node.name=" + kSinkName + " node.description=\"" +
           utf8(kSinkDescription) + "\" media.class=Audio/Sink" + rank +
           " } playback.props={ node.name=" + kSourceName + " node.description=\"" +
           utf8(kSourceDescription) + "\" media.class=Audio/Source" + rank + " } }";
}

struct ProxyDestroy {
    void operator()(pw_proxy* p) const { PipeWireLibrary::get()->pw_proxy_destroy(p); }
};
using Proxy = std::unique_ptr<pw_proxy, ProxyDestroy>;

// The value of `key` in an object's properties; "" when it has none.
std::string valueOf(const spa_dict* props, const char* key) {
    const char* value = props != nullptr ? spa_dict_lookup(props, key) : nullptr;
    return value != nullptr ? value : "";
}

// The node name in a value of the "default" metadata, {"name": "..."}; "" when absent.
std::string nameInJson(const char* value) {
    if (value == nullptr)
        return {};
    spa_json json;
    spa_json object;
    spa_json_init(&json, value, std::strlen(value));
    if (spa_json_enter_object(&json, &object) <= 0)
        return {};
    char key[64];
    char name[1024];
    while (spa_json_get_string(&object, key, sizeof key) > 0) {
        if (std::strcmp(key, "name") == 0)
            return spa_json_get_string(&object, name, sizeof name) > 0 ? name : "";
        const char* skipped = nullptr;
        if (spa_json_next(&object, &skipped) <= 0)
            break;
    }
    return {};
}

// Links from our microphone's output ports to the default output's input ports, kept right
// while wanted: the registry tells which nodes and ports exist, the "default" metadata
// which sink is the default output. A change of either makes the links again where they
// differ. Channels pair by name (FL to FL, FR to FR); a mono output takes every channel.
// The links are made without lingering, so they belong to our connection and go with it.
// Every call comes with the loop locked (the events arrive on the loop's own thread).
//
// The server does not pass every change of the metadata on: while another client is
// binding it, the server sends the changes only to that newcomer until the newcomer has
// been answered, and the clients bound before miss them. So while the links are wanted,
// the default is read afresh every few seconds: a binding of our own gets every value
// again, and a lost change of the default output moves the links that much later.
class SpeakerLinks {
  public:
    explicit SpeakerLinks(const PipeWireLibrary& pw) : pw_(pw) {}
    ~SpeakerLinks() { detach(); }
    SpeakerLinks(const SpeakerLinks&) = delete;
    SpeakerLinks& operator=(const SpeakerLinks&) = delete;

    // Starts following the graph of `core`'s server; `loop` is the one its events come on.
    void attach(pw_core* core, pw_loop* loop) {
        static const pw_registry_events events = [] {
            pw_registry_events e{};
            e.version = PW_VERSION_REGISTRY_EVENTS;
            e.global = &SpeakerLinks::added;
            e.global_remove = &SpeakerLinks::removed;
            return e;
        }();
        core_ = core;
        loop_ = loop;
        refresh_ = pw_loop_add_timer(loop, &SpeakerLinks::refreshDefaults, this);
        registry_.reset(
            reinterpret_cast<pw_proxy*>(pw_core_get_registry(core, PW_VERSION_REGISTRY, 0)));
        if (registry_ != nullptr)
            pw_registry_add_listener(registry(), &registryListener_, &events, this);
    }

    // Removes the links and forgets the graph; before the core goes.
    void detach() {
        wanted_ = false;
        if (refresh_ != nullptr)
            pw_loop_destroy_source(loop_, refresh_);
        refresh_ = nullptr;
        links_.clear();
        forgetDefaults();
        if (registry_ != nullptr) {
            spa_hook_remove(&registryListener_);
            registry_.reset();
        }
        nodes_.clear();
        ports_.clear();
        core_ = nullptr;
        loop_ = nullptr;
    }

    void setWanted(bool on) {
        wanted_ = on;
        if (refresh_ != nullptr) {
            // Both null: the timer stops.
            timespec every{kRefreshSeconds, 0};
            pw_loop_update_timer(loop_, refresh_, on ? &every : nullptr, on ? &every : nullptr,
                                 false);
        }
        update();
    }

  private:
    struct Port {
        uint32_t node = SPA_ID_INVALID;
        bool output = false;
        bool monitor = false;
        std::string channel;
    };
    using Ends = std::pair<uint32_t, uint32_t>; // output port, input port

    pw_registry* registry() const { return reinterpret_cast<pw_registry*>(registry_.get()); }

    static void added(void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                      const spa_dict* props) {
        auto* self = static_cast<SpeakerLinks*>(data);
        if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
            self->nodes_[id] = valueOf(props, PW_KEY_NODE_NAME);
        } else if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
            const std::string node = valueOf(props, PW_KEY_NODE_ID);
            self->ports_[id] =
                Port{node.empty() ? SPA_ID_INVALID : static_cast<uint32_t>(std::stoul(node)),
                     valueOf(props, PW_KEY_PORT_DIRECTION) == "out",
                     valueOf(props, PW_KEY_PORT_MONITOR) == "true",
                     valueOf(props, PW_KEY_AUDIO_CHANNEL)};
        } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0 &&
                   valueOf(props, PW_KEY_METADATA_NAME) == "default" &&
                   self->defaultsId_ == SPA_ID_INVALID) {
            self->followDefaults(id);
            return;
        } else {
            return;
        }
        self->update();
    }

    static void removed(void* data, uint32_t id) {
        auto* self = static_cast<SpeakerLinks*>(data);
        if (id == self->defaultsId_)
            self->forgetDefaults();
        self->nodes_.erase(id);
        self->ports_.erase(id);
        self->update();
    }

    // Binds the metadata `id`, again if bound already; on binding, the server sends every
    // value it holds.
    void followDefaults(uint32_t id) {
        unbindDefaults();
        static const pw_metadata_events events = [] {
            pw_metadata_events e{};
            e.version = PW_VERSION_METADATA_EVENTS;
            e.property = &SpeakerLinks::defaultChanged;
            return e;
        }();
        defaults_.reset(static_cast<pw_proxy*>(
            pw_registry_bind(registry(), id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0)));
        if (defaults_ == nullptr)
            return;
        defaultsId_ = id;
        pw_metadata_add_listener(reinterpret_cast<pw_metadata*>(defaults_.get()),
                                 &defaultsListener_, &events, this);
    }

    void unbindDefaults() {
        if (defaults_ != nullptr) {
            spa_hook_remove(&defaultsListener_);
            defaults_.reset();
        }
    }

    void forgetDefaults() {
        unbindDefaults();
        defaultsId_ = SPA_ID_INVALID;
        defaultSink_.clear();
    }

    // The known default output stays until the new binding's values arrive, so links
    // that are right stay as they are.
    static void refreshDefaults(void* data, uint64_t) {
        auto* self = static_cast<SpeakerLinks*>(data);
        if (self->defaultsId_ != SPA_ID_INVALID)
            self->followDefaults(self->defaultsId_);
    }

    // A key of the "default" metadata changed; no key means all were cleared.
    static int defaultChanged(void* data, uint32_t subject, const char* key, const char*,
                              const char* value) {
        auto* self = static_cast<SpeakerLinks*>(data);
        if (subject != PW_ID_CORE ||
            (key != nullptr && std::strcmp(key, "default.audio.sink") != 0))
            return 0;
        self->defaultSink_ = key != nullptr ? nameInJson(value) : "";
        self->update();
        return 0;
    }

    uint32_t nodeNamed(const std::string& name) const {
        const auto found = std::find_if(nodes_.begin(), nodes_.end(),
                                        [&](const auto& node) { return node.second == name; });
        return name.empty() || found == nodes_.end() ? SPA_ID_INVALID : found->first;
    }

    // The links the graph should have now. None while our own sink is the default output:
    // the microphone would feed the sink it is made from.
    std::vector<Ends> wantedLinks() const {
        const uint32_t from = nodeNamed(kSourceName);
        const uint32_t to = nodeNamed(defaultSink_);
        std::vector<Ends> result;
        if (!wanted_ || from == SPA_ID_INVALID || to == SPA_ID_INVALID ||
            to == nodeNamed(kSinkName))
            return result;
        for (const auto& [out, source] : ports_) {
            if (source.node != from || !source.output || source.monitor)
                continue;
            for (const auto& [in, target] : ports_) {
                if (target.node == to && !target.output &&
                    (target.channel == source.channel || target.channel == "MONO"))
                    result.emplace_back(out, in);
            }
        }
        return result;
    }

    void update() {
        const std::vector<Ends> wanted = wantedLinks();
        std::erase_if(links_, [&](const auto& link) {
            return std::find(wanted.begin(), wanted.end(), link.first) == wanted.end();
        });
        for (const Ends& ends : wanted) {
            if (!links_.contains(ends))
                links_.emplace(ends, makeLink(ends));
        }
    }

    // Passive: the link alone keeps neither node running, so the output can sleep while
    // nothing plays into our sink.
    Proxy makeLink(const Ends& ends) const {
        const std::string values[] = {
            std::to_string(ports_.at(ends.first).node), std::to_string(ends.first),
            std::to_string(ports_.at(ends.second).node), std::to_string(ends.second)};
        const spa_dict_item items[] = {{PW_KEY_LINK_OUTPUT_NODE, values[0].c_str()},
                                       {PW_KEY_LINK_OUTPUT_PORT, values[1].c_str()},
                                       {PW_KEY_LINK_INPUT_NODE, values[2].c_str()},
                                       {PW_KEY_LINK_INPUT_PORT, values[3].c_str()},
                                       {PW_KEY_OBJECT_LINGER, "false"},
                                       {PW_KEY_LINK_PASSIVE, "true"}};
        const spa_dict props{0, std::size(items), items};
        return Proxy(static_cast<pw_proxy*>(pw_core_create_object(
            core_, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props, 0)));
    }

    // How often the default output is read afresh while the links are wanted.
    static constexpr time_t kRefreshSeconds = 2;

    const PipeWireLibrary& pw_;
    pw_core* core_ = nullptr;
    pw_loop* loop_ = nullptr;
    spa_source* refresh_ = nullptr;
    Proxy registry_;
    spa_hook registryListener_{};
    Proxy defaults_;
    spa_hook defaultsListener_{};
    uint32_t defaultsId_ = SPA_ID_INVALID;
    std::string defaultSink_;
    std::map<uint32_t, std::string> nodes_;
    std::map<uint32_t, Port> ports_;
    std::map<Ends, Proxy> links_;
    bool wanted_ = false;
};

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
                speakers_.attach(core_.get(), pw_.pw_thread_loop_get_loop(loop_.get()));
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
            speakers_.detach();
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
        speakers_.setWanted(false);
        route_.reset();
    }

    // The links follow the ports as they appear, so this is done once the server has
    // answered: links to ports it already showed exist then.
    bool setLoopback(bool on) override {
        Locked locked(*this);
        if (!established_)
            return !on;
        speakers_.setWanted(on);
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

    // Loads the loopback module with `arguments` and waits until the server has seen its
    // nodes, so a player can target the sink as soon as this returns.
    Module loadModule(const std::string& arguments) {
        if (!established_)
            return nullptr;
        pw_impl_module* loaded = pw_.pw_context_load_module(
            context_.get(), "libpipewire-module-loopback", arguments.c_str(), nullptr);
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
    SpeakerLinks speakers_{pw_};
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
