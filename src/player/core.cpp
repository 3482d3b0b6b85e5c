#include "player/core.h"

#include "player/announce.h"
#include "player/media_player.h"
#include "player/player_logic.h"
#include "player/playlist.h"
#include "player/playlist_model.h"
#include "shell/runtime.h"
#include "text/files.h"
#include "text/numbers.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>

namespace player {

namespace {

constexpr int kFollowIntervalMs = 500;

// What the core owns besides the playlist (player/playlist_model.h) and the engine
// (mediaPlayer()).
struct Core {
    int lengthSeconds = 0; // of the song started last
    PlayMode mode = PlayMode::Sequential;
    int volume = 30;
    // The song started last was refused by the engine: it ends at the first tick.
    bool refused = false;
    // Counts the commands sent to the engine. An end the engine told is taken only when
    // no command came after it: a song stopped, jumped in or replaced meanwhile did not end.
    std::atomic<unsigned> commands = 0;
    QTimer* follow = nullptr; // made with the application, on its thread
    bool endHandlerInstalled = false;
    StartGate* gate = nullptr;
};

Core& core() {
    static Core state;
    return state;
}

// The engine, with its end of song handed to this thread. The layer tells the end while it
// takes no command, so reading the count there orders the news before any later command.
MediaPlayer& engine() {
    Core& c = core();
    if (!c.endHandlerInstalled) {
        c.endHandlerInstalled = true;
        mediaPlayer().setEndHandler([] {
            const unsigned seen = core().commands.load();
            postToUi([seen] {
                if (seen == core().commands.load())
                    songEnded();
            });
        });
    }
    return mediaPlayer();
}

// After each command the engine was sent for the song.
void sent() {
    core().commands.fetch_add(1);
}

// Waits as long as the gate asks before the engine starts. False when another command
// came meanwhile, or the program is ending: the start that waited is dropped.
bool leadIn() {
    const int ms = core().gate ? core().gate->beforeEngineStarts() : 0;
    if (ms <= 0)
        return true;
    const unsigned seen = core().commands.load();
    const auto overtaken = [seen] { return core().commands.load() != seen; };
    Delay(ms, overtaken);
    return !overtaken() && !programEnding();
}

QTimer& followTimer() {
    Core& c = core();
    if (!c.follow) {
        c.follow = new QTimer(QCoreApplication::instance());
        QObject::connect(c.follow, &QTimer::timeout, c.follow, followTick);
    }
    return *c.follow;
}

} // namespace

void followTick() {
    if (core().refused) {
        songEnded();
        return;
    }
    announcePosition(engine().position());
}

bool followingSong() {
    return core().follow && core().follow->isActive();
}

void followSong(bool on) {
    if (on)
        followTimer().start(kFollowIntervalMs);
    else if (core().follow)
        core().follow->stop();
}

void playSong(int index) {
    if (index < 1 || index > playlist().count())
        return;
    if (!PathExists(playlist().path(index))) {
        announceSongMissing(index);
        return;
    }
    if (!leadIn())
        return;
    Core& c = core();
    MediaPlayer& player = engine();
    // A song that does not open does not play either: play answers false below.
    static_cast<void>(player.open(playlist().path(index)));
    const bool playing = player.play(-1);
    sent();
    c.refused = !playing;
    followSong(true);
    player.setVolume(c.volume, c.volume);
    playlist().setCurrent(index);
    c.lengthSeconds = player.lengthSeconds();
    announceSongStarted(*currentSong());
    if (playing)
        announceState(PlayState::Playing);
}

void songEnded() {
    followSong(false);
    core().refused = false;
    announceSongEnded();
    const SongEnd end =
        songAfterEnd(core().mode, playlist().current(), playlist().count(), [](int low, int high) {
            SeedRandom();
            return RandomNumber(low, high);
        });
    playlist().setCurrent(end.currentSong);
    if (end.next > 0)
        playSong(end.next);
}

void playPrevious() {
    playSong(playlist().current() - 1);
}

void playNext() {
    playSong(playlist().current() + 1);
}

void seekTo(int seconds) {
    if (playlist().current() <= 0 || !leadIn())
        return;
    const bool playing = engine().play(seconds * 1000);
    sent();
    if (playing)
        announceState(PlayState::Playing);
    followSong(true);
    announceJump(seconds);
}

int positionMs() {
    return engine().position();
}

int lengthSeconds() {
    return core().lengthSeconds;
}

void play() {
    if (!leadIn())
        return;
    const bool playing = engine().play(-1);
    sent();
    if (playing)
        announceState(PlayState::Playing);
}

void stop() {
    const bool stopped = engine().stop();
    sent();
    if (stopped)
        announceState(PlayState::Stopped);
}

PlayMode playMode() {
    return core().mode;
}

void setPlayMode(PlayMode mode) {
    if (mode == core().mode)
        return;
    core().mode = mode;
    announcePlayModeChanged();
}

int volumePercent() {
    return core().volume;
}

void setVolumePercent(int percent) {
    if (percent == core().volume)
        return;
    core().volume = percent;
    engine().setVolume(percent, percent);
    announceVolumeChanged();
}

int entryCount() {
    return playlist().count();
}

Text entryTitle(int index) {
    if (index < 1 || index > playlist().count())
        return {};
    return FileName(playlist().path(index));
}

void appendEntries(const Array<Text>& paths, const Array<Text>& links) {
    if (paths.empty())
        return;
    const int first = playlist().count() + 1;
    Array<Text> titles;
    titles.reserve(paths.count());
    for (int i = 1; i <= paths.count(); ++i) {
        playlist().add(paths[i], links[i]);
        titles.add(FileName(paths[i]));
    }
    announceListChanged({ListChange::Kind::Appended, first, titles});
}

void removeEntry(int index) {
    const SongDeletion deletion = afterDeletingSong(index, playlist().current());
    if (deletion.stopPlayback)
        stop();
    playlist().setCurrent(deletion.currentSong);
    playlist().remove(index);
    announceListChanged({ListChange::Kind::Removed, index, {}});
}

void replaceEntries(Array<Text> paths, Array<Text> links, Array<Text> titles) {
    playlist().replace(std::move(paths), std::move(links));
    announceListChanged({ListChange::Kind::Replaced, 1, titles});
}

void setStartGate(StartGate* gate) {
    core().gate = gate;
}

void resetState() {
    cancelListLoad();
    playlist().clear();
    playlist().setCurrent(0);
    followSong(false);
    core().lengthSeconds = 0;
    core().refused = false;
    resetPlayState();
}

} // namespace player
