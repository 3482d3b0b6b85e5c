// Start-up as the user meets it: the files beside the program (none, or a playlist),
// the command line, both windows placed, and the end through the main window.

#include "automation/afk_panel.h"
#include "desktop/instance_channel.h"
#include "desktop/one_program.h"
#include "lyrics/lyrics.h"
#include "lyrics/lyrics_window.h"
#include "platform/input/recording_hotkey.h"
#include "platform/mci/tone.h"
#include "platform/paths/program_folders.h"
#include "player/core.h"
#include "player/list_file.h"
#include "player/player_panel.h"
#include "player/playlist.h"
#include "settings/options_file.h"
#include "shell/forms.h"
#include "shell/qt_text.h"
#include "shell/runtime.h"
#include "startup.h"
#include "support/scripted_dialogs.h"
#include "text/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class StartupTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = fromQt(dir_.path());
        SetProgramDirectory(folder_);
        setTerminator([this] { ++terminations_; });
    }

    void TearDown() override {
        end();
        setTerminator({});
        SetProgramDirectory({});
        SetCommandLine(0, nullptr);
    }

    void start(std::vector<std::string> args = {}) {
        args.insert(args.begin(), "tovrik");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        SetCommandLine(static_cast<int>(argv.size()), argv.data());
        startProgram(stopKey_, lyricsKey_);
        QCoreApplication::processEvents();
    }

    // Closes the main window as the user would and lets it go; the next start is fresh.
    void end() {
        CloseForm(FormId::Main);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetProgramEnd();
    }

    // A short song in the program folder; its path as the file system spells it.
    std::string song(const char* name) {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(makeTone(path, 1.0)) << "ffmpeg could not make " << name;
        return path.toStdString();
    }

    QStringList folderEntries() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir_;
    Text folder_;
    ScopedDialogs dialogs_;
    RecordingHotkey stopKey_, lyricsKey_;
    int terminations_ = 0;
};

TEST_F(StartupTest, AFirstRunInAnEmptyFolderOpensBothWindowsWithTheDefaults) {
    start();
    ASSERT_TRUE(FormExists(FormId::Main));
    ASSERT_TRUE(FormExists(FormId::Lyrics));
    const MainForm& main = mainForm();
    const lyrics::LyricsForm& lyricsWindow = *lyrics::lyricsForm();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(lyricsWindow.isVisible());
    EXPECT_EQ(lyricsWindow.left(), main.left() + main.outerWidth() + 5);
    EXPECT_EQ(lyricsWindow.top(), main.top());
    EXPECT_TRUE(lyrics::lyricsWindowDocked());
    EXPECT_TRUE(main.backgroundPicture().empty()) << "no skin picture: the form's own background";
    EXPECT_EQ(lyrics::settings().lyricColour, 0);
    EXPECT_EQ(lyrics::settings().highlightColour, 0xFFFFFF);
    EXPECT_EQ(player::playlist().count(), 0);
    EXPECT_EQ(ListCount(player::panel().列表框1), 0);
    EXPECT_EQ(player::playlist().current(), 0);
    EXPECT_TRUE(dialogs_.double_.messages.empty()) << "start-up reports nothing";
    EXPECT_TRUE(folderEntries().isEmpty()) << "nothing is written until something changes";
}

TEST_F(StartupTest, CommandLineSongsAreAddedInOrderAndTheLastPlays) {
    const std::string a = song("a.mp3");
    const std::string b = song("歌曲 b.MP3");
    start({a, "notes.txt", b});
    ASSERT_EQ(player::playlist().count(), 2);
    EXPECT_EQ(fsPath(player::playlist().path(1)), a);
    EXPECT_EQ(fsPath(player::playlist().path(2)), b);
    EXPECT_EQ(player::playlist().current(), 2);
    EXPECT_EQ(player::panel().列表框1->selection(), 1);
    EXPECT_TRUE(FileExists(folder_ + "/Tovrik播放列表")) << "the added songs are saved";
    // The word that names no file is told, not added.
    ASSERT_EQ(dialogs_.double_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.double_.messages[0].content.starts_with("找不到这些文件"))
        << dialogs_.double_.messages[0].content;
    EXPECT_NE(FindText(dialogs_.double_.messages[0].content, "notes.txt"), -1);
}

