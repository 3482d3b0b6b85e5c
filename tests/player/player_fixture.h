#pragma once
// The main window with the player's panel, put back to its initial state:
// an empty playlist, a list file of the test's own, scripted dialogs, and the recording
// double behind mediaPlayer(), and a listener that writes down the player's announcements.

#include "platform/mci/recording_mci.h"
#include "platform/paths/program_folders.h"
#include "player/core.h"
#include "player/media_player.h"
#include "player/player.h"
#include "player/player_logic.h"
#include "player/player_panel.h"
#include "player/playlist.h"
#include "shell/forms.h"
#include "shell/qt_text.h"
#include "support/scripted_dialogs.h"
#include "text/files.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace player {

// Every announcement as one line: "started <index> <path>", "playing", "stopped", "ended".
class RecordingListener : public player::PlayerListener {
  public:
    void songStarted(const SongRef& song) override {
        heard.push_back("started " + std::to_string(song.index) + " " + song.path);
    }
    void stateChanged(player::PlayState state) override {
        heard.push_back(state == player::PlayState::Playing ? "playing" : "stopped");
    }
    void songEnded() override { heard.push_back("ended"); }

    std::vector<std::string> heard;
};

class PlayerWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!FormExists(FormId::Main)) {
            setMainWindowPanels({player::buildPanel});
            LoadForm(FormId::Main, nullptr, false);
        }
        mediaPlayer().setMci(mci_);
        player::resetState();
        player::Panel& f = form();
        ListClear(f.列表框1);
        player::followSong(false);
        f.歌曲进度条->setRange(0, 100);
        moveSeekBar(0);
        f.音量大小->setValue(30);
        setCaption(f.歌曲名标签, "等待播放");
        setCaption(f.时间标签, "00:00");
        setCaption(f.总时间标签, "00:00");
        window().setTitle("Tovrik自动喊话");
        f.单曲循环->setChecked(false);
        f.列表循环->setChecked(false);
        f.顺序播放->setChecked(true);
        f.随机播放->setChecked(false);
        folder_ = fromQt(dir_.path()) + "/";
        SetProgramDirectory(fromQt(dir_.path())); // the list file goes there too
        player::subscribe(listener_);
        mci_.clear();
    }

    void TearDown() override {
        player::followSong(false);
        mediaPlayer().setMci(realMci());
        SetProgramDirectory({});
        player::unsubscribe(listener_);
    }

    static player::Panel& form() { return player::panel(); }
    static MainForm& window() { return mainForm(); }
    // Row `row` (0-based) of the playlist double-clicked: the click selects it, then the
    // list reports the double-click.
    static void doubleClickRow(int row) {
        ListBox* list = form().列表框1;
        list->setSelection(row);
        emit list->doubleClicked(list->model()->index(row, 0));
    }
    static const Text& alias() { return mediaPlayer().alias(); }
    std::vector<ScriptedDialogs::Message>& messages() { return dialogs_.double_.messages; }
    // How many song starts the player announced.
    long searches() const {
        return std::count_if(listener_.heard.begin(), listener_.heard.end(),
                             [](const std::string& line) { return line.starts_with("started "); });
    }

    // An (empty) song file in the test's folder; its path.
    Text songFile(const Text& name) {
        std::ofstream(fsPath(folder_ + name));
        return folder_ + name;
    }
    void addSongs(std::initializer_list<const char*> names) {
        for (const char* name : names)
            addSong(songFile(name));
    }
    // Appends one entry, with its linked lyric file (" " for none).
    static void addSong(const Text& path, const Text& link = " ") { appendEntries({path}, {link}); }
    // The engine tells the end of the song it plays, from its own thread; the player
    // takes it up on this one.
    void endOfSong() {
        mci_.endOfFile(alias());
        QCoreApplication::processEvents();
    }
    // Loads the list file as the start does and waits until it is applied.
    static void loadList() {
        startListLoad();
        player::playlist(); // its first use waits for the read and applies it
    }
    Text listFileText() {
        waitForListSaved();
        return ToText(ReadWholeFile(listFilePath()));
    }

    QTemporaryDir dir_;
    Text folder_;
    RecordingMci mci_;
    ScopedDialogs dialogs_;
    RecordingListener listener_;
};

} // namespace player
