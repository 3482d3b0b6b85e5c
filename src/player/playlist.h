#pragma once
// The playlist: the player's model of it, mirrored row by row in the list box 列表框1,
// and kept in the list file beside the executable. Player-internal: other subsystems
// use player/player.h.

#include "player/list_file.h"
#include "text/text.h"

#include <utility>

namespace player {

// One entry per row of 列表框1 (entry N = row N-1), each with its linked lyric file
// (kNoLyricLink when none), and the current entry.
class Playlist {
  public:
    int count() const { return paths_.count(); }
    // 1-based; 0 = none. After deletions it can point past the end until the next
    // song starts.
    int current() const { return current_; }
    void setCurrent(int index) { current_ = index; }
    const Text& path(int index) const { return paths_[index]; }
    const Text& lyricLink(int index) const { return links_[index]; }
    void setLyricLink(int index, Text link) { links_[index] = std::move(link); }
    void add(Text path, Text link) {
        paths_.add(std::move(path));
        links_.add(std::move(link));
    }
    void remove(int index) {
        paths_.remove(index);
        links_.remove(index);
    }
    // The entries; the current index stays, as loading a list or deleting all keeps it.
    void replace(Array<Text> paths, Array<Text> links) {
        paths_ = std::move(paths);
        links_ = std::move(links);
    }
    void clear() { replace({}, {}); }
    const Array<Text>& paths() const { return paths_; }
    const Array<Text>& links() const { return links_; }

  private:
    Array<Text> paths_;
    Array<Text> links_;
    int current_ = 0;
};

// The program's one playlist. The player's handlers change it.
Playlist& playlist();

} // namespace player

// Appends a song; without keepLink the song gets no linked lyric file.
void addSong(const Text& path, const Text& link, bool keepLink);
// Writes the whole playlist to the list file, replacing it atomically, on a worker
// thread (returns at once). A failed save is told once, with its reason; the old file
// stays whole. After a load that did not read the list file, that file is first
// renamed to a backup (Tovrik播放列表.bak, or a numbered one), never overwritten.
void saveList();
// Returns once the saves handed over are on disk (or have failed and been told).
void waitForListSaved();
// Replaces the playlist by the list file's songs. A missing or empty file changes
// nothing; a file that cannot be read, or is no list, is reported, with the backup
// name it will be kept under, and changes nothing.
void loadList();
// A dropped file (or a command-line argument): an MP3 is added and played at once.
void addDroppedFile(const Text& text);

// "Tovrik播放列表" in the program's folder.
Text listFilePath();

// The commands of the 添加 and 删除 menus.
void addFiles();
void addFolder();
void deleteSelectedSong();
void deleteAllSongs();
