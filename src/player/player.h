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

// A listener overrides what it cares about; the rest does nothing.
class PlayerListener {
  public:
    virtual ~PlayerListener() = default;
    // Playlist entry `index` (1-based) was opened and started; `path` is its file.
    virtual void songStarted(int /*index*/, const Text& /*path*/) {}
    virtual void stateChanged(PlayState /*state*/) {}
    // The current song played to its end; the next one (if any) starts after this returns.
    virtual void songEnded() {}
    // The volume changed (volumePercent() tells the new one).
    virtual void volumeChanged() {}
    // The user clicked or dragged the seek bar; the song plays from there once the move
    // has been handled.
    virtual void userSeeked() {}
    // Another play mode was chosen (playMode() tells which), in the menu or by setPlayMode.
    virtual void playModeChanged() {}
};

// Listeners are told in the order they subscribed. A listener must stay alive until it
// unsubscribes; subscribing twice has no effect.
void subscribe(PlayerListener& listener);
void unsubscribe(PlayerListener& listener);

// A copy of the current playlist entry.
struct SongRef {
    int index = 0;
    Text path;
    Text lyricLink; // empty when the song has no linked lyric file
};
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
// The 模式 menu's checked item; setting one checks it alone, as choosing it in the menu does.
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

// The volume's slider, 0..100; setting it changes the engine's volume as the slider does.
int volumePercent();
void setVolumePercent(int percent);
// The rows of the playlist as shown, and row `index` (1-based; empty when there is none).
int entryCount();
Text entryTitle(int index);

// Builds the player's panel into the main window `window` and connects its handlers
// (the main window's panel builder), with the files dropped on the window.
void buildPanel(Form& window);
// Back to no playlist, no current song, no length (start-up, clean-up, tests).
void resetState();

} // namespace player
