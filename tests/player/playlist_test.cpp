// Adding, dropping, deleting, saving and loading songs through the main window.

#include "platform/paths/program_folders.h"
#include "player/list_file.h"
#include "player/playlist_model.h"
#include "player_fixture.h"
#include "shell/background_writer.h"
#include "shell/notes.h"
#include "shell/runtime.h"
#include "support/file_size_limit.h"
#include "support/note_line.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace player {
namespace {

using PlaylistTest = PlayerWindowTest;

// While it lives, the process acts as an unprivileged user in `folder`, whom file
// permissions refuse as they refuse every user but root (the tests may run as root).
// The folder may be passed through meanwhile.
class AsUnprivilegedUser {
  public:
    explicit AsUnprivilegedUser(const std::string& folder) : folder_(folder) {
        if (::geteuid() != 0)
            return;
        ::chmod(folder_.c_str(), 0711);
        dropped_ = ::seteuid(65534) == 0;
    }
    ~AsUnprivilegedUser() {
        if (dropped_ && ::seteuid(0) != 0)
            std::abort(); // the rest of the tests would run as the wrong user
        ::chmod(folder_.c_str(), 0700);
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

    // False when the permissions would not refuse this process.
    bool refused() const { return ::geteuid() != 0; }

  private:
    std::string folder_;
    bool dropped_ = false;
};

const Text kHeader = "Tovrik播放器列表文件";

Array<Text> rows() {
    Array<Text> texts;
    for (int row = 0; row < ListCount(player::panel().列表框1); ++row)
        texts.add(ListItemText(player::panel().列表框1, row));
    return texts;
}

void select(const char* item) {
    player::panel().window->findChild<QAction*>(toQt(item))->trigger();
}

TEST_F(PlaylistTest, AddFilesAppendsTheChosenSongsAndSelectsTheLastRow) {
    dialogs_.double_.filesAnswers.push_back({folder_ + "歌曲一.mp3", folder_ + "歌曲二.mp3"});
    form().添加文件->trigger();
    EXPECT_EQ(dialogs_.double_.titles, std::vector<Text>{"打开MP3文件"});
    EXPECT_EQ(dialogs_.double_.filters, std::vector<Text>{"MP3文件（*.mp3）|*.mp3"});
    EXPECT_EQ(player::playlist().paths(),
              (Array<Text>{folder_ + "歌曲一.mp3", folder_ + "歌曲二.mp3"}));
    EXPECT_EQ(player::playlist().links(), (Array<Text>{" ", " "}));
    EXPECT_EQ(rows(), (Array<Text>{"歌曲一.mp3", "歌曲二.mp3"}));
    EXPECT_EQ(form().列表框1->selection(), 1);
    EXPECT_EQ(listFileText(),
              kHeader + "\r\n" + folder_ + "歌曲一.mp3*歌词: \r\n" + folder_ + "歌曲二.mp3*歌词: ");
    EXPECT_TRUE(mci_.commands.empty()) << "no song is started";
    EXPECT_EQ(player::playlist().current(), 0);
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
    // The folder is read on a worker thread: the choice returns before its songs are in,
    // and they arrive through the event loop.
    EXPECT_EQ(player::playlist().count(), 0);
    EXPECT_EQ(ListCount(player::panel().列表框1), 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return player::playlist().count() == 2; }));

    EXPECT_EQ(dialogs_.double_.titles, std::vector<Text>{"添加文件夹"});
    std::vector<Text> added(player::playlist().paths().begin(), player::playlist().paths().end());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<Text>{music + "/B.MP3", music + "/a.mp3"}));
    EXPECT_EQ(player::playlist().links(), (Array<Text>{" ", " "}));
    EXPECT_EQ(rows(), (Array<Text>{FileName(player::playlist().path(1)),
                                   FileName(player::playlist().path(2))}));
    EXPECT_EQ(form().列表框1->selection(), 1);
    EXPECT_EQ(listFileText(), kHeader + "\r\n" + player::playlist().path(1) + "*歌词: \r\n" +
                                  player::playlist().path(2) + "*歌词: ");
    EXPECT_TRUE(messages().empty());
}

