#pragma once
// The player on the session bus as an MPRIS 2 media player, so that media keys and the
// desktop's media widgets see and drive it. The bus side knows the player only through
// MprisPlayer; whoever owns the player calls MprisService::changed() when something the
// bus shows may have changed. User-interface thread only.

#include <QDBusConnection>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace desktop {

inline constexpr char kMprisServiceName[] = "org.mpris.MediaPlayer2.tovrik";

enum class PlaybackStatus { Stopped, Playing, Paused };
// What follows a song's end: stop after the last (None), the same song again (Track),
// the whole list again (Playlist).
enum class LoopStatus { None, Track, Playlist };

// The song the player follows.
struct MprisTrack {
    int index = 0;       // 1-based playlist entry; the track's name on the bus is made from it
    QString title;       // as the playlist shows it
    QUrl url;            // where the song's file is
    qint64 lengthUs = 0; // 0 when the length is not known (the song cannot be sought then)
};

// What the bus may ask of the player and tell it to do. The commands act as the player's
// own buttons do; one that has nothing to act on (no next song, no song at all) does
// nothing.
class MprisPlayer {
  public:
    virtual ~MprisPlayer() = default;

    virtual PlaybackStatus status() const = 0;
    // Empty when no song is current.
    virtual std::optional<MprisTrack> track() const = 0;
    virtual qint64 positionUs() const = 0;
    virtual double volume() const = 0; // 0 (silent) to 1 (full)
    virtual bool canGoNext() const = 0;
    virtual bool canGoPrevious() const = 0;
    virtual LoopStatus loopStatus() const = 0;
    virtual bool shuffle() const = 0; // the next song is chosen at random

    virtual void play() = 0;
    virtual void pause() = 0; // a player that cannot hold its place may stop instead
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    // Only called with 0 <= positionUs <= the current track's length.
    virtual void setPosition(qint64 positionUs) = 0;
    // Only called with 0 <= volume <= 1.
    virtual void setVolume(double volume) = 0;
    virtual void setLoopStatus(LoopStatus status) = 0;
    virtual void setShuffle(bool on) = 0;
    virtual void raise() = 0; // brings the main window to the front
    virtual void quit() = 0;  // ends the program as closing its main window does
};

class MprisObject;

// Serves one MprisPlayer on one bus connection, from start() until it is destroyed.
class MprisService {
  public:
    MprisService(MprisPlayer& player, QDBusConnection bus);
    ~MprisService();
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    // Puts the player on the bus under kMprisServiceName. False, with the reason in
    // `whyNot`, when there is no bus or another program holds the name; the service then
    // stays off the bus and the player runs as without it.
    [[nodiscard]] bool start(QString& whyNot);
    // Something the bus shows may have changed: the player's properties that differ from
    // the ones last announced go out in one PropertiesChanged signal (none when nothing
    // differs, so calling it too often costs nothing).
    void changed();
    // The position jumped (a seek, not the song playing on): tells the bus where it stands.
    void seeked();

  private:
    std::unique_ptr<MprisObject> object_;
    bool started_ = false;
};

} // namespace desktop
