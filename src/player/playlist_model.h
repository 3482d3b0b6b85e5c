#pragma once
// The player's model of the playlist: the entries and the current one. Pure; the
// player's handlers change it, other subsystems read it through player/player.h.

#include "player/list_file.h"
#include "player/shared_array.h"
#include "text/text.h"

#include <functional>
#include <utility>

namespace player {

// The entries as they stood at one moment, kept however the playlist changes later;
// taking one costs next to nothing, and it may be read on another thread.
struct PlaylistSnapshot {
    SharedArray<Text> paths;
    SharedArray<Text> links;
};

// One entry per row of 列表框1 (entry N = row N-1), each with its linked lyric file
// (kNoLyricLink when none), and the current entry.
class Playlist {
  public:
    int count() const { return paths_->count(); }
    // 1-based; 0 = none. After deletions it can point past the end until the next
    // song starts.
    int current() const { return current_; }
    void setCurrent(int index) { current_ = index; }
    const Text& path(int index) const { return (*paths_)[index]; }
    const Text& lyricLink(int index) const { return (*links_)[index]; }
    void setLyricLink(int index, Text link) { links_.edit()[index] = std::move(link); }
    void add(Text path, Text link) {
        paths_.edit().add(std::move(path));
        links_.edit().add(std::move(link));
    }
    void remove(int index) {
        paths_.edit().remove(index);
        links_.edit().remove(index);
    }
    // The entries; the current index stays, as loading a list or deleting all keeps it.
    void replace(Array<Text> paths, Array<Text> links) {
        paths_ = SharedArray<Text>(std::move(paths));
        links_ = SharedArray<Text>(std::move(links));
    }
    void clear() { replace({}, {}); }
    const Array<Text>& paths() const { return *paths_; }
    const Array<Text>& links() const { return *links_; }
    PlaylistSnapshot snapshot() const { return {paths_, links_}; }

  private:
    SharedArray<Text> paths_;
    SharedArray<Text> links_;
    int current_ = 0;
};

// The program's one playlist. The player's handlers change it.
Playlist& playlist();

// Entries still on their way (a list file read on another thread): the first call of
// playlist() after this runs `settle` before it returns, so the playlist is never read
// or changed without them. An empty function cancels the one waiting.
void settleBeforeUse(std::function<void()> settle);

} // namespace player