// `晴天.mp3` in UTF-8 and the same characters in GBK bytes, side by side: two songs, each
// stored in the list file and read back as its own file.
TEST_F(PlaylistTest, SongsWhoseNamesReadAlikeStayTwoSongs) {
    const Text music = folder_ + "音乐";
    QDir(toQt(folder_)).mkpath(toQt("音乐"));
    const std::string folder = fsPath(music);
    std::ofstream(folder + "/" + reinterpret_cast<const char*>(u8"晴天.mp3")) << "utf8";
    std::ofstream(folder + "/\xC7\xE7\xCC\xEC.mp3") << "gbk";
    dialogs_.double_.folderAnswers.push_back(music);
    select("添加文件夹");
    ASSERT_TRUE(QTest::qWaitFor([] { return player::playlist().count() == 2; }));
    std::vector<Text> added(player::playlist().paths().begin(), player::playlist().paths().end());
    std::sort(added.begin(), added.end());
    ASSERT_EQ(added, (std::vector<Text>{music + "/※=晴天.mp3", music + "/晴天.mp3"}));

    saveList();
    waitForListSaved();
    const Array<Text> saved = player::playlist().paths();
    player::playlist().clear();
    ListClear(form().列表框1);
    loadList();
    ASSERT_EQ(player::playlist().paths(), saved);
    for (int i = 1; i <= 2; ++i) {
        const Text& path = player::playlist().path(i);
        SCOPED_TRACE(path);
        EXPECT_EQ(ToText(ReadWholeFile(path)), path == music + "/晴天.mp3" ? "utf8" : "gbk");
    }
    EXPECT_TRUE(messages().empty());
}

// A line break in a song's path would end its line in the list file: such songs are
// left out when added, whichever way, and named in a message; the others are added.
TEST_F(PlaylistTest, SongsWithLineBreaksInTheirPathsAreRefusedWhenAdded) {
    QDir(toQt(folder_)).mkpath(toQt("歌"));
    const Text good = songFile("歌/好.mp3");
    const Array<Text> bad = {songFile("歌/坏\n行.mp3"), songFile("歌/坏\r.mp3")};
    struct Case {
        const char* route;
        std::function<void()> add;
        std::size_t messages; // one for each action that met such a song
    };
    const Case cases[] = {
        {"files dialog",
         [&] {
             dialogs_.double_.filesAnswers.push_back({bad[1], good, bad[2]});
             select("添加文件");
         },
         1},
        {"folder",
         [&] {
             dialogs_.double_.folderAnswers.push_back(folder_ + "歌");
             select("添加文件夹");
         },
         1},
        {"drop or command line",
         [&] {
             for (const Text& path : {bad[1], good, bad[2]})
                 addDroppedFiles(path);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        player::playlist().clear();
        ListClear(form().列表框1);
        messages().clear();
        c.add();
        // A folder is read on a worker thread: its songs and message come a moment later.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return player::playlist().count() == 1 && messages().size() >= c.messages; }));
        EXPECT_EQ(player::playlist().paths(), Array<Text>{good});
        EXPECT_EQ(rows(), Array<Text>{"好.mp3"});
        ASSERT_EQ(messages().size(), c.messages);
        Text told;
        for (const ScriptedDialogs::Message& message : messages()) {
            EXPECT_TRUE(message.content.starts_with("歌曲的文件名里有换行符")) << message.content;
            EXPECT_EQ(message.title, "错误！");
            told += message.content;
        }
        EXPECT_NE(FindText(told, "坏\\n行.mp3"), -1) << told;
        EXPECT_NE(FindText(told, "坏\\r.mp3"), -1) << told;
        EXPECT_EQ(listFileText(), kHeader + "\r\n" + good + "*歌词: ");
    }
}

TEST_F(PlaylistTest, AddFolderWithoutMp3FilesOnlyTellsSo) {
    songFile("notes.txt");
    dialogs_.double_.folderAnswers.push_back(folder_);
    select("添加文件夹");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages().empty(); }));
    EXPECT_EQ(messages(),
              (std::vector<ScriptedDialogs::Message>{{"没有找到MP3文件！", 0, "信息："}}));
    EXPECT_TRUE(player::playlist().paths().empty());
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
        const int before = player::playlist().count();
        mci_.clear();
        messages().clear();
        raiseEvent(FormId::Main, Event::FilesDropped, {songFile(c.name)});
        EXPECT_EQ(player::playlist().count(), before + (c.taken ? 1 : 0));
        if (c.taken) {
            EXPECT_EQ(player::playlist().current(), player::playlist().count());
            EXPECT_EQ(mci_.commands.at(1), "open MPEGvideo " + folder_ + c.name + " " + alias());
            const Text line = folder_ + c.name + "*歌词: ";
            EXPECT_EQ(TextRight(listFileText(), TextLength(line)), line);
            EXPECT_TRUE(messages().empty());
        } else {
            EXPECT_TRUE(mci_.commands.empty());
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].content,
                      "这些文件不是MP3歌曲，没有添加（1 个）：\r\n" + folder_ + c.name);
        }
    }
}

