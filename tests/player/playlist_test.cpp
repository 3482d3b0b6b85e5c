// Adding, dropping, deleting, saving and loading songs through the main window.

#include "player_fixture.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

using PlaylistTest = PlayerWindowTest;

const Text kHeader = "Tovrik播放器列表文件";

Array<Text> rows() {
    Array<Text> texts;
    for (int row = 0; row < ListCount(mainForm().列表框1); ++row)
        texts.add(ListItemText(mainForm().列表框1, row));
    return texts;
}

void select(const char* item) {
    raiseEvent(FormId::Main, item, Event::Selected);
}

TEST_F(PlaylistTest, AddFilesAppendsTheChosenSongsAndSelectsTheLastRow) {
    dialogs_.double_.filesAnswers.push_back({folder_ + "歌曲一.mp3", folder_ + "歌曲二.mp3"});
    form().添加文件->trigger();
    EXPECT_EQ(dialogs_.double_.titles, std::vector<Text>{"打开MP3文件"});
    EXPECT_EQ(dialogs_.double_.filters, std::vector<Text>{"MP3文件（*.mp3）|*.mp3"});
    EXPECT_EQ(g_songPaths, (Array<Text>{folder_ + "歌曲一.mp3", folder_ + "歌曲二.mp3"}));
    EXPECT_EQ(g_lyricLinks, (Array<Text>{" ", " "}));
    EXPECT_EQ(rows(), (Array<Text>{"歌曲一.mp3", "歌曲二.mp3"}));
    EXPECT_EQ(form().列表框1->selection(), 1);
    EXPECT_EQ(listFileText(),
              kHeader + "\r\n" + folder_ + "歌曲一.mp3*歌词: \r\n" + folder_ + "歌曲二.mp3*歌词: ");
    EXPECT_TRUE(mci_.commands.empty()) << "no song is started";
    EXPECT_EQ(g_currentSong, 0);
}

TEST_F(PlaylistTest, CancelledAddFilesStillSavesAndSelectsTheLastRow) {
    select("添加文件");
    EXPECT_EQ(listFileText(), kHeader);
    EXPECT_EQ(form().列表框1->selection(), -1);

    addSongs({"一.mp3", "一.mp3"}); // the same file twice is two songs
    form().列表框1->setSelection(-1);
    select("添加文件");
    EXPECT_EQ(form().列表框1->selection(), 1);
    EXPECT_EQ(listFileText(),
              kHeader + "\r\n" + folder_ + "一.mp3*歌词: \r\n" + folder_ + "一.mp3*歌词: ");
}

TEST_F(PlaylistTest, AddFolderTakesItsMp3FilesOfAnyCase) {
    const Text music = folder_ + "音乐";
    QDir(toQt(folder_)).mkpath(toQt("音乐/子/x.mp3"));
    QDir(toQt(folder_)).mkpath(toQt("音乐/文件夹.mp3"));
    for (const char* name : {"音乐/a.mp3", "音乐/B.MP3", "音乐/c.txt", "音乐/子/d.mp3"})
        songFile(name);
    dialogs_.double_.folderAnswers.push_back(music); // without the closing "/"
    select("添加文件夹");

    EXPECT_EQ(dialogs_.double_.titles, std::vector<Text>{"添加文件夹"});
    std::vector<Text> added(g_songPaths.begin(), g_songPaths.end());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<Text>{music + "/B.MP3", music + "/a.mp3"}));
    EXPECT_EQ(g_lyricLinks, (Array<Text>{" ", " "}));
    EXPECT_EQ(form().列表框1->selection(), 1);
    EXPECT_EQ(listFileText(),
              kHeader + "\r\n" + g_songPaths[1] + "*歌词: \r\n" + g_songPaths[2] + "*歌词: ");
    EXPECT_TRUE(messages().empty());
}

