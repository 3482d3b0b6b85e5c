// The links from the route's sink to the default output (see pipewire_backend.cpp for why
// they start at the sink's monitor ports), and the levels of the route's two ends.

#include "platform/audio/pipewire_speaker_links.h"

#include "platform/audio/pipewire_library.h"
#include "platform/audio/route_backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <pipewire/extensions/metadata.h>
#include <pipewire/keys.h>
#include <pipewire/link.h>
#include <pipewire/node.h>
#include <spa/param/audio/raw.h>
#include <spa/param/props.h>
#include <spa/pod/builder.h>
#include <spa/pod/iter.h>
#include <spa/utils/json.h>
#include <string>
#include <utility>
#include <vector>

namespace audio {
namespace {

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

} // namespace

// Links from our sink's monitor ports to the default output's input ports, kept right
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
class SpeakerLinks::Follower {
  public:
    Follower() = default;
    ~Follower() { detach(); }
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

    // Starts following the graph of `core`'s server; `loop` is the one its events come on.
    void attach(pw_core* core, pw_loop* loop) {
        static const pw_registry_events events = [] {
            pw_registry_events e{};
            e.version = PW_VERSION_REGISTRY_EVENTS;
            e.global = &Follower::added;
            e.global_remove = &Follower::removed;
            return e;
        }();
        core_ = core;
        loop_ = loop;
        refresh_ = pw_loop_add_timer(loop, &Follower::refreshDefaults, this);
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
        levelNodes_.clear();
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

    void setLevels(const Levels& levels) {
        levels_ = levels;
        levelNodes_.clear(); // every node is set afresh
        applyLevels();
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
        auto* self = static_cast<Follower*>(data);
        if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
            self->nodes_[id] = valueOf(props, PW_KEY_NODE_NAME);
            self->applyLevels();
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
        auto* self = static_cast<Follower*>(data);
        if (id == self->defaultsId_)
            self->forgetDefaults();
        self->nodes_.erase(id);
        self->ports_.erase(id);
        std::erase_if(self->levelNodes_, [id](const auto& bound) { return bound.first == id; });
        self->update();
    }

    // Binds the metadata `id`, again if bound already; on binding, the server sends every
    // value it holds.
    void followDefaults(uint32_t id) {
        unbindDefaults();
        static const pw_metadata_events events = [] {
            pw_metadata_events e{};
            e.version = PW_VERSION_METADATA_EVENTS;
            e.property = &Follower::defaultChanged;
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
        auto* self = static_cast<Follower*>(data);
        if (self->defaultsId_ != SPA_ID_INVALID)
            self->followDefaults(self->defaultsId_);
    }

    // A key of the "default" metadata changed; no key means all were cleared.
    static int defaultChanged(void* data, uint32_t subject, const char* key, const char*,
                              const char* value) {
        auto* self = static_cast<Follower*>(data);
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

    // A node of ours that holds a level: the binding that sets it, listening to the node's
    // Props. A node made anew is given, a moment after it appears, the volumes its name
    // had last (the session manager restores them): whenever its volumes differ from ours,
    // ours are set again.
    struct LevelNode {
        LevelNode(Proxy bound, uint32_t volumeProp, float wanted)
            : node(std::move(bound)), prop(volumeProp), gain(wanted) {
            static const pw_node_events events = [] {
                pw_node_events e{};
                e.version = PW_VERSION_NODE_EVENTS;
                e.param = &LevelNode::paramChanged;
                return e;
            }();
            pw_node_add_listener(self(), &listener, &events, this);
            uint32_t ids[] = {SPA_PARAM_Props};
            pw_node_subscribe_params(self(), ids, 1);
            set();
        }
        ~LevelNode() { spa_hook_remove(&listener); }
        LevelNode(const LevelNode&) = delete;
        LevelNode& operator=(const LevelNode&) = delete;

        pw_node* self() const { return reinterpret_cast<pw_node*>(node.get()); }

        // Our nodes have two channels (the route's audio.position).
        void set() const {
            const float volumes[2] = {gain, gain};
            uint8_t buffer[256];
            spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
            const auto* props = static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &builder, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props, prop,
                SPA_POD_Array(sizeof(float), SPA_TYPE_Float, std::size(volumes), volumes)));
            pw_node_set_param(self(), SPA_PARAM_Props, 0, props);
        }

        static void paramChanged(void* data, int, uint32_t id, uint32_t, uint32_t,
                                 const spa_pod* param) {
            const auto* level = static_cast<const LevelNode*>(data);
            const spa_pod_prop* found = id == SPA_PARAM_Props && param != nullptr
                                            ? spa_pod_find_prop(param, nullptr, level->prop)
                                            : nullptr;
            if (found == nullptr)
                return;
            float volumes[SPA_AUDIO_MAX_CHANNELS];
            const uint32_t count =
                spa_pod_copy_array(&found->value, SPA_TYPE_Float, volumes, SPA_AUDIO_MAX_CHANNELS);
            if (std::any_of(volumes, volumes + count,
                            [&](float v) { return std::fabs(v - level->gain) > 1e-4f; }))
                level->set();
        }

        Proxy node;
        uint32_t prop;
        float gain;
        spa_hook listener{};
    };

    // Gives the nodes of ours that do not hold their level yet a binding that holds it:
    // the speakers' level on the sink's monitor ports (what the links carry: the music
    // itself goes on into the microphone untouched), the channel's on the microphone.
    void applyLevels() {
        const std::pair<const char*, std::pair<uint32_t, int>> ends[] = {
            {kSinkName, {SPA_PROP_monitorVolumes, levels_.speakersPercent}},
            {kSourceName, {SPA_PROP_channelVolumes, levels_.channelPercent}}};
        for (const auto& [name, volume] : ends) {
            const uint32_t id = nodeNamed(name);
            if (id == SPA_ID_INVALID || registry_ == nullptr || levelNodes_.contains(id))
                continue;
            Proxy node(static_cast<pw_proxy*>(
                pw_registry_bind(registry(), id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0)));
            if (node != nullptr)
                levelNodes_.emplace(id, std::make_unique<LevelNode>(std::move(node), volume.first,
                                                                    gainOf(volume.second)));
        }
    }

    // The links the graph should have now. None while our own sink is the default output:
    // its monitor would feed the sink itself.
    std::vector<Ends> wantedLinks() const {
        const uint32_t from = nodeNamed(kSinkName);
        const uint32_t to = nodeNamed(defaultSink_);
        std::vector<Ends> result;
        if (!wanted_ || from == SPA_ID_INVALID || to == SPA_ID_INVALID || to == from)
            return result;
        for (const auto& [out, source] : ports_) {
            if (source.node != from || !source.output || !source.monitor)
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
    Levels levels_;
    std::map<uint32_t, std::unique_ptr<LevelNode>> levelNodes_; // by node id
    bool wanted_ = false;
};

SpeakerLinks::SpeakerLinks() : follower_(std::make_unique<Follower>()) {}
SpeakerLinks::~SpeakerLinks() = default;

void SpeakerLinks::attach(pw_core* core, pw_loop* loop) {
    follower_->attach(core, loop);
}
void SpeakerLinks::detach() {
    follower_->detach();
}
void SpeakerLinks::setWanted(bool on) {
    follower_->setWanted(on);
}
void SpeakerLinks::setLevels(const Levels& levels) {
    follower_->setLevels(levels);
}

} // namespace audio
