#include "player/playlist.h"

#include "platform/paths/paths.h"
#include "platform/paths/program_folders.h"
#include "player/list_file.h"
#include "player/player.h"
#include "player/player_logic.h"
#include "player/player_panel.h"
#include "player/transport.h"
#include "shell/background_writer.h"
#include "shell/dialogs.h"
#include "shell/forms.h"
#include "shell/runtime.h"
#include "shell/save_report.h"
#include "text/files.h"

#include <future>
#include <memory>

namespace {

ListBox* playlistBox() {
    return player::panel().列表框1;
}

void selectLastRow() {
    const int rows = ListCount(playlistBox());
    if (rows > 0)
        playlistBox()->setSelection(rows - 1);
}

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

// The songs of `paths` that the list file can hold. The others are left out and named
// in one message, their line breaks shown as \r and \n.
Array<Text> storableSongs(const Array<Text>& paths) {
    constexpr int kNamed = 5;
    Array<Text> kept;
    Text named;
    int refused = 0;
    for (const Text& path : paths) {
        if (fitsListFile(path)) {
            kept.add(path);
            continue;
        }
        if (++refused <= kNamed)
            named += "\r\n" + ReplaceText(ReplaceText(path, "\r", "\\r"), "\n", "\\n");
    }
    if (refused > 0) {
        if (refused > kNamed)
            named += "\r\n……（共 " + ToText(refused) + " 首）";
        ShowMessage("歌曲的文件名里有换行符，播放列表无法保存它，没有添加：" + named,
                    MB_OK | MB_EXCLAMATION, "错误！");
    }
    return kept;
}

} // namespace

namespace player {

bool linkLyricFile(int index, const Text& path) {
    if (index < 1 || index > playlist().count())
        return false;
    playlist().setLyricLink(index, path);
    saveList();
    return true;
}

} // namespace player

Text listFilePath() {
    return DataDirectory() + "/" + "Tovrik播放列表";
}

void addSong(const Text& path, const Text& link, bool keepLink) {
    player::playlist().add(path, keepLink ? link : Text(kNoLyricLink));
    ListAdd(playlistBox(), FileName(path));
}

void appendSongs(const Array<Text>& paths) {
    Array<Text> names;
    for (const Text& path : paths) {
        player::playlist().add(path, Text(kNoLyricLink));
        names.add(FileName(path));
    }
    playlistBox()->addRows(names);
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
        ShowMessage("列表载入失败！" + refusal(list.read, list.code, list.parsed) +
                        "\r\n原来的列表文件不会被覆盖：下次保存播放列表之前，它会改名为“" +
                        FileName(pendingBackup) + "”。",
                    MB_OK | MB_EXCLAMATION, "错误！");
        return;
    }
    player::playlist().replace(std::move(list.paths), std::move(list.links));
    ListSetRows(playlistBox(), std::move(list.names));
}

// The list file being read by startListLoad; invalid when none is.
std::future<ReadList> loading;

void finishListLoad() {
    if (!loading.valid())
        return;
    player::settleBeforeUse({});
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
    listWriter().write(listFilePath(), [songs = player::playlist().snapshot()] {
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
    player::settleBeforeUse(finishListLoad);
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
    player::settleBeforeUse({});
    if (loading.valid())
        loading.wait();
    loading = {};
}

void addDroppedFile(const Text& text) {
    // Several files dropped together arrive as one text ending in CR LF: none is taken.
    if (!isDroppedSong(text))
        return;
    const Text path = AbsolutePath(text);
    if (storableSongs({path}).empty())
        return;
    addSong(path, {}, false);
    saveList();
    playSong(player::playlist().count());
}

void addFiles() {
    Array<Text> chosen;
    for (const Text& path : OpenFilesDialog("MP3文件（*.mp3）|*.mp3", "打开MP3文件", &mainForm()))
        chosen.add(AbsolutePath(path));
    appendSongs(storableSongs(chosen));
    saveList();
    selectLastRow();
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
    selectLastRow();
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

void deleteSelectedSong() {
    const int row = playlistBox()->selection();
    if (row < 0)
        return;
    const int deleted = row + 1;
    const SongDeletion deletion = afterDeletingSong(deleted, player::playlist().current());
    if (deletion.stopPlayback)
        player::stop();
    player::playlist().setCurrent(deletion.currentSong);
    player::playlist().remove(deleted);
    ListDelete(playlistBox(), row);
    saveList();
}

void deleteAllSongs() {
    if (ListCount(playlistBox()) == 0) {
        ShowMessage("没有项目，无法删除！");
        return;
    }
    if (ShowMessage("真的要删除全部项目吗？", MB_YESNO, "询问：") != ID_YES)
        return;
    player::stop();
    ListClear(playlistBox());
    player::playlist().clear();
    saveList();
}