// Several files dropped together come as one text, each path followed by CR LF. Every
// song is added in the order dropped and the last one plays; what was left out is told
// in one message.
TEST_F(PlaylistTest, TenFilesDroppedWithOneUnreadableAddTheOtherNineInOrder) {
    Array<Text> dropped;
    Array<Text> songs;
    for (int i = 1; i <= 10; ++i) {
        if (i == 4) {
            // A link to itself: as unreadable to root as to anyone.
            const Text loop = folder_ + "坏链接.mp3";
            ASSERT_EQ(::symlink(fsPath(loop).c_str(), fsPath(loop).c_str()), 0);
            dropped.add(loop);
            continue;
        }
        const Text song = songFile("第" + ToText(i) + (i % 2 ? "首.mp3" : "首.MP3"));
        dropped.add(song);
        songs.add(song);
    }
    Text text;
    for (const Text& path : dropped)
        text += path + "\r\n";
    raiseEvent(FormId::Main, Event::FilesDropped, {text});

    EXPECT_EQ(player::playlist().paths(), songs);
    EXPECT_EQ(rows().count(), 9);
    EXPECT_EQ(player::playlist().current(), 9) << "the last song dropped plays";
    EXPECT_EQ(mci_.commands.at(1), "open MPEGvideo " + songs[9] + " " + alias());
    Text saved = kHeader;
    for (const Text& song : songs)
        saved += "\r\n" + song + "*歌词: ";
    EXPECT_EQ(listFileText(), saved);
    EXPECT_EQ(messages(), (std::vector<ScriptedDialogs::Message>{
                              {"无法读取这些文件，没有添加（1 个）：\r\n" + folder_ + "坏链接.mp3",
                               MB_OK | MB_EXCLAMATION, "错误！"}}));
}

// A dropped folder gives its MP3 files in its place among the files dropped with it, once
// it is read; a missing file, a file that is no song and a folder without songs are
// told together.
TEST_F(PlaylistTest, ADroppedFolderAddsItsSongsInItsPlace) {
    QDir(toQt(folder_)).mkpath(toQt("专辑"));
    QDir(toQt(folder_)).mkpath(toQt("空"));
    const Text first = songFile("一.mp3");
    const Text inFolder = songFile("专辑/二.mp3");
    songFile("专辑/说明.txt");
    const Text last = songFile("三.mp3");
    const Text text = first + "\r\n" + folder_ + "专辑\r\n" + folder_ + "不在.mp3\r\n" +
                      songFile("封面.jpg") + "\r\n" + folder_ + "空\r\n" + last + "\r\n";
    raiseEvent(FormId::Main, Event::FilesDropped, {text});
    ASSERT_TRUE(QTest::qWaitFor([] { return player::playlist().count() == 3; }));
    EXPECT_EQ(player::playlist().paths(), (Array<Text>{first, inFolder, last}));
    EXPECT_EQ(player::playlist().current(), 3);
    EXPECT_EQ(listFileText(), kHeader + "\r\n" + first + "*歌词: \r\n" + inFolder + "*歌词: \r\n" +
                                  last + "*歌词: ");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].content, "找不到这些文件，没有添加（1 个）：\r\n" + folder_ +
                                         "不在.mp3\r\n\r\n这些文件不是MP3歌曲，没有添加（1 个）："
                                         "\r\n" +
                                         folder_ +
                                         "封面.jpg\r\n\r\n这些文件夹里没有找到MP3文件（1 "
                                         "个）：\r\n" +
                                         folder_ + "空");
}

