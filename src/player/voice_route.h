#pragma once
// The player's side of the virtual microphone: which output the player plays to while the
// voice route is switched on, off, or its sound server goes and comes back, and how loud
// each end is. While the music goes into the route the player plays at full volume and the
// route sets the levels: the player's volume at the speakers, the music's own level and
// the user's own microphone's in the channel, so none moves another. Pure logic over the
// route and the media layer; what the user must know is handed to `say` (GBK).
// User-interface thread only: the route's watcher must post serverChanged() here.

#include "platform/audio/audio_route.h"
#include "platform/mci/mci.h"

#include <functional>
#include <string>

namespace player {

// Said when the server went away while the music played into the route.
inline constexpr const char* kServerLostText = "声音服务器不在了，音乐改从默认输出播放";

class VoiceRoute {
  public:
    using Say = std::function<void(const std::string&)>;
    // `route` and `mci` must outlive this object.
    VoiceRoute(audio::AudioRoute& route, mci::Mci& mci, Say say);

    bool available() const { return route_.server() != audio::Server::None; }
    std::string unavailableReason() const { return route_.unavailableReason(); }

    // Builds the route and sends the player's sound into it. False when the route was
    // refused (the output stays as it was and the user is told why); a route the server
    // will build when it returns counts as refused until then.
    [[nodiscard]] bool turnOn(bool alsoToSpeakers);
    // Back to the default output first, then the route goes (a game holding the
    // microphone open just loses it).
    void turnOff();
    // Whether the user also hears the music; live while the route is up.
    void setAlsoToSpeakers(bool on);
    // What the route's watcher reported.
    void serverChanged(audio::ServerChange change);
    // Whether every song is evened out to one loudness while the music plays into the
    // route (so at first); live. The user's own listening is never evened out.
    void setNormalised(bool on);
    // The player's volume (0..100), which the speakers keep while the music goes into the
    // route; live.
    void setPlayerVolume(int percent);
    // The music's level in the channel (percent, 100 at first); live.
    void setChannelVolume(int percent);
    // Whether the route can mix the user's own microphone (the system's default input)
    // into the channel, and its level there (percent; 0, as at first: not mixed in); live.
    bool mixesOwnMicrophone() const { return route_.mixesOwnMicrophone(); }
    void setOwnMicrophoneVolume(int percent);

    // Whether the player plays into the route now.
    bool playsIntoRoute() const { return intoRoute_; }

  private:
    // Sends the sound into the route; false (route taken down, user told) if the media
    // layer does not know the route's output.
    bool playIntoRoute();
    // Hands the levels to the route; the user is told when the server refused them.
    void applyLevels();
    // Back to the default output at the player's volume, the songs as they were mastered.
    void playToDefault();

    audio::AudioRoute& route_;
    mci::Mci& mci_;
    Say say_;
    bool intoRoute_ = false;
    bool normalised_ = true;
    audio::Levels levels_;
};

} // namespace player