TEST_F(StartupTest, ArgumentsThatAreNoSongsAddNothingAndTheLastEntryPlays) {
    struct Case {
        bool listed; // a playlist of one song is already saved
        int current; // the song playing afterwards
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.listed);
        if (c.listed) {
            Array<Text> paths, links;
            paths.add(fromQt(QString::fromStdString(song("old.mp3"))));
            links.add(" ");
            ASSERT_TRUE(
                WriteWholeFile(folder_ + "/Tovrik播放列表", player::formatListFile(paths, links)));
        }
        dialogs_.double_.messages.clear();
        start({"readme.txt", "song.wav"});
        EXPECT_EQ(player::playlist().count(), c.listed ? 1 : 0);
        EXPECT_EQ(player::playlist().current(), c.current);
        // Neither file is there: both are told in one message.
        ASSERT_EQ(dialogs_.double_.messages.size(), 1u);
        EXPECT_TRUE(
            dialogs_.double_.messages[0].content.starts_with("找不到这些文件，没有添加（2 个）"))
            << dialogs_.double_.messages[0].content;
        end();
    }
}

// Songs given on the command line under every kind of name, then a restart from
// another folder: each is still listed under a readable name and plays.
TEST_F(StartupTest, SongsOfEveryKindOfNamePlayAfterARestart) {
    struct Case {
        const char* what;
        std::string disk; // the name's bytes in the program folder
        std::string arg;  // as given, from the program folder
        Text shown;       // the playlist's row
    };
    const Case cases[] = {
        {"relative", "rel.mp3", "./sub/../rel.mp3", "rel.mp3"},
        {"GBK bytes", "\xB8\xE8\xC7\xFA.mp3", "\xB8\xE8\xC7\xFA.mp3", "歌曲.mp3"},
        {"Latin-1 bytes", "caf\xE9.mp3", "caf\xE9.mp3", "caf\xE9.mp3"},
        {"four-byte characters", reinterpret_cast<const char*>(u8"노래😀.mp3"),
         reinterpret_cast<const char*>(u8"노래😀.mp3"), "노래😀.mp3"},
    };
    const std::string folder = dir_.path().toStdString();
    ASSERT_TRUE(QDir(dir_.path()).mkdir(u"sub"_qs));
    const QString elsewhere = QDir::currentPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        song("tone.mp3");
        ASSERT_EQ(::rename((folder + "/tone.mp3").c_str(), (folder + "/" + c.disk).c_str()), 0);
        QDir::setCurrent(dir_.path());
        start({c.arg});
        QDir::setCurrent(elsewhere);
        ASSERT_EQ(player::playlist().count(), 1);
        EXPECT_EQ(player::playlist().path(1)[0], '/') << "stored absolute";
        end();

        start(); // from another folder
        ASSERT_EQ(player::playlist().count(), 1);
        EXPECT_EQ(ListItemText(player::panel().列表框1, 0), c.shown);
        player::playSong(1);
        EXPECT_TRUE(dialogs_.double_.messages.empty()) << "no \"歌曲文件已经不存在！\"";
        EXPECT_GE(player::panel().歌曲进度条->maximum(), 1) << "the song opened and has its length";
        end();
        ::unlink((folder + "/" + c.disk).c_str());
        QFile::remove(toQt(folder_ + "/Tovrik播放列表"));
    }
}

// The list beside the program is read while the windows are built; its songs reach the
// list box by themselves, with nobody asking for the playlist.
TEST_F(StartupTest, TheSavedListArrivesInTheListBoxOfItsOwnAccord) {
    Array<Text> paths, links;
    for (const char* name : {"/音乐/一.mp3", "/音乐/二.mp3", "/音乐/三.mp3"}) {
        paths.add(name);
        links.add(" ");
    }
    ASSERT_TRUE(WriteWholeFile(folder_ + "/Tovrik播放列表", player::formatListFile(paths, links)));
    start();
    const ListBox* box = player::panel().列表框1;
    ASSERT_TRUE(QTest::qWaitFor([box] { return ListCount(box) == 3; }));
    EXPECT_EQ(ListItemText(box, 0), "一.mp3");
    EXPECT_EQ(ListItemText(box, 2), "三.mp3");
    EXPECT_EQ(player::playlist().paths(), paths);
    EXPECT_TRUE(dialogs_.double_.messages.empty());
}