// Songs named on a command line (this program's, or a later start's handed over): a song
// already listed plays its row, a folder gives its songs, a missing file is told.
TEST_F(PlaylistTest, SongsNamedOnACommandLineKeepOneRowEach) {
    QDir(toQt(folder_)).mkpath(toQt("专辑"));
    const Text a = songFile("a.mp3"), b = songFile("b.mp3"), c = songFile("c.mp3");
    const Text inFolder = songFile("专辑/d.mp3");
    struct Case {
        const char* what;
        Array<Text> named;
        player::WithoutSongs without;
        Array<Text> listed;   // afterwards
        int playing;          // the row started, 0 = none
        std::size_t messages; // how many messages told of what was left out
    };
    const Case cases[] = {
        {"a listed song", {a}, player::WithoutSongs::KeepPlaying, {a, b}, 1, 0},
        {"a new and a listed one", {c, b}, player::WithoutSongs::KeepPlaying, {a, b, c}, 2, 0},
        {"the same song twice", {c, c}, player::WithoutSongs::KeepPlaying, {a, b, c}, 3, 0},
        {"a folder", {folder_ + "专辑"}, player::WithoutSongs::KeepPlaying, {a, b, inFolder}, 3, 0},
        {"a missing file", {folder_ + "没有.mp3"}, player::WithoutSongs::KeepPlaying, {a, b}, 0, 1},
        {"a missing file at start-up",
         {folder_ + "没有.mp3"},
         player::WithoutSongs::PlayLastEntry,
         {a, b},
         2,
         1},
        {"relative, with dots",
         {"./x/../" + FileName(a)},
         player::WithoutSongs::KeepPlaying,
         {a, b},
         1,
         0},
    };
    const QString elsewhere = QDir::currentPath();
    QDir::setCurrent(toQt(folder_));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player::playlist().clear();
        ListClear(form().列表框1);
        appendSongs({a, b});
        saveList();
        player::playlist().setCurrent(0);
        messages().clear();
        mci_.clear();
        player::openSongs(c.named, c.without);
        EXPECT_TRUE(QTest::qWaitFor([&] { return player::playlist().paths() == c.listed; }))
            << player::playlist().count();
        EXPECT_EQ(rows().count(), c.listed.count());
        EXPECT_EQ(player::playlist().current(), c.playing);
        ASSERT_EQ(messages().size(), c.messages);
        if (c.messages > 0) {
            EXPECT_TRUE(messages()[0].content.starts_with("找不到这些文件"))
                << messages()[0].content;
        }
        Text saved = kHeader;
        for (const Text& song : c.listed)
            saved += "\r\n" + song + "*歌词: ";
        EXPECT_EQ(listFileText(), saved);
    }
    QDir::setCurrent(elsewhere);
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
        player::playlist().clear();
        ListClear(form().列表框1);
        addSongs({"一.mp3", "二.mp3", "三.mp3"});
        player::playlist().setLyricLink(3, "/三.lrc");
        playSong(2);
        form().列表框1->setSelection(c.row);
        mci_.clear();
        select("删除选中项目");
        EXPECT_EQ(player::playlist().current(), c.current);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(player::playlist().count(), 2);
        EXPECT_EQ(FileName(player::playlist().path(2)), c.rows[2]);
        EXPECT_EQ(player::playlist().lyricLink(2), c.row == 2 ? " " : "/三.lrc")
            << "links move with their songs";
        EXPECT_EQ(mci_.commands.empty(), !c.stopped);
        EXPECT_EQ(listFileText(), kHeader + "\r\n" + player::playlist().path(1) +
                                      "*歌词:" + player::playlist().lyricLink(1) + "\r\n" +
                                      player::playlist().path(2) +
                                      "*歌词:" + player::playlist().lyricLink(2));
    }

    form().列表框1->setSelection(-1);
    mci_.clear();
    select("删除选中项目");
    EXPECT_EQ(player::playlist().count(), 2) << "nothing selected, nothing deleted";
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
    EXPECT_EQ(player::playlist().count(), 2);
    EXPECT_TRUE(mci_.commands.empty());

    dialogs_.double_.messageAnswers.push_back(ID_YES);
    select("删除所有项目");
    EXPECT_EQ(mci_.commands,
              (std::vector<std::string>{"stop " + alias(), "seek " + alias() + " to start"}));
    EXPECT_TRUE(player::playlist().paths().empty());
    EXPECT_TRUE(player::playlist().links().empty());
    EXPECT_EQ(ListCount(player::panel().列表框1), 0);
    EXPECT_EQ(listFileText(), kHeader);
    EXPECT_EQ(player::playlist().current(), 2) << "the index is kept";
}

