#include "player/playlist.h"

#include "player/list_file.h"
#include "player/media_player.h"
#include "player/player_logic.h"
#include "player/transport.h"
#include "shell/dialogs.h"
#include "shell/files.h"
#include "shell/forms.h"
#include "shell/globals.h"

namespace {

ListBox* playlistBox() {
    return mainForm().列表框1;
}

void selectLastRow() {
    const int rows = ListCount(playlistBox());
    if (rows > 0)
        playlistBox()->setSelection(rows - 1);
}

} // namespace

Text listFilePath() {
    return ProgramDirectory() + "/" + "Tovrik播放列表";
}

void addSong(const Text& path, const Text& link, bool keepLink) {
    g_songPaths.add(path);
    g_lyricLinks.add(keepLink ? link : Text(" "));
    ListAdd(playlistBox(), displayName(path));
}

void saveList() {
    // A failed write leaves the old file whole and is not reported.
    WriteWholeFile(listFilePath(), formatListFile(g_songPaths, g_lyricLinks));
}

void loadList() {
    Array<Text> paths;
    Array<Text> links;
    switch (parseListFile(ReadWholeFile(listFilePath()), paths, links)) {
    case ListFileResult::NoContent:
        return;
    case ListFileResult::WrongHeader:
        ShowMessage("列表载入失败！", MB_OK | MB_EXCLAMATION, "错误！");
        return;
    case ListFileResult::Read:
        break;
    }
    g_songPaths.clear();
    g_lyricLinks.clear();
    ListClear(playlistBox());
    for (int i = 1; i <= paths.count(); ++i)
        addSong(paths[i], links[i], true);
}

void addDroppedFile(const Text& text) {
    // Several files dropped together arrive as one text ending in CR LF: none is taken.
    if (!isDroppedSong(text))
        return;
    addSong(text, {}, false);
    saveList();
    playSong(g_songPaths.count());
}

void addFiles() {
    const Array<Text> chosen =
        OpenFilesDialog("MP3文件（*.mp3）|*.mp3", "打开MP3文件", &mainForm());
    for (const Text& path : chosen)
        addSong(path, {}, false);
    saveList();
    selectLastRow();
}

void addFolder() {
    Text folder = BrowseFolder("添加文件夹", &mainForm());
    if (folder.empty())
        return;
    if (TextRight(folder, 1) != "/")
        folder += "/";
    const Array<Text> names = ListFiles(folder, "*.mp3");
    for (const Text& name : names)
        addSong(folder + name, " ", true);
    if (names.empty()) {
        ShowMessage("没有找到MP3文件！");
        return;
    }
    saveList();
    selectLastRow();
}

void deleteSelectedSong() {
    const int row = playlistBox()->selection();
    if (row < 0)
        return;
    const int deleted = row + 1;
    const SongDeletion deletion = afterDeletingSong(deleted, g_currentSong);
    if (deletion.stopPlayback)
        mediaPlayer().stop();
    g_currentSong = deletion.currentSong;
    g_songPaths.remove(deleted);
    g_lyricLinks.remove(deleted);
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
    mediaPlayer().stop();
    ListClear(playlistBox());
    g_lyricLinks.clear();
    g_songPaths.clear();
    saveList();
}
