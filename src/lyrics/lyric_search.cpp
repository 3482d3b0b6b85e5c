#include "lyrics/lyric_search.h"

#include "lyrics/line_follower.h"
#include "lyrics/lyric_display.h"
#include "lyrics/lyric_file.h"
#include "lyrics/lyrics.h"
#include "lyrics/lyrics_window.h"
#include "player/player.h"
#include "shell/runtime.h"
#include "text/files.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace lyrics {

namespace {

// Touched on the user-interface thread only: it starts searches and applies results.
unsigned searchGeneration = 0;
std::atomic<int> searchesRunning{0};

// Finished searches leave their results here, keyed by generation, and the
// user-interface thread collects them. The lock hands each result over explicitly
// rather than through the event queue's internals, which thread checkers cannot see.
class ResultMailbox {
  public:
    void deliver(unsigned generation, LyricSearchResult result) {
        std::lock_guard lock(mutex_);
        results_.insert_or_assign(generation, std::move(result));
    }
    LyricSearchResult collect(unsigned generation) {
        std::lock_guard lock(mutex_);
        auto node = results_.extract(generation);
        return node ? std::move(node.mapped()) : LyricSearchResult{};
    }

  private:
    std::mutex mutex_;
    std::map<unsigned, LyricSearchResult> results_;
};

ResultMailbox& mailbox() {
    // Never destroyed: a detached search may still deliver while the program ends.
    static auto* m = new ResultMailbox;
    return *m;
}

Text withLrcExtension(const Text& path) {
    return TextLeft(path, TextLength(path) - 3) + "lrc";
}

// `path` as it stands, or else a file beside it whose name differs only in the case of
// its "lrc" extension (".LRC", ".Lrc"), the first in name order; "" when neither exists.
Text existingLyricPath(const Text& path) {
    if (PathExists(path))
        return path;
    const Text name = FileName(path);
    const Text folder = TextLeft(path, TextLength(path) - TextLength(name)); // with its "/"
    const Text base = TextLeft(name, TextLength(name) - 3);
    Array<Text> names = ListFiles(folder, "*.lrc");
    std::sort(names.begin(), names.end());
    for (const Text& other : names)
        if (other.size() == name.size() && other.compare(0, base.size(), base) == 0)
            return folder + other;
    return {};
}

void showSearchStarted() {
    // No update may draw the previous song's lines while this song's are looked for.
    stopFollowingLyrics();
    LyricsForm* window = lyricsForm();
    if (!window)
        return;
    setCaption(window->标签, "正在搜索歌词...");
    window->标签->show();
    window->没有找到->hide();
    clearLyricLabels();
}

void showSearchResult(LyricSearchResult result) {
    // A file that yields nothing to show counts as no file: the not-found state, from
    // which the user can link another.
    const bool shown = result.found && result.timeline && !result.timeline->empty();
    if (result.timeline)
        publishLyricTimeline(std::move(*result.timeline));
    LyricsForm* window = lyricsForm();
    if (shown) {
        if (window)
            window->没有找到->hide();
        updateLyricDisplay(player::positionMs(), true);
        followLyrics();
        if (window)
            window->标签->hide();
    } else {
        stopFollowingLyrics();
        if (window) {
            // The timeline left in place is no longer drawn, nor are lines shown before a
            // file was linked.
            clearLyricLabels();
            window->标签->hide();
            window->没有找到->show();
        }
    }
}

} // namespace

LyricSearchRequest lyricSearchSnapshot(const std::optional<player::SongRef>& song) {
    LyricSearchRequest request;
    request.folder = settings().folder;
    if (song) {
        request.validSong = true;
        request.songPath = song->path;
        request.link = song->lyricLink;
    }
    return request;
}

Text findLyricFile(const LyricSearchRequest& request) {
    if (!request.validSong)
        return {};
    if (!request.link.empty() && PathExists(request.link))
        return request.link;
    Text found = existingLyricPath(withLrcExtension(request.songPath));
    // No lyrics folder is no place to look: an empty folder must not become the current one.
    if (found.empty() && !request.folder.empty())
        found = existingLyricPath(request.folder + withLrcExtension(FileName(request.songPath)));
    return found;
}

LyricSearchResult runLyricSearch(const LyricSearchRequest& request) {
    LyricSearchResult result;
    Text path = findLyricFile(request);
    if (path.empty())
        return result;
    result.found = true;
    loadLyricFile(path, result.timeline);
    return result;
}

void searchLyrics() {
    ++searchGeneration;
    showSearchStarted();
    showSearchResult(runLyricSearch(lyricSearchSnapshot()));
}

void startLyricSearch(const std::optional<player::SongRef>& song) {
    const unsigned generation = ++searchGeneration;
    showSearchStarted();
    LyricSearchRequest request = lyricSearchSnapshot(song);
    ++searchesRunning;
    bool started = StartThread([generation, request] {
        mailbox().deliver(generation, runLyricSearch(request));
        postToUi([generation] {
            // Collected even when superseded, so that nothing stays behind.
            LyricSearchResult result = mailbox().collect(generation);
            if (generation == searchGeneration)
                showSearchResult(std::move(result));
        });
        --searchesRunning;
    });
    if (!started) {
        // No thread to be had: search here rather than leave "searching" up for ever.
        --searchesRunning;
        showSearchResult(runLyricSearch(request));
    }
}

int lyricSearchesRunning() {
    return searchesRunning.load();
}

void linkLyricFile() {
    LyricsForm* window = lyricsForm();
    if (!window)
        return;
    // The dialog runs on a copy: the window could close while the dialog is up.
    CommonDialog dialog = window->通用对话框1;
    dialog.type = 0;
    dialog.title = "打开歌词文件";
    dialog.filter = "歌词文件（*.lrc）|*.lrc";
    bool chosen = OpenFileDialog(dialog, window);
    if ((window = lyricsForm()))
        window->通用对话框1 = dialog;
    if (!chosen)
        return;
    const std::optional<player::SongRef> song = player::currentSong();
    if (!song)
        return;
    Text path = dialog.fileName;
    player::linkLyricFile(song->index, path);
    // The user's choice wins over a search still running for this song.
    ++searchGeneration;
    LyricSearchResult result;
    loadLyricFile(path, result.timeline);
    result.found = result.timeline.has_value(); // the chosen file exists
    showSearchResult(std::move(result));
}

} // namespace lyrics
