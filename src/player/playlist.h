#pragma once
// The playlist's commands and its list file: the model (player/playlist_model.h) changes
// through the core (player/core.h), which announces every change, and is kept in the
// list file. Player-internal: other subsystems use player/player.h.

#include "player/playlist_model.h"
#include "text/text.h"

namespace player {

// Appends songs without linked lyric files, in the order given.
void appendSongs(const Array<Text>& paths);
// Writes the whole playlist as it stands now to the list file, replacing it atomically;
// the list is formatted and written on a worker thread (returns at once). A failed save is told
// once, with its reason; the old file stays whole. After a load that did not read the list file,
// that file is first renamed to a backup (Tovrik播放列表.bak, or a numbered one), never
// overwritten.
void saveList();
// Returns once the saves handed over are on disk (or have failed and been told).
void waitForListSaved();
// Replaces the playlist by the list file's songs, read on a worker thread (returns at
// once). The songs are applied through the event loop, or earlier by the first use of
// the playlist (player::playlist()), which waits for them: no change is made to the
// playlist without them. A missing or empty file changes nothing; a file that cannot be
// read, or is no list, is reported, with the backup name it will be kept under, and
// changes nothing.
void startListLoad();
// Forgets a load started and not yet applied, once its thread is done with the program.
void cancelListLoad();
// Files dropped on the main window, as the drop's text gives them (one path, or every
// path followed by CR LF): each song is added in order, a folder gives its MP3 files as
// 添加文件夹 does, and the last song added plays at once. Files that are missing,
// unreadable or no songs are left out and told in one message.
void addDroppedFiles(const Text& text);

// "Tovrik播放列表" in the program's folder.
Text listFilePath();

// The commands of the 添加 and 删除 menus. addFolder returns once the folder is chosen;
// the folder is read meanwhile, and its songs arrive through the event loop: then the
// list is saved and its last row selected, or, without any MP3 file, that is told.
void addFiles();
void addFolder();
// Deletes entry `index` (1-based), as 删除选中项目 does for the selected row.
void deleteSong(int index);
void deleteAllSongs();

} // namespace player