TEST_F(PlaylistTest, AListFileReadsBackIntoTheSamePlaylist) {
    addSong(folder_ + "歌曲一.mp3");
    addSong(folder_ + "歌曲二.mp3", "/歌词/歌曲二.lrc");
    saveList();
    EXPECT_EQ(listFileText(), kHeader + "\r\n" + folder_ + "歌曲一.mp3*歌词: \r\n" + folder_ +
                                  "歌曲二.mp3*歌词:/歌词/歌曲二.lrc");
    const Array<Text> paths = player::playlist().paths();
    const Array<Text> links = player::playlist().links();
    player::playlist().clear();
    ListClear(form().列表框1);
    player::playlist().setCurrent(1);

    loadList();
    EXPECT_EQ(player::playlist().paths(), paths);
    EXPECT_EQ(player::playlist().links(), links);
    EXPECT_EQ(rows(), (Array<Text>{"歌曲一.mp3", "歌曲二.mp3"}));
    EXPECT_EQ(player::playlist().current(), 1);
    EXPECT_EQ(form().列表框1->selection(), -1);
    EXPECT_TRUE(mci_.commands.empty());
    EXPECT_TRUE(messages().empty());

    loadList(); // loading again replaces, it does not append
    EXPECT_EQ(player::playlist().paths(), paths);
}

TEST_F(PlaylistTest, FaultyListFilesNeitherStopNorShiftTheSongs) {
    addSongs({"原来.mp3"});
    const Array<Text> before = player::playlist().paths();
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
        closeNoteLine();
        loadList();
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(player::playlist().count(), c.rows.count());
        EXPECT_EQ(player::playlist().links().count(), c.rows.count());
        EXPECT_TRUE(messages().empty()) << "a list read at start-up waits for no click";
        if (c.failure) {
            ASSERT_EQ(notesShown().size(), 1u);
            EXPECT_EQ(TextLeft(notesShown()[0], 14), "列表载入失败！");
            EXPECT_EQ(player::playlist().paths(), before);
        } else {
            EXPECT_TRUE(notesShown().empty());
        }
    }
    EXPECT_EQ(player::playlist().links(), (Array<Text>{" ", "/b.lrc"}));
}