// The program holds its channel from before its windows; a later start's words, handed
// over meanwhile, are taken once the main window is there: its songs are added and the
// last plays; without songs the main window comes back from the task bar.
TEST_F(StartupTest, ALaterStartsCommandLineReachesTheProgram) {
    const std::string a = song("a.mp3");
    const std::string b = song("歌曲 b.mp3");
    ASSERT_EQ(handToRunningProgram(parseCommandLine({})), std::nullopt);
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    auto later = desktop::socketChannel(runtime);
    std::string whyNot;
    ASSERT_EQ(later->claim([](desktop::Words) {}, whyNot), desktop::InstanceChannel::Claim::Taken);
    ASSERT_TRUE(later->handOver(handOverWords(parseCommandLine({a})), whyNot)) << whyNot;

    start();
    ASSERT_TRUE(QTest::qWaitFor([] { return player::playlist().count() == 1; }));
    EXPECT_EQ(fsPath(player::playlist().path(1)), a);
    EXPECT_EQ(player::playlist().current(), 1);

    // The same song again, a new one, and a missing one: one row each, the last plays.
    ASSERT_TRUE(later->handOver(handOverWords(parseCommandLine({a, "gone.mp3", b})), whyNot))
        << whyNot;
    ASSERT_TRUE(QTest::qWaitFor([] { return player::playlist().current() == 2; }));
    EXPECT_EQ(player::playlist().count(), 2);
    EXPECT_EQ(fsPath(player::playlist().path(2)), b);
    ASSERT_EQ(dialogs_.double_.messages.size(), 1u);
    EXPECT_NE(FindText(dialogs_.double_.messages[0].content, "gone.mp3"), -1);

    mainForm().showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([] { return mainForm().isMinimized(); }));
    ASSERT_TRUE(later->handOver(handOverWords(parseCommandLine({})), whyNot)) << whyNot;
    EXPECT_TRUE(QTest::qWaitFor([] { return !mainForm().isMinimized(); }));
    EXPECT_EQ(player::playlist().current(), 2) << "nothing else changes";

    // Once the program has ended, the next start is the program itself.
    end();
    later.reset();
    ASSERT_EQ(handToRunningProgram(parseCommandLine({})), std::nullopt);
    desktop::releaseClaim();
}

TEST_F(StartupTest, StaleTemporaryFilesOfAKilledRunAreRemoved) {
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const QString stale = u".tovrik-%1-0123456789abcdef"_qs.arg(gone);
    QFile file(dir_.filePath(stale));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    start();
    EXPECT_FALSE(QFile::exists(dir_.filePath(stale)));
}

TEST_F(StartupTest, TheScriptKeyIsTheOneTheOptionsFileNamesAndF8WithoutIt) {
    start();
    EXPECT_EQ(stopKey_.calls, std::vector<std::string>{"F8"});
    EXPECT_NE(automation::panel().启动->toolTip().indexOf(u"F8"), -1);
    end();

    settings::Options options;
    options.automation.stopKey = "ctrl+F9";
    ASSERT_EQ(settings::writeOptions(folder_ + "/" + settings::kOptionsFileName, options), 0);
    start();
    EXPECT_EQ(stopKey_.calls.back(), "ctrl+F9");
    EXPECT_NE(automation::panel().启动->toolTip().indexOf(u"Ctrl+F9"), -1);
    EXPECT_TRUE(dialogs_.double_.messages.empty());
}

TEST_F(StartupTest, TheLyricsWindowHasNoTitle) {
    start();
    ASSERT_TRUE(FormExists(FormId::Lyrics));
    EXPECT_EQ(lyrics::lyricsForm()->title(), "");
    ASSERT_NE(lyrics::lyricsForm()->windowHandle(), nullptr);
    EXPECT_TRUE(lyrics::lyricsForm()->windowHandle()->title().trimmed().isEmpty())
        << lyrics::lyricsForm()->windowHandle()->title().toStdString();
}

TEST_F(StartupTest, ClosingTheMainWindowEndsOnceAndTakesTheLyricsWindowAlong) {
    start();
    end();
    EXPECT_EQ(terminations_, 1);
    EXPECT_FALSE(FormExists(FormId::Main));
    EXPECT_FALSE(FormExists(FormId::Lyrics));
    EXPECT_EQ(player::playlist().count(), 0) << "the clean-up emptied the playlist";
}

} // namespace
