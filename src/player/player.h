#pragma once
// The player's face to start-up and the other subsystems. The player announces what
// happens to its songs through PlayerListener and answers queries; it never knows who
// listens. User-interface thread only.

#include "text/text.h"

#include <optional>

class Form;

namespace player {

enum class PlayState { Stopped, Playing };

// The checked item of the 模式 menu: what follows the end of a song. None when the user
// cleared the checked item.
enum class PlayMode { None, SingleLoop, ListLoop, Sequential, Random };

// A copy of the current playlist entry.
struct SongRef {
    int index = 0;
    Text path;
    Text lyricLink; // empty when the song has no linked lyric file
};
// What happened to the playlist: entries appended at its end, one removed, or all of them
// replaced (an empty list: all deleted). `titles` are the rows as shown, of the entries
// appended or of the whole new list; `first` is the first entry appended or the one removed.
struct ListChange {
    enum class Kind { Appended, Removed, Replaced };
    Kind kind;
    int first;
    const Array<Text>& titles;
};

// A listener overrides what it cares about; the rest does nothing.
class PlayerListener {
  public:
    virtual ~PlayerListener() = default;
    // The playlist entry `song` was opened and started.
    virtual void songStarted(const SongRef& /*song*/) {}
    // Entry `index` was to start, but its file is gone; nothing else changed.
    virtual void songMissing(int /*index*/) {}
    virtual void stateChanged(PlayState /*state*/) {}
    // Every half second while the song is followed: where it stands (-1 when the engine
    // cannot say).
    virtual void positionChanged(int /*ms*/) {}
    // The song was played from `seconds` on (the seek bar, or the desktop's media widgets).
    virtual void jumped(int /*seconds*/) {}
    // The current song played to its end; the next one (if any) starts after this returns.
    virtual void songEnded() {}
    // The volume changed (volumePercent() tells the new one).
    virtual void volumeChanged() {}
    // Another play mode was chosen (playMode() tells which), in the menu or by setPlayMode.
    virtual void playModeChanged() {}
    virtual void listChanged(const ListChange& /*change*/) {}
};

// Listeners are told in the order they subscribed. A listener must stay alive until it
// unsubscribes; subscribing twice has no effect.
void subscribe(PlayerListener& listener);
void unsubscribe(PlayerListener& listener);

// Empty when no entry is current.
std::optional<SongRef> currentSong();
// 1-based index of the current entry, 0 = none; after deletions it can point past the
// end until the next song starts.
int currentIndex();

// Of the open song, -1 when the engine cannot say. Exact to a millisecond or two when
// asked again within 20 ms (the engine then knows when its last step of the position
// arrived); after a longer pause the answer may trail the song by up to 50 ms.
int positionMs();
// As last announced: Stopped before the first song, after a stop and after a song's end.
PlayState playState();
int lengthSeconds(); // of the song started last, 0 before the first

// The 播放 and 暂停 actions: play from where the song stands; stop and rewind.
void play();
void stop();
// The 上一曲 and 下一曲 actions, and a jump within the current song (whole seconds).
void playPrevious();
void playNext();
void seekTo(int seconds);
// What follows the end of a song; setting a mode announces it when it changed.
PlayMode playMode();
void setPlayMode(PlayMode mode);

// What plays after a command line that named no song that could be added.
enum class WithoutSongs { PlayLastEntry, KeepPlaying };
// Files named on a command line, this program's own or a later start's handed over: in
// order, a song is added (a song already in the playlist keeps its one row), a folder
// gives its MP3 files as 添加文件夹 does (read on a thread of its own, the songs added
// once it is read); files that are missing, unreadable or no songs are left out and told
// in one message. Then the last song named plays; without one, `withoutSongs` decides.
void openSongs(const Array<Text>& paths, WithoutSongs withoutSongs);

// Links `path` to entry `index` and saves the list; false when there is no such entry.
bool linkLyricFile(int index, const Text& path);

// The volume, 0..100 (30 at first); setting it changes the engine's volume and announces it.
int volumePercent();
void setVolumePercent(int percent);
// The entries of the playlist, and entry `index`'s title as its row shows it (1-based;
// empty when there is none).
int entryCount();
Text entryTitle(int index);

// Builds the player's panel into the main window `window` and connects its handlers
// (the main window's panel builder), with the files dropped on the window.
void buildPanel(Form& window);
// Back to no playlist, no current song, no length, nothing followed (start-up, clean-up,
// tests).
void resetState();

} // namespace player
