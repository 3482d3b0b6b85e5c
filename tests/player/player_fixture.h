#pragma once
// The main window with the player's handlers bound and put back to its initial state:
// an empty playlist, a list file of the test's own, scripted dialogs, and the recording
// double behind mediaPlayer().

#include "platform/mci/recording_mci.h"
#include "player/media_player.h"
#include "player/player.h"
#include "player/playlist.h"
#include "player/transport.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/qt_text.h"
#include "support/scripted_dialogs.h"
#include "text/files.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

class PlayerWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!FormExists(FormId::Main))
            LoadForm(FormId::Main, nullptr, false);
        registerPlayerHandlers();
        mediaPlayer().setMci(mci_);
        resetShellGlobals();
        MainForm& f = form();
        ListClear(f.列表框1);
        f.时钟1->setInterval(0);
        g_progressUpdating = 1;
        f.歌曲进度条->setRange(0, 100);
        f.歌曲进度条->setValue(0);
        f.音量大小->setValue(30);
        g_progressUpdating = 0;
        setCaption(f.歌曲名标签, "等待播放");
        setCaption(f.时间标签, "00:00");
        setCaption(f.总时间标签, "00:00");
        f.setTitle("Tovrik自动喊话");
        f.单曲循环->setChecked(false);
        f.列表循环->setChecked(false);
        f.顺序播放->setChecked(true);
        f.随机播放->setChecked(false);
        folder_ = fromQt(dir_.path()) + "/";
        SetProgramDirectory(fromQt(dir_.path())); // the list file goes there too
        setLyricSearchStarter([this] { ++searches_; });
        mci_.clear();
    }

    void TearDown() override {
        form().时钟1->setInterval(0);
        mediaPlayer().setMci(realMci());
        SetProgramDirectory({});
        setLyricSearchStarter({});
    }

    static MainForm& form() { return mainForm(); }
    static const Text& alias() { return mediaPlayer().alias(); }
    std::vector<ScriptedDialogs::Message>& messages() { return dialogs_.double_.messages; }

    // An (empty) song file in the test's folder; its path.
    Text songFile(const Text& name) {
        std::ofstream(fsPath(folder_ + name));
        return folder_ + name;
    }
    void addSongs(std::initializer_list<const char*> names) {
        for (const char* name : names)
            addSong(songFile(name), " ", true);
    }
    Text listFileText() {
        waitForListSaved();
        return ToText(ReadWholeFile(listFilePath()));
    }

    QTemporaryDir dir_;
    Text folder_;
    RecordingMci mci_;
    ScopedDialogs dialogs_;
    int searches_ = 0;
};