// Lists as they are found beside the program, read at start, then one change (a song
// dropped): what is on disk afterwards. A list that was read is written back in the
// program's own format with every entry; one that was not is kept whole under a backup
// name the message gave.
TEST_F(PlaylistTest, AfterTheNextChangeNoListIsLost) {
    const Text utf8Header = ToText(ToBytes(fsPath("Tovrik播放器列表文件")));
    const auto utf8 = [](const Text& text) { return fsPath(text); };
    const Text huge = kHeader + "\r\n" + Text(10 << 20, 'a') + "*歌词: ";
    struct Case {
        const char* name;
        std::string content; // the file's bytes; "fifo" / "folder" for those; "unreadable"
                             // for these bytes without read permission
        Array<Text> read;    // the songs read; empty when refused
        const char* reason;  // in the message of a refused file; null when read
    };
    const Case cases[] = {
        {"LF line ends",
         kHeader + "\n/a/一.mp3*歌词: \n/a/二.mp3*歌词:/a/二.lrc",
         {"/a/一.mp3", "/a/二.mp3"},
         nullptr},
        {"UTF-8", utf8Header + "\r\n" + utf8("/音乐/歌曲.mp3*歌词: "), {"/音乐/歌曲.mp3"}, nullptr},
        {"UTF-8 with a mark and LF",
         "\xEF\xBB\xBF" + utf8Header + "\n" + utf8("/音乐/歌.mp3*歌词: ") + "\n",
         {"/音乐/歌.mp3"},
         nullptr},
        {"a separator in a name",
         kHeader + "\r\n/a/x*歌词：:y.mp3*歌词:/a/z*歌词:.lrc",
         {"/a/x*歌词:y.mp3"},
         nullptr},
        {"wrong header", "播放列表\r\n/a/一.mp3*歌词: ", {}, ""},
        {"huge line", huge, {}, "超过"},
        {"no read permission", "unreadable", {}, "没有读取列表文件的权限"},
        {"FIFO", "fifo", {}, "不是普通文件"},
        {"folder", "folder", {}, "不是普通文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player::playlist().clear();
        ListClear(form().列表框1);
        messages().clear();
        closeNoteLine();
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        const std::string list = fsPath(listFilePath());
        if (c.content == "fifo")
            ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
        else if (c.content == "folder")
            ASSERT_EQ(::mkdir(list.c_str(), 0700), 0);
        else
            ASSERT_TRUE(WriteWholeFile(listFilePath(), ToBytes(c.content)));

        if (c.content == "unreadable") {
            ASSERT_EQ(::chmod(list.c_str(), 0), 0);
            AsUnprivilegedUser user(fsPath(fromQt(dir_.path())));
            ASSERT_TRUE(user.refused());
            loadList();
        } else {
            loadList(); // a FIFO must not make this wait for a writer
        }
        EXPECT_EQ(player::playlist().paths(), c.read);
        const Text song = songFile("新.mp3");
        raiseEvent(FormId::Main, Event::FilesDropped, {song});
        Array<Text> links;
        for (int i = 1; i <= player::playlist().count(); ++i)
            links.add(player::playlist().lyricLink(i));
        waitForListSaved();
        EXPECT_EQ(ReadWholeFile(listFilePath()),
                  formatListFile(player::playlist().paths(), player::playlist().links()));
        Array<Text> expected = c.read;
        expected.add(song);
        EXPECT_EQ(player::playlist().paths(), expected) << "the new song follows what was read";

        const Text backup = listFilePath() + ".bak";
        EXPECT_TRUE(messages().empty());
        if (!c.reason) {
            EXPECT_TRUE(notesShown().empty());
            EXPECT_FALSE(PathExists(backup));
            continue;
        }
        ASSERT_EQ(notesShown().size(), 1u);
        const Text told = notesShown()[0];
        EXPECT_EQ(TextLeft(told, 14), "列表载入失败！");
        EXPECT_NE(FindText(told, c.reason), -1) << told;
        EXPECT_NE(FindText(told, "Tovrik播放列表.bak"), -1) << "the message names the backup";
        struct stat info;
        ASSERT_EQ(::lstat(fsPath(backup).c_str(), &info), 0);
        if (c.content == "fifo")
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
        else if (c.content == "folder")
            EXPECT_TRUE(S_ISDIR(info.st_mode));
        else
            EXPECT_EQ(ReadWholeFile(backup), ToBytes(c.content)) << "kept byte for byte";
    }
}

// The list file read on a worker thread, as at start-up, and a change made before its
// songs have come through the event loop: the change waits for them, and their late
// arrival replaces nothing. On disk afterwards: every song read, then the change.
TEST_F(PlaylistTest, AChangeMadeWhileTheListIsLoadingKeepsEverySongRead) {
    Array<Text> read;
    Array<Text> readLinks;
    for (int i = 1; i <= 20000; ++i) {
        read.add("/音乐/第" + ToText(i) + "首.mp3");
        readLinks.add(i == 2 ? Text("/歌词/二.lrc") : Text(" "));
    }
    const Text lyric = "/歌词/一.lrc";
    struct Case {
        const char* name;
        bool list;                    // the file is a list (else it is refused)
        std::function<Text()> change; // returns the song it added, if any
        bool linked;                  // the change links `lyric` to song 1
    };
    const Case cases[] = {
        {"a song dropped", true,
         [this] {
             const Text song = songFile("拖入.mp3");
             raiseEvent(FormId::Main, Event::FilesDropped, {song});
             return song;
         },
         false},
        {"songs added", true,
         [this] {
             appendSongs({songFile("添加.mp3")});
             saveList();
             return folder_ + "添加.mp3";
         },
         false},
        {"a lyric file linked", true,
         [&lyric] {
             EXPECT_TRUE(player::linkLyricFile(1, lyric));
             return Text();
         },
         true},
        {"a song dropped onto a refused list", false,
         [this] {
             const Text song = songFile("拖入.mp3");
             raiseEvent(FormId::Main, Event::FilesDropped, {song});
             return song;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        followSong(false); // the song dropped before plays no further
        player::resetState();
        ListClear(form().列表框1);
        messages().clear();
        closeNoteLine();
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        const Bytes content = c.list ? formatListFile(read, readLinks) : ToBytes("不是列表");
        ASSERT_TRUE(WriteWholeFile(listFilePath(), content));

        startListLoad();
        const Text added = c.change();
        // The worker posts its result before handing it over, and the change above has
        // waited for it: a call posted now runs after the late one.
        bool arrived = false;
        postToUi([&arrived] { arrived = true; });
        ASSERT_TRUE(QTest::qWaitFor([&arrived] { return arrived; }));

        Array<Text> paths = c.list ? read : Array<Text>();
        Array<Text> links = c.list ? readLinks : Array<Text>();
        if (c.linked)
            links[1] = lyric;
        if (!added.empty()) {
            paths.add(added);
            links.add(" ");
        }
        EXPECT_EQ(player::playlist().paths(), paths);
        EXPECT_EQ(player::playlist().links(), links);
        ASSERT_EQ(ListCount(form().列表框1), paths.count());
        EXPECT_EQ(ListItemText(form().列表框1, 0), FileName(paths[1]));
        EXPECT_EQ(ListItemText(form().列表框1, paths.count() - 1), FileName(paths[paths.count()]));
        waitForListSaved();
        EXPECT_EQ(ReadWholeFile(listFilePath()), formatListFile(paths, links));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(notesShown().size(), c.list ? 0u : 1u)
            << "a refused list is told once; told: "
            << (notesShown().empty() ? Text() : notesShown()[0]);
        if (!c.list) {
            EXPECT_EQ(ReadWholeFile(listFilePath() + ".bak"), content) << "kept whole";
        }
    }
}

TEST_F(PlaylistTest, AnExistingBackupIsNeverReplaced) {
    const Bytes first = ToBytes("第一个备份");
    ASSERT_TRUE(WriteWholeFile(listFilePath() + ".bak", first));
    const Bytes foreign = ToBytes("别的程序的文件");
    ASSERT_TRUE(WriteWholeFile(listFilePath(), foreign));
    closeNoteLine();
    loadList();
    ASSERT_EQ(notesShown().size(), 1u);
    EXPECT_NE(FindText(notesShown()[0], "Tovrik播放列表.1.bak"), -1);
    addSongs({"一.mp3"});
    saveList();
    waitForListSaved();
    EXPECT_EQ(ReadWholeFile(listFilePath() + ".bak"), first);
    EXPECT_EQ(ReadWholeFile(listFilePath() + ".1.bak"), foreign);
    saveList(); // the backup is made once
    waitForListSaved();
    EXPECT_FALSE(PathExists(listFilePath() + ".2.bak"));
}

TEST_F(PlaylistTest, PathsAndLinksWithTheSeparatorSurviveTheListFile) {
    // The program's earlier lists hold such paths as they stand; they read as before
    // where no "*歌词" run with colons is in them.
    const Text paths[] = {
        "/a/x*歌词:y.mp3", "/a/*歌词:",        "/a/x*歌词：:y.mp3", "/a/x*歌词：：:*歌词:.mp3",
        "/a/x*歌词y.mp3",  "/a/x*歌词：y.mp3", "/a/乙*歌词"};
    for (const Text& path : paths)
        addSong(path, path + ".lrc*歌词:x");
    addSong("/a/plain.mp3", ":starts with a colon");
    saveList();
    const Text saved = listFileText();
    EXPECT_NE(FindText(saved, "\r\n/a/x*歌词y.mp3*歌词:"), -1) << "written as it stands";
    EXPECT_NE(FindText(saved, "\r\n/a/x*歌词：:y.mp3*歌词:"), -1) << "one wide colon more";
    const Array<Text> songs = player::playlist().paths();
    const Array<Text> links = player::playlist().links();
    player::playlist().clear();
    ListClear(form().列表框1);
    loadList();
    EXPECT_EQ(player::playlist().paths(), songs);
    EXPECT_EQ(player::playlist().links(), links);
    EXPECT_EQ(ListItemText(form().列表框1, 1), "*歌词:");
}

TEST_F(PlaylistTest, AFailedSaveIsToldOnceAndKeepsTheOldFileWhole) {
    addSongs({"一.mp3"});
    saveList();
    const Text old = listFileText();
    {
        // Every write fails half-way, as on a full disk.
        FileSizeLimit limit(TextLength(old) + 8);
        ASSERT_TRUE(limit.set());
        addSongs({"二二二二二二二二.mp3"});
        saveList();
        waitForListSaved();
        saveList(); // another change, another failing save
        waitForListSaved();
    }

    ASSERT_EQ(messages().size(), 1u) << "told once";
    EXPECT_EQ(TextLeft(messages()[0].content, 18), "播放列表无法保存：");
    EXPECT_NE(FindText(messages()[0].content, "文件太大"), -1) << messages()[0].content;
    EXPECT_EQ(messages()[0].title, "错误！");
    EXPECT_EQ(listFileText(), old);
    QStringList entries = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    entries.sort();
    QStringList expected{toQt("Tovrik播放列表"), toQt("一.mp3"), toQt("二二二二二二二二.mp3")};
    expected.sort();
    EXPECT_EQ(entries, expected) << "no temporary file is left";

    saveList(); // works again
    EXPECT_EQ(listFileText(),
              ToText(formatListFile(player::playlist().paths(), player::playlist().links())));
    EXPECT_EQ(messages().size(), 1u);
}

// A save formats the playlist on the writer's thread from a snapshot taken when it was
// handed over. Here the writer is held inside the formatting while the playlist changes:
// that save still writes the songs as they were, and the next save writes the change.
TEST_F(PlaylistTest, AChangeWhileASaveIsMadeGoesIntoTheNextSave) {
    struct Case {
        const char* name;
        std::function<void(player::Playlist&)> change;
    };
    const Case cases[] = {
        {"add", [](player::Playlist& songs) { songs.add("/m/四.mp3", "/m/四.lrc"); }},
        {"remove", [](player::Playlist& songs) { songs.remove(1); }},
        {"link", [](player::Playlist& songs) { songs.setLyricLink(2, "/m/新.lrc"); }},
        {"replace", [](player::Playlist& songs) { songs.replace({"/n/x.mp3"}, {" "}); }},
        {"clear", [](player::Playlist& songs) { songs.clear(); }},
    };
    const Text file = folder_ + "list";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player::Playlist songs;
        songs.add("/m/一.mp3", " ");
        songs.add("/m/二.mp3", "/m/二.lrc");
        songs.add("/m/三.mp3", " ");
        const Bytes before = formatListFile(songs.paths(), songs.links());
        std::vector<int> errors;
        BackgroundWriter writer([&errors](int error) { errors.push_back(error); });
        const auto format = [](const player::PlaylistSnapshot& taken) {
            return formatListFile(*taken.paths, *taken.links);
        };

        std::mutex mutex;
        std::condition_variable changed;
        bool formatting = false;
        bool changeMade = false;
        writer.write(file, [&, taken = songs.snapshot()] {
            std::unique_lock lock(mutex);
            formatting = true;
            changed.notify_all();
            changed.wait(lock, [&] { return changeMade; });
            return format(taken);
        });
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return formatting; });
            c.change(songs);
            changeMade = true;
        }
        changed.notify_all();
        writer.wait();
        EXPECT_EQ(ReadWholeFile(file), before);

        writer.write(file, [&format, taken = songs.snapshot()] { return format(taken); });
        writer.wait();
        const Bytes after = formatListFile(songs.paths(), songs.links());
        EXPECT_NE(after, before);
        EXPECT_EQ(ReadWholeFile(file), after);
        EXPECT_EQ(errors, (std::vector<int>{0, 0}));
    }
}

