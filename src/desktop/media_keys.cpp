#include "desktop/media_keys.h"

#include "desktop/mpris.h"
#include "desktop/one_program.h"
#include "player/player.h"
#include "shell/forms.h"
#include "shell/qt_text.h"
#include "shell/runtime.h"
#include "text/files.h"

#include <QTimer>
#include <QUrl>
#include <memory>

namespace desktop {

namespace {

// The four play modes as the bus names them: 随机播放 shuffles and never runs out of
// songs, so it loops the playlist; no mode checked stops after a song, as 顺序播放 does
// after the last.
LoopStatus loopOf(player::PlayMode mode) {
    switch (mode) {
    case player::PlayMode::SingleLoop:
        return LoopStatus::Track;
    case player::PlayMode::ListLoop:
    case player::PlayMode::Random:
        return LoopStatus::Playlist;
    case player::PlayMode::Sequential:
    case player::PlayMode::None:
        break;
    }
    return LoopStatus::None;
}

player::PlayMode modeOf(LoopStatus loop) {
    switch (loop) {
    case LoopStatus::Track:
        return player::PlayMode::SingleLoop;
    case LoopStatus::Playlist:
        return player::PlayMode::ListLoop;
    case LoopStatus::None:
        break;
    }
    return player::PlayMode::Sequential;
}

PlaybackStatus statusOf(player::PlayState state) {
    return state == player::PlayState::Playing ? PlaybackStatus::Playing : PlaybackStatus::Stopped;
}

// The song's address from its path as the file system spells it. Every byte outside
// plain ASCII is percent-encoded, so a file name that is not UTF-8 keeps its bytes.
QUrl fileUrl(const Text& path) {
    return QUrl::fromEncoded("file://" +
                             QByteArray::fromStdString(fsPath(path)).toPercentEncoding("/"));
}

// The player as the bus sees it. The state and the song follow the player's
// announcements and are taken as the window shows them then; position and volume are
// read when the bus asks. The commands are the window's own: its buttons' actions and
// its seek bar's.
class ProgramPlayer final : public MprisPlayer, public player::PlayerListener {
  public:
    explicit ProgramPlayer(QDBusConnection bus) : service_(*this, std::move(bus)) {}

    MprisService& service() { return service_; }

    PlaybackStatus status() const override { return status_; }
    std::optional<MprisTrack> track() const override { return track_; }
    qint64 positionUs() const override {
        const int ms = player::positionMs();
        return ms < 0 ? 0 : qint64(ms) * 1000;
    }
    double volume() const override { return player::volumePercent() / 100.0; }
    // 下一曲 with no song started yet starts the first one.
    bool canGoNext() const override { return index() < player::entryCount(); }
    bool canGoPrevious() const override { return index() > 1; }
    LoopStatus loopStatus() const override { return loopOf(player::playMode()); }
    bool shuffle() const override { return player::playMode() == player::PlayMode::Random; }

    void play() override { player::play(); }
    // The program cannot hold a song's place: its 暂停 button stops and rewinds, and a
    // pause from the bus does the same.
    void pause() override { player::stop(); }
    void stop() override { player::stop(); }
    void next() override { player::playNext(); }
    void previous() override { player::playPrevious(); }
    // As a drag of the seek bar, which counts whole seconds. The bus object tells this
    // jump itself.
    void setPosition(qint64 positionUs) override {
        settingPosition_ = true;
        player::seekTo(int(positionUs / 1'000'000));
        settingPosition_ = false;
    }
    void setVolume(double volume) override { player::setVolumePercent(qRound(volume * 100)); }
    // The modes are one choice: a loop status ends shuffling, and shuffling ended leaves
    // the loop status shown before.
    void setLoopStatus(LoopStatus loop) override { player::setPlayMode(modeOf(loop)); }
    void setShuffle(bool on) override {
        if (on)
            player::setPlayMode(player::PlayMode::Random);
        else if (shuffle())
            player::setPlayMode(modeOf(loopStatus()));
    }
    void raise() override { raiseWindows(); }
    // After the bus has its answer; closing the main window ends the program.
    void quit() override {
        postToUi([] { CloseForm(FormId::Main); });
    }

    void songStarted(const player::SongRef& song) override {
        track_ = MprisTrack{song.index, toQt(player::entryTitle(song.index)), fileUrl(song.path),
                            qint64(player::lengthSeconds()) * 1'000'000};
        announceSoon();
    }
    void stateChanged(player::PlayState state) override {
        status_ = statusOf(state);
        announceSoon();
    }
    // When another song follows, its start comes before the announcement goes out.
    void songEnded() override {
        status_ = PlaybackStatus::Stopped;
        announceSoon();
    }
    void volumeChanged() override { announceSoon(); }
    void playModeChanged() override { announceSoon(); }
    // The user's own clicks and drags on the seek bar are jumps too; told once the
    // player is done with the jump.
    void jumped(int) override {
        if (!settingPosition_)
            QTimer::singleShot(0, &context_, [this] { service_.seeked(); });
    }

  private:
    int index() const { return track_ ? track_->index : 0; }

    // One PropertiesChanged after a burst of announcements (a song's end, the next song's
    // start and its playing come in one go), once the player is done with them.
    void announceSoon() {
        if (announcing_)
            return;
        announcing_ = true;
        QTimer::singleShot(0, &context_, [this] {
            announcing_ = false;
            service_.changed();
        });
    }

    QObject context_; // the deferred announcements end with this object
    MprisService service_;
    PlaybackStatus status_ = PlaybackStatus::Stopped;
    std::optional<MprisTrack> track_;
    bool announcing_ = false;
    bool settingPosition_ = false;
};

std::unique_ptr<ProgramPlayer>& running() {
    static std::unique_ptr<ProgramPlayer> player;
    return player;
}

} // namespace

bool startMediaKeys(QString& whyNot) {
    if (running())
        return true;
    auto player = std::make_unique<ProgramPlayer>(QDBusConnection::sessionBus());
    if (!player->service().start(whyNot))
        return false;
    player::subscribe(*player);
    running() = std::move(player);
    return true;
}

void stopMediaKeys() {
    if (!running())
        return;
    player::unsubscribe(*running());
    running().reset();
}

} // namespace desktop
