// The links between the route's sink and the default devices (see pipewire_backend.cpp
// for why the speakers' start at the sink's monitor ports), and the levels of its nodes.

#include "platform/audio/pipewire_route_links.h"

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

// Links from our sink's monitor ports of the music to the default output's input ports,
// and from the default input's output ports to our sink's voice channels, each kept right
// while wanted: the registry tells which nodes and ports exist, the "default" metadata
// which devices are the defaults. A change of either makes the links again where they
// differ. The music's channels pair by name (FL to FL, FR to FR), and a mono output takes
// both; the input's left channel goes to the first voice channel and its right to the
// second, and a mono input to both. The links are made without lingering, so they belong
// to our connection and go with it. Every call comes with the loop locked (the events
// arrive on the loop's own thread).
//
// The server does not pass every change of the metadata on: while another client is
// binding it, the server sends the changes only to that newcomer until the newcomer has
// been answered, and the clients bound before miss them. So while the links are wanted,
// the defaults are read afresh every few seconds: a binding of our own gets every value
// again, and a lost change of a default moves the links that much later.
class RouteLinks::Follower {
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
        refreshing_ = false;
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
        update();
    }

    void setLevels(const Levels& levels) {
        levels_ = levels;
        levelNodes_.clear(); // every node is set afresh
        applyLevels();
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

    bool ownMicrophoneWanted() const { return levels_.ownMicrophonePercent > 0; }

    // The defaults are read afresh while our sink is there and any link of it to a default
    // device is wanted.
    void updateTimer() {
        const bool on =
            (wanted_ || ownMicrophoneWanted()) && nodeNamed(kSinkName) != SPA_ID_INVALID;
        if (refresh_ == nullptr || on == refreshing_)
            return;
        refreshing_ = on;
        timespec every{kRefreshSeconds, 0};
        // Both null: the timer stops.
        pw_loop_update_timer(loop_, refresh_, on ? &every : nullptr, on ? &every : nullptr, false);
    }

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
        defaultSource_.clear();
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
        if (subject != PW_ID_CORE)
            return 0;
        const std::string name = key != nullptr ? nameInJson(value) : "";
        if (key == nullptr || std::strcmp(key, "default.audio.sink") == 0)
            self->defaultSink_ = name;
        if (key == nullptr || std::strcmp(key, "default.audio.source") == 0)
            self->defaultSource_ = name;
        self->update();
        return 0;
    }

    uint32_t nodeNamed(const std::string& name) const {
        const auto found = std::find_if(nodes_.begin(), nodes_.end(),
                                        [&](const auto& node) { return node.second == name; });
        return name.empty() || found == nodes_.end() ? SPA_ID_INVALID : found->first;
    }

    // Volumes of one kind for each of a node's channels.
    struct Volumes {
        uint32_t prop; // SPA_PROP_channelVolumes or SPA_PROP_monitorVolumes
        std::vector<float> gains;
    };

    // A node of ours that holds its levels: the binding that sets them, listening to the
    // node's Props. A node made anew is given, a moment after it appears, the volumes its
    // name had last (the session manager restores them): whenever its volumes differ from
    // ours, ours are set again.
    struct LevelNode {
        LevelNode(Proxy bound, std::vector<Volumes> wanted)
            : node(std::move(bound)), volumes(std::move(wanted)) {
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

        void set() const {
            uint8_t buffer[512];
            spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
            spa_pod_frame frame;
            spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
            for (const Volumes& v : volumes) {
                spa_pod_builder_prop(&builder, v.prop, 0);
                spa_pod_builder_array(&builder, sizeof(float), SPA_TYPE_Float, v.gains.size(),
                                      v.gains.data());
            }
            const auto* props = static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &frame));
            pw_node_set_param(self(), SPA_PARAM_Props, 0, props);
        }

        // Whether the node's Props `param` hold other volumes than ours.
        bool differs(const spa_pod* param) const {
            for (const Volumes& v : volumes) {
                const spa_pod_prop* found = spa_pod_find_prop(param, nullptr, v.prop);
                if (found == nullptr)
                    continue;
                float held[SPA_AUDIO_MAX_CHANNELS];
                const uint32_t count =
                    spa_pod_copy_array(&found->value, SPA_TYPE_Float, held, SPA_AUDIO_MAX_CHANNELS);
                if (!std::equal(held, held + count, v.gains.begin(), v.gains.end(),
                                [](float a, float b) { return std::fabs(a - b) <= 1e-4f; }))
                    return true;
            }
            return false;
        }

        static void paramChanged(void* data, int, uint32_t id, uint32_t, uint32_t,
                                 const spa_pod* param) {
            const auto* level = static_cast<const LevelNode*>(data);
            if (id == SPA_PARAM_Props && param != nullptr && level->differs(param))
                level->set();
        }

        Proxy node;
        std::vector<Volumes> volumes;
        spa_hook listener{};
    };

    // Gives the nodes of ours that do not hold their levels yet a binding that holds them.
    // The sink: the speakers' level on its monitor ports (what the links to the speakers
    // carry), the channel's on the music's channels and the own microphone's on the voice
    // channels, each on its way into the mixer. The microphone passes the mix on as it is.
    void applyLevels() {
        const float speakers = gainOf(levels_.speakersPercent);
        const float channel = gainOf(levels_.channelPercent);
        const float voice = gainOf(levels_.ownMicrophonePercent);
        const std::pair<const char*, std::vector<Volumes>> ends[] = {
            {kSinkName,
             {{SPA_PROP_channelVolumes, {channel, channel, voice, voice}},
              {SPA_PROP_monitorVolumes, {speakers, speakers, speakers, speakers}}}},
            {kSourceName, {{SPA_PROP_channelVolumes, {1.0f, 1.0f}}}}};
        for (const auto& [name, volumes] : ends) {
            const uint32_t id = nodeNamed(name);
            if (id == SPA_ID_INVALID || registry_ == nullptr || levelNodes_.contains(id))
                continue;
            Proxy node(static_cast<pw_proxy*>(
                pw_registry_bind(registry(), id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0)));
            if (node != nullptr)
                levelNodes_.emplace(id, std::make_unique<LevelNode>(std::move(node), volumes));
        }
    }

    static bool isVoiceChannel(const std::string& channel) {
        return channel == kVoiceChannels[0] || channel == kVoiceChannels[1];
    }

    // The input ports of `node` that `from` (a port's channel) goes to, among `pairs`.
    template <class Pairs>
    std::vector<uint32_t> inputsOf(uint32_t node, const std::string& from,
                                   const Pairs& pairs) const {
        std::vector<uint32_t> result;
        for (const auto& [in, target] : ports_) {
            if (target.node == node && !target.output && pairs(from, target.channel))
                result.push_back(in);
        }
        return result;
    }

    // The links the graph should have now. To the speakers none while our own sink is the
    // default output (its monitor would feed the sink itself); from the own microphone
    // none while our own microphone or sink is the default input.
    std::vector<Ends> wantedLinks() const {
        const uint32_t sink = nodeNamed(kSinkName);
        const uint32_t output = nodeNamed(defaultSink_);
        const uint32_t input = nodeNamed(defaultSource_);
        const bool toSpeakers =
            wanted_ && sink != SPA_ID_INVALID && output != SPA_ID_INVALID && output != sink;
        const bool fromMicrophone = ownMicrophoneWanted() && sink != SPA_ID_INVALID &&
                                    input != SPA_ID_INVALID && input != sink &&
                                    input != nodeNamed(kSourceName);
        const auto speakerPairs = [](const std::string& from, const std::string& to) {
            return to == from || to == "MONO";
        };
        const auto voicePairs = [](const std::string& from, const std::string& to) {
            return (to == kVoiceChannels[0] && from != "FR") ||
                   (to == kVoiceChannels[1] && from != "FL");
        };
        std::vector<Ends> result;
        for (const auto& [out, port] : ports_) {
            if (!port.output)
                continue;
            std::vector<uint32_t> to;
            if (toSpeakers && port.node == sink && port.monitor && !isVoiceChannel(port.channel))
                to = inputsOf(output, port.channel, speakerPairs);
            else if (fromMicrophone && port.node == input &&
                     (port.channel == "FL" || port.channel == "FR" || port.channel == "MONO"))
                to = inputsOf(sink, port.channel, voicePairs);
            for (const uint32_t in : to)
                result.emplace_back(out, in);
        }
        return result;
    }

    void update() {
        updateTimer();
        const std::vector<Ends> wanted = wantedLinks();
        std::erase_if(links_, [&](const auto& link) {
            return std::find(wanted.begin(), wanted.end(), link.first) == wanted.end();
        });
        for (const Ends& ends : wanted) {
            if (!links_.contains(ends))
                links_.emplace(ends, makeLink(ends));
        }
    }

    // A link to the speakers is passive: the link alone keeps neither node running, so the
    // output can sleep while nothing plays into our sink. The own microphone's is not: the
    // microphone must run whenever the sink does, to be heard.
    Proxy makeLink(const Ends& ends) const {
        const uint32_t from = ports_.at(ends.first).node;
        const std::string values[] = {std::to_string(from), std::to_string(ends.first),
                                      std::to_string(ports_.at(ends.second).node),
                                      std::to_string(ends.second)};
        const bool passive = from == nodeNamed(kSinkName);
        const spa_dict_item items[] = {{PW_KEY_LINK_OUTPUT_NODE, values[0].c_str()},
                                       {PW_KEY_LINK_OUTPUT_PORT, values[1].c_str()},
                                       {PW_KEY_LINK_INPUT_NODE, values[2].c_str()},
                                       {PW_KEY_LINK_INPUT_PORT, values[3].c_str()},
                                       {PW_KEY_OBJECT_LINGER, "false"},
                                       {PW_KEY_LINK_PASSIVE, passive ? "true" : "false"}};
        const spa_dict props{0, std::size(items), items};
        return Proxy(static_cast<pw_proxy*>(pw_core_create_object(
            core_, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props, 0)));
    }

    // How often the defaults are read afresh while links to them are wanted.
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
    std::string defaultSource_;
    std::map<uint32_t, std::string> nodes_;
    std::map<uint32_t, Port> ports_;
    std::map<Ends, Proxy> links_;
    Levels levels_;
    std::map<uint32_t, std::unique_ptr<LevelNode>> levelNodes_; // by node id
    bool wanted_ = false;
    bool refreshing_ = false; // the timer runs
};

RouteLinks::RouteLinks() : follower_(std::make_unique<Follower>()) {}
RouteLinks::~RouteLinks() = default;

void RouteLinks::attach(pw_core* core, pw_loop* loop) {
    follower_->attach(core, loop);
}
void RouteLinks::detach() {
    follower_->detach();
}
void RouteLinks::setWanted(bool on) {
    follower_->setWanted(on);
}
void RouteLinks::setLevels(const Levels& levels) {
    follower_->setLevels(levels);
}

} // namespace audio