// Through the main window: songs added, linked and deleted right after a save was handed
// over all reach the list file with the saves they made.
TEST_F(PlaylistTest, ChangesRightAfterASaveReachTheListFile) {
    for (int i = 0; i < 2000; ++i)
        addSong("/m/歌曲" + ToText(i) + ".mp3");
    saveList();
    addSongs({"新.mp3"});
    saveList();
    ASSERT_TRUE(player::linkLyricFile(1, "/m/歌曲0.lrc")); // saves too
    form().列表框1->setSelection(1);
    form().删除选中项目->trigger();
    const Text saved = listFileText();
    EXPECT_EQ(saved,
              ToText(formatListFile(player::playlist().paths(), player::playlist().links())));
    EXPECT_NE(FindText(saved, "\r\n/m/歌曲0.mp3*歌词:/m/歌曲0.lrc\r\n/m/歌曲2.mp3*歌词: "), -1);
    EXPECT_NE(FindText(saved, "新.mp3*歌词: "), -1);
}

TEST_F(PlaylistTest, TheListFileLiesInTheProgramFolder) {
    EXPECT_EQ(listFilePath(), ProgramDirectory() + "/Tovrik播放列表");
    saveList();
    EXPECT_EQ(listFileText(), kHeader);
}

} // namespace
} // namespace player
