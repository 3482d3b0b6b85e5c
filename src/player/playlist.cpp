#include "player/playlist.h"

#include "platform/paths/paths.h"
#include "platform/paths/program_folders.h"
#include "player/core.h"
#include "player/list_file.h"
#include "player/player.h"
#include "player/player_logic.h"
#include "shell/background_writer.h"
#include "shell/dialogs.h"
#include "shell/forms.h"
#include "shell/notes.h"
#include "shell/runtime.h"
#include "shell/save_report.h"
#include "text/files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace player {

namespace {

// A list file that was there but not read: before the next save puts the playlist in
// its place, it is renamed to this backup, never overwritten. Empty when none waits.
Text pendingBackup;
Text pendingBackupOf; // the list file it is for
SaveReport listSaveReport("播放列表", "列表文件");

void saveFinished(int error) {
    listSaveReport.finished(error, listFilePath());
}

BackgroundWriter& listWriter() {
    static BackgroundWriter writer(saveFinished);
    return writer;
}

// Why the list file was not read, for the load failure message; empty for a file that
// is no list (the header is wrong).
Text refusal(ReadError read, int code, ListFileResult parsed) {
    switch (read) {
    case ReadError::None:
    case ReadError::Missing:
        break;
    case ReadError::NotAFile:
        return "列表文件不是普通文件。";
    case ReadError::NoPermission:
        return "没有读取列表文件的权限。";
    case ReadError::LineTooLong:
        return "列表文件里有一行超过 " + ToText(kMaxListLine) + " 字节，不是播放列表。";
    case ReadError::Failed:
        return "读取列表文件时出错：" + ErrorText(code) + "。";
    }
    if (parsed == ListFileResult::LineTooLong)
        return "列表文件里有一行超过 " + ToText(kMaxListLine) + " 字节，不是播放列表。";
    return {};
}

// Adds to `message` one part of what was left out: `heading`, how many, and the first
// few of `paths`, their line breaks shown as \r and \n.
void tellLeftOut(Text& message, const Text& heading, const Array<Text>& paths) {
    constexpr int kNamed = 5;
    if (paths.empty())
        return;
    if (!message.empty())
        message += "\r\n\r\n";
    message += heading + "（" + ToText(paths.count()) + " 个）：";
    for (int i = 1; i <= paths.count() && i <= kNamed; ++i)
        message += "\r\n" + ReplaceText(ReplaceText(paths[i], "\r", "\\r"), "\n", "\\n");
    if (paths.count() > kNamed)
        message += "\r\n……";
}

void showLeftOut(const Text& message) {
    if (!message.empty())
        ShowMessage(message, MB_OK | MB_EXCLAMATION, "错误！");
}

// The songs of `paths` that the list file can hold. The others are left out and told
// in `message`.
Array<Text> storableSongs(const Array<Text>& paths, Text& message) {
    Array<Text> kept;
    Array<Text> refused;
    for (const Text& path : paths)
        (fitsListFile(path) ? kept : refused).add(path);
    tellLeftOut(message, "歌曲的文件名里有换行符，播放列表无法保存它，没有添加", refused);
    return kept;
}

// storableSongs, the others named in a message of their own.
Array<Text> storableSongs(const Array<Text>& paths) {
    Text message;
    Array<Text> kept = storableSongs(paths, message);
    showLeftOut(message);
    return kept;
}

} // namespace

bool linkLyricFile(int index, const Text& path) {
    if (index < 1 || index > playlist().count())
        return false;
    playlist().setLyricLink(index, path);
    saveList();
    return true;
}

Text listFilePath() {
    return DataDirectory() + "/" + "Tovrik播放列表";
}

void appendSongs(const Array<Text>& paths) {
    Array<Text> links;
    links.reserve(paths.count());
    for (int i = 0; i < paths.count(); ++i)
        links.add(Text(kNoLyricLink));
    appendEntries(paths, links);
}