TEST_F(PlaylistTest, AddFolderWithoutMp3FilesOnlyTellsSo) {
    songFile("notes.txt");
    dialogs_.double_.folderAnswers.push_back(folder_);
    select("添加文件夹");
    EXPECT_EQ(messages(),
              (std::vector<ScriptedDialogs::Message>{{"没有找到MP3文件！", 0, "信息："}}));
    EXPECT_TRUE(g_songPaths.empty());
    EXPECT_FALSE(QFile::exists(toQt(listFilePath()))) << "nothing is saved";

    messages().clear();
    select("添加文件夹"); // cancelled
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(QFile::exists(toQt(listFilePath())));
}

TEST_F(PlaylistTest, ADroppedMp3IsAddedAndPlayedAtOnce) {
    struct Case {
        Text name;
        bool taken;
    };
    const Case cases[] = {
        {"歌曲.mp3", true},
        {"歌曲.MP3", true},
        {"歌曲.Mp3", false},
        {"歌曲.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = g_songPaths.count();
        mci_.clear();
        raiseEvent(FormId::Main, "拖放对象1", Event::FilesDropped, {0, songFile(c.name)});
        EXPECT_EQ(g_songPaths.count(), before + (c.taken ? 1 : 0));
        if (c.taken) {
            EXPECT_EQ(g_currentSong, g_songPaths.count());
            EXPECT_EQ(mci_.commands.at(1), "open MPEGvideo " + folder_ + c.name + " " + alias());
            const Text line = folder_ + c.name + "*歌词: ";
            EXPECT_EQ(TextRight(listFileText(), TextLength(line)), line);
        } else {
            EXPECT_TRUE(mci_.commands.empty());
        }
    }
    const Text two = songFile("a.mp3") + "\r\n" + songFile("b.mp3") + "\r\n";
    raiseEvent(FormId::Main, "拖放对象1", Event::FilesDropped, {0, two});
    EXPECT_EQ(g_songPaths.count(), 2) << "several files dropped together are ignored";
    EXPECT_TRUE(messages().empty());
}

TEST_F(PlaylistTest, DeletingASongKeepsTheCurrentSongCurrent) {
    struct Case {
        int row;
        int current; // afterwards
        bool stopped;
        Array<Text> rows;
    };
    const Case cases[] = {
        {0, 1, false, {"二.mp3", "三.mp3"}},
        {1, 0, true, {"一.mp3", "三.mp3"}},
        {2, 2, false, {"一.mp3", "二.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        g_songPaths.clear();
        g_lyricLinks.clear();
        ListClear(form().列表框1);
        addSongs({"一.mp3", "二.mp3", "三.mp3"});
        g_lyricLinks[3] = "/三.lrc";
        playSong(2);
        form().列表框1->setSelection(c.row);
        mci_.clear();
        select("删除选中项目");
        EXPECT_EQ(g_currentSong, c.current);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(g_songPaths.count(), 2);
        EXPECT_EQ(displayName(g_songPaths[2]), c.rows[2]);
        EXPECT_EQ(g_lyricLinks[2], c.row == 2 ? " " : "/三.lrc") << "links move with their songs";
        EXPECT_EQ(mci_.commands.empty(), !c.stopped);
        EXPECT_EQ(listFileText(), kHeader + "\r\n" + g_songPaths[1] + "*歌词:" + g_lyricLinks[1] +
                                      "\r\n" + g_songPaths[2] + "*歌词:" + g_lyricLinks[2]);
    }

    form().列表框1->setSelection(-1);
    mci_.clear();
    select("删除选中项目");
    EXPECT_EQ(g_songPaths.count(), 2) << "nothing selected, nothing deleted";
}

TEST_F(PlaylistTest, DeleteAllAsksFirst) {
    select("删除所有项目");
    EXPECT_EQ(messages(),
              (std::vector<ScriptedDialogs::Message>{{"没有项目，无法删除！", 0, "信息："}}));

    addSongs({"一.mp3", "二.mp3"});
    playSong(2);
    messages().clear();
    mci_.clear();
    dialogs_.double_.messageAnswers.push_back(ID_NO);
    select("删除所有项目");
    const ScriptedDialogs::Message question{"真的要删除全部项目吗？", 4, "询问："};
    EXPECT_EQ(messages(), std::vector<ScriptedDialogs::Message>{question});
    EXPECT_EQ(g_songPaths.count(), 2);
    EXPECT_TRUE(mci_.commands.empty());

    dialogs_.double_.messageAnswers.push_back(ID_YES);
    select("删除所有项目");
    EXPECT_EQ(mci_.commands,
              (std::vector<std::string>{"stop " + alias(), "seek " + alias() + " to start"}));
    EXPECT_TRUE(g_songPaths.empty());
    EXPECT_TRUE(g_lyricLinks.empty());
    EXPECT_EQ(ListCount(form().列表框1), 0);
    EXPECT_EQ(listFileText(), kHeader);
    EXPECT_EQ(g_currentSong, 2) << "the index is kept";
}

TEST_F(PlaylistTest, AListFileReadsBackIntoTheSamePlaylist) {
    addSong(folder_ + "歌曲一.mp3", "/ignored.lrc", false);
    addSong(folder_ + "歌曲二.mp3", "/歌词/歌曲二.lrc", true);
    saveList();
    EXPECT_EQ(listFileText(), kHeader + "\r\n" + folder_ + "歌曲一.mp3*歌词: \r\n" + folder_ +
                                  "歌曲二.mp3*歌词:/歌词/歌曲二.lrc");
    const Array<Text> paths = g_songPaths;
    const Array<Text> links = g_lyricLinks;
    g_songPaths.clear();
    g_lyricLinks.clear();
    ListClear(form().列表框1);
    g_currentSong = 1;

    loadList();
    EXPECT_EQ(g_songPaths, paths);
    EXPECT_EQ(g_lyricLinks, links);
    EXPECT_EQ(rows(), (Array<Text>{"歌曲一.mp3", "歌曲二.mp3"}));
    EXPECT_EQ(g_currentSong, 1);
    EXPECT_EQ(form().列表框1->selection(), -1);
    EXPECT_TRUE(mci_.commands.empty());
    EXPECT_TRUE(messages().empty());

    loadList(); // loading again replaces, it does not append
    EXPECT_EQ(g_songPaths, paths);
}

TEST_F(PlaylistTest, FaultyListFilesNeitherStopNorShiftTheSongs) {
    addSongs({"原来.mp3"});
    const Array<Text> before = g_songPaths;
    struct Case {
        const char* name;
        Text content; // "-" = no file
        bool failure;
        Array<Text> rows;
    };
    const Case cases[] = {
        {"missing", "-", false, {"原来.mp3"}},
        {"zero bytes", "", false, {"原来.mp3"}},
        {"wrong header", "Tovrik列表\r\n/a.mp3*歌词: ", true, {"原来.mp3"}},
        {"empty lines and no separator",
         kHeader + "\r\n\r\n/x/a.mp3\r\n\r\n/x/b.mp3*歌词:/b.lrc\r\n",
         false,
         {"a.mp3", "b.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(toQt(listFilePath()));
        if (c.content != "-") {
            ASSERT_TRUE(WriteWholeFile(listFilePath(), ToBytes(c.content)));
        }
        messages().clear();
        loadList();
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(g_songPaths.count(), c.rows.count());
        EXPECT_EQ(g_lyricLinks.count(), c.rows.count());
        if (c.failure) {
            EXPECT_EQ(messages(),
                      (std::vector<ScriptedDialogs::Message>{{"列表载入失败！", 48, "错误！"}}));
            EXPECT_EQ(g_songPaths, before);
        } else {
            EXPECT_TRUE(messages().empty());
        }
    }
    EXPECT_EQ(g_lyricLinks, (Array<Text>{" ", "/b.lrc"}));
}

TEST_F(PlaylistTest, TheListFileLiesInTheProgramFolder) {
    EXPECT_EQ(listFilePath(), ProgramDirectory() + "/Tovrik播放列表");
    saveList();
    EXPECT_EQ(listFileText(), kHeader);
}

} // namespace