namespace {

// A list file as read, before it is applied to the playlist.
struct ReadList {
    ReadError read = ReadError::Missing;
    int code = 0;
    ListFileResult parsed = ListFileResult::NoContent;
    Array<Text> paths;
    Array<Text> links;
    Array<Text> names; // the rows of 列表框1
};

// Reads and parses the list file at `path`; touches nothing else, so it may run on any
// thread.
ReadList readListFile(const Text& path) {
    ReadList list;
    Bytes bytes;
    list.read = ReadFile(path, bytes, kMaxListLine, &list.code);
    if (list.read == ReadError::Missing)
        return list;
    list.parsed = list.read == ReadError::None ? parseListFile(bytes, list.paths, list.links)
                                               : ListFileResult::WrongHeader;
    list.names.reserve(list.paths.count());
    for (const Text& path : list.paths)
        list.names.add(FileName(path));
    return list;
}

void applyList(ReadList list) {
    pendingBackup.clear();
    if (list.read == ReadError::Missing || list.parsed == ListFileResult::NoContent)
        return;
    if (list.parsed != ListFileResult::Read) {
        pendingBackup = BackupPath(listFilePath());
        pendingBackupOf = listFilePath();
        // Read at start-up, which nobody may be watching: a note, not a box to click.
        ShowNote("列表载入失败！" + refusal(list.read, list.code, list.parsed) +
                 "\r\n原来的列表文件不会被覆盖：下次保存播放列表之前，它会改名为“" +
                 FileName(pendingBackup) + "”。");
        return;
    }
    replaceEntries(std::move(list.paths), std::move(list.links), std::move(list.names));
}

// The list file being read by startListLoad; invalid when none is.
std::future<ReadList> loading;

void finishListLoad() {
    if (!loading.valid())
        return;
    settleBeforeUse({});
    applyList(loading.get());
}

} // namespace

void saveList() {
    finishListLoad(); // a list still being read is in the playlist before it is saved
    if (pendingBackupOf != listFilePath())
        pendingBackup.clear();
    if (!pendingBackup.empty()) {
        listWriter().wait(); // nothing may write the list file while it is moved
        if (PathExists(listFilePath())) {
            if (int error = MoveToBackup(listFilePath(), pendingBackup)) {
                saveFinished(error); // the unread file stays; so does the plan to keep it
                return;
            }
        }
        pendingBackup.clear();
    }
    if (int error = paths::ensureDirectory(fsPath(DataDirectory()))) {
        saveFinished(error);
        return;
    }
    // The worker formats the list from a snapshot: a change made meanwhile goes into the
    // next save, never into this one.
    listWriter().write(listFilePath(), [songs = playlist().snapshot()] {
        return formatListFile(*songs.paths, *songs.links);
    });
}

void waitForListSaved() {
    listWriter().wait();
}

void startListLoad() {
    cancelListLoad();
    auto promise = std::make_shared<std::promise<ReadList>>();
    loading = promise->get_future();
    settleBeforeUse(finishListLoad);
    auto read = [promise, path = listFilePath()] {
        ReadList list = readListFile(path);
        // Posted before the result is handed over: once cancelListLoad has seen the
        // result, this thread no longer reaches into the application. The posted call
        // waits for the result if it runs first; one left over from a cancelled load
        // applies the load started after it early, never late and never twice.
        postToUi(finishListLoad);
        promise->set_value(std::move(list));
    };
    if (!StartThread(read))
        read();
}

void cancelListLoad() {
    settleBeforeUse({});
    if (loading.valid())
        loading.wait();
    loading = {};
}

namespace {

// What the files a user named (dropped, or given on a command line) turned out to be;
// every path made absolute.
struct NamedFiles {
    Array<Text> songs; // in the order named, a folder's songs in its place
    Array<Text> missing;
    Array<Text> unreadable;
    Array<Text> notSongs;
    Array<Text> songlessFolders;
};

bool isFolder(const Text& path) {
    struct stat info {};
    return ::stat(fsPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A regular file this program may open for reading.
bool readableFile(const struct stat& info, const std::string& onDisk) {
    if (!S_ISREG(info.st_mode))
        return false; // a FIFO would hold the media engine, a device may do anything
    const int fd = ::open(onDisk.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Looks at each named path on the file system; touches nothing else, so it may run on
// any thread. A folder gives its MP3 files as 添加文件夹 takes them.
NamedFiles sortNamedFiles(const Array<Text>& named) {
    NamedFiles files;
    for (const Text& name : named) {
        const Text path = AbsolutePath(name);
        const std::string onDisk = fsPath(path);
        struct stat info {};
        if (::stat(onDisk.c_str(), &info) != 0) {
            const int error = errno;
            (error == ENOENT || error == ENOTDIR ? files.missing : files.unreadable).add(path);
        } else if (S_ISDIR(info.st_mode)) {
            const Text folder = TextRight(path, 1) == "/" ? path : path + "/";
            const Array<Text> songs = ListFiles(folder, "*.mp3");
            if (songs.empty())
                files.songlessFolders.add(path);
            for (const Text& song : songs)
                files.songs.add(folder + song);
        } else if (!isDroppedSong(path)) {
            files.notSongs.add(path);
        } else if (!readableFile(info, onDisk)) {
            files.unreadable.add(path);
        } else {
            files.songs.add(path);
        }
    }
    return files;
}

// Each of `songs` with its row (1-based) in the playlist, 0 for those not in it: one
// pass over the playlist, however long it is. The keys point into `songs`.
std::unordered_map<std::string_view, int> listedRows(const Array<Text>& songs) {
    std::unordered_map<std::string_view, int> rows;
    for (const Text& song : songs)
        rows.emplace(song, 0);
    const Array<Text>& paths = playlist().paths();
    for (int row = 1; row <= paths.count(); ++row) {
        const auto found = rows.find(paths[row]);
        if (found != rows.end() && found->second == 0)
            found->second = row;
    }
    return rows;
}

enum class Naming { Dropped, CommandLine };

// Adds the songs of `files`, tells what was left out, and plays the last song named.
// Named on a command line, a song already listed plays its row and is not added again.
void takeNamedFiles(const NamedFiles& files, Naming naming, WithoutSongs withoutSongs) {
    Text message;
    tellLeftOut(message, "找不到这些文件，没有添加", files.missing);
    tellLeftOut(message, "无法读取这些文件，没有添加", files.unreadable);
    tellLeftOut(message, "这些文件不是MP3歌曲，没有添加", files.notSongs);
    tellLeftOut(message, "这些文件夹里没有找到MP3文件", files.songlessFolders);
    const Array<Text> songs = storableSongs(files.songs, message);
    std::unordered_map<std::string_view, int> rows;
    if (naming == Naming::CommandLine)
        rows = listedRows(songs);
    Array<Text> added;
    int last = 0; // the row of the last song named
    for (const Text& song : songs) {
        const int next = playlist().count() + added.count() + 1;
        if (naming == Naming::Dropped) {
            last = next;
        } else if (int& row = rows[song]; row != 0) {
            last = row; // listed already, or named twice in one go
            continue;
        } else {
            row = last = next;
        }
        added.add(song);
    }
    if (!added.empty()) {
        appendSongs(added);
        saveList();
    }
    if (last > 0)
        playSong(last);
    else if (withoutSongs == WithoutSongs::PlayLastEntry)
        playSong(playlist().count());
    showLeftOut(message);
}

// Sorts `paths` and takes them; a folder among them is read on a worker thread (as
// 添加文件夹 reads one), and everything named is taken once it is read, in order.
void takeNamedPaths(const Array<Text>& paths, Naming naming, WithoutSongs withoutSongs) {
    if (std::none_of(paths.begin(), paths.end(), isFolder)) {
        takeNamedFiles(sortNamedFiles(paths), naming, withoutSongs);
        return;
    }
    const auto take = [naming, withoutSongs](const NamedFiles& files) {
        takeNamedFiles(files, naming, withoutSongs);
    };
    if (!StartThread(
            [paths, take] { postToUi([take, files = sortNamedFiles(paths)] { take(files); }); }))
        take(sortNamedFiles(paths));
}

} // namespace

void addDroppedFiles(const Text& text) {
    takeNamedPaths(droppedPaths(text), Naming::Dropped, WithoutSongs::KeepPlaying);
}

void openSongs(const Array<Text>& paths, WithoutSongs withoutSongs) {
    takeNamedPaths(paths, Naming::CommandLine, withoutSongs);
}

void addFiles() {
    Array<Text> chosen;
    for (const Text& path : OpenFilesDialog("MP3文件（*.mp3）|*.mp3", "打开MP3文件", &mainForm()))
        chosen.add(AbsolutePath(path));
    appendSongs(storableSongs(chosen));
    saveList();
}

namespace {

// The songs `names` of `folder` (ending in "/"), once it is read.
void addFolderSongs(const Text& folder, const Array<Text>& names) {
    if (names.empty()) {
        ShowMessage("没有找到MP3文件！");
        return;
    }
    Array<Text> paths;
    for (const Text& name : names)
        paths.add(folder + name);
    appendSongs(storableSongs(paths));
    saveList();
}

} // namespace

void addFolder() {
    Text folder = BrowseFolder("添加文件夹", &mainForm());
    if (folder.empty())
        return;
    folder = AbsolutePath(folder);
    if (TextRight(folder, 1) != "/")
        folder += "/";
    // A folder of many thousands of songs, or one on a slow disk, is read on a worker
    // thread while the interface goes on; its songs are added together once it is read.
    const auto read = [folder] { return ListFiles(folder, "*.mp3"); };
    if (!StartThread([folder, read] {
            postToUi([folder, names = read()] { addFolderSongs(folder, names); });
        }))
        addFolderSongs(folder, read());
}

void deleteSong(int index) {
    removeEntry(index);
    saveList();
}

void deleteAllSongs() {
    if (playlist().count() == 0) {
        ShowMessage("没有项目，无法删除！");
        return;
    }
    if (ShowMessage("真的要删除全部项目吗？", MB_YESNO, "询问：") != ID_YES)
        return;
    stop();
    replaceEntries({}, {}, {});
    saveList();
}

} // namespace player
