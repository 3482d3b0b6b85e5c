// Whole-file input and output, file patterns, the program directory and the command
// line, against a real temporary folder. Narrow literals are GBK texts.

#include "support/file_size_limit.h"
#include "text/files.h"

#include <algorithm>
#include <cstdlib>
#include <errno.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(FileName, ThePartAfterTheLastSlash) {
    const std::pair<Text, Text> cases[] = {
        {"/音乐/歌曲一.mp3", "歌曲一.mp3"},
        {"歌曲一.mp3", "歌曲一.mp3"},
        {"/a/", ""},
        {"/", ""},
        {"", ""},
    };
    for (const auto& [path, name] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(FileName(path), name);
    }
}

class FileOps : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tovrik-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A GBK path inside the temporary folder.
    Text at(const Text& name) const { return dir_ + "/" + name; }
    // Every entry of the temporary folder, hidden ones included, as the file system
    // spells them.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Text dir_;
};

TEST_F(FileOps, ReadsNothingFromMissingEmptyOrFolderPaths) {
    fs::create_directory(dir_ + "/sub");
    const Text paths[] = {"", at("missing.txt"), at("sub"), at("missing/x.txt")};
    for (const Text& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(ReadWholeFile(path).empty());
    }
}

TEST_F(FileOps, WritesPiecesOneAfterAnotherAndReplacesTheOldFile) {
    const Text path = at("list.txt");
    ASSERT_TRUE(WriteWholeFile(path, Bytes{'o', 'l', 'd', ' ', 'l', 'o', 'n', 'g'}));
    ASSERT_TRUE(WriteWholeFile(path, {Bytes{'a', 0}, Bytes{}, Bytes{'b'}}));
    EXPECT_EQ(ReadWholeFile(path), (Bytes{'a', 0, 'b'}));
    ASSERT_TRUE(WriteWholeFile(path, Bytes{}));
    EXPECT_TRUE(ReadWholeFile(path).empty());
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(entries(), std::vector<std::string>{"list.txt"});
}

TEST_F(FileOps, WriteKeepsThePermissionsOfTheReplacedFile) {
    const Text path = at("settings.ini");
    ASSERT_TRUE(WriteWholeFile(path, Bytes{'1'}));
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteWholeFile(path, Bytes{'2'}));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FileOps, FailedWritesLeaveTheOldContentAndNoTemporaryFile) {
    const Text path = at("skin.bin");
    const Bytes old{'o', 'l', 'd'};
    ASSERT_TRUE(WriteWholeFile(path, old));
    fs::create_directory(dir_ + "/folder");

    EXPECT_FALSE(WriteWholeFile("", old));
    EXPECT_FALSE(WriteWholeFile(at("folder"), Bytes{'x'})); // the path is a folder
    EXPECT_TRUE(fs::is_directory(dir_ + "/folder"));
    EXPECT_FALSE(WriteWholeFile(at("missing/x.bin"), Bytes{'x'}));

    {
        // The write itself fails half-way.
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.set());
        bool written = WriteWholeFile(path, Bytes(4096, 'x'));
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "skin.bin"}));
}

// Runs `check` in a child process that has given up root for the user nobody (root is
// never refused by permissions); returns the child's exit status.
int asNobody(const std::function<int()>& check) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(200);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 201;
}

TEST_F(FileOps, PermissionsRefuseWritingAndReadingWithTheirReason) {
    const Text path = at("list.txt");
    ASSERT_TRUE(WriteWholeFile(path, Bytes{'o', 'l', 'd'}));
    ::chmod(dir_.c_str(), 0755); // nobody may look in, not write
    ::chmod(path.c_str(), 0600); // nor read the file
    EXPECT_EQ(asNobody([&] { return ReplaceFile(path, {Bytes{'n', 'e', 'w'}}); }), EACCES);
    EXPECT_EQ(asNobody([&] {
                  Bytes content;
                  int code = 0;
                  return ReadFile(path, content, 0, &code) == ReadError::NoPermission &&
                                 code == EACCES && content.empty()
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(ReadWholeFile(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(entries(), std::vector<std::string>{"list.txt"});
    EXPECT_EQ(ErrorText(EACCES), "没有权限");
    EXPECT_EQ(ErrorText(ENOSPC), "磁盘已满");
}

TEST_F(FileOps, OnlyRegularFilesAreReadAndNeverWaitedOn) {
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    fs::create_directory(dir_ + "/folder");
    struct Case {
        Text path;
        ReadError want;
    };
    const Case cases[] = {
        {at("fifo"), ReadError::NotAFile}, // opening it for reading would wait for a writer
        {at("folder"), ReadError::NotAFile},
        {"/dev/zero", ReadError::NotAFile}, // would never end
        {at("missing"), ReadError::Missing},
        {at("missing/x"), ReadError::Missing},
        {"", ReadError::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Bytes content{'x'};
        EXPECT_EQ(ReadFile(c.path, content), c.want);
        EXPECT_TRUE(content.empty());
    }
}

TEST_F(FileOps, ALineLongerThanTheLimitIsRefusedWithoutReadingOn) {
    const Text path = at("list.txt");
    struct Case {
        Bytes content;
        ReadError want;
    };
    Bytes longLast(10, 'a');
    longLast.insert(longLast.end(), 100, '\n');
    longLast.insert(longLast.end(), 101, 'b');
    Bytes exact(100, 'a');
    exact.push_back('\n');
    exact.insert(exact.end(), 100, 'b');
    const Case cases[] = {
        {exact, ReadError::None},
        {longLast, ReadError::LineTooLong},
        {Bytes(101, 'c'), ReadError::LineTooLong},
        {Bytes(200000, '\n'), ReadError::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.size());
        ASSERT_TRUE(WriteWholeFile(path, c.content));
        Bytes content;
        EXPECT_EQ(ReadFile(path, content, 100), c.want);
        EXPECT_EQ(content, c.want == ReadError::None ? c.content : Bytes());
    }
}

TEST_F(FileOps, TemporaryFilesOfRunsThatAreGoneAreRemoved) {
    // A child that is gone, and this process, which is not.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = ".tovrik-" + std::to_string(gone) + "-00000000deadbeef";
    const std::string live = ".tovrik-" + std::to_string(::getpid()) + "-00000000deadbeef";
    for (const std::string& name : {stale, live, std::string(".tovrik-x"), std::string("song.mp3")})
        ASSERT_TRUE(WriteWholeFile(at(name), Bytes{'x'}));
    EXPECT_EQ(RemoveStaleTempFiles(dir_), 1);
    std::vector<std::string> left{live, ".tovrik-x", "song.mp3"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(entries(), left);
}

TEST_F(FileOps, BackupsNeverReplaceAFile) {
    const Text path = at("Tovrik播放列表");
    EXPECT_EQ(BackupPath(path), path + ".bak");
    ASSERT_TRUE(WriteWholeFile(path + ".bak", Bytes{'1'}));
    ASSERT_TRUE(WriteWholeFile(path + ".1.bak", Bytes{'2'}));
    EXPECT_EQ(BackupPath(path), path + ".2.bak");
    ASSERT_TRUE(WriteWholeFile(path, Bytes{'3'}));
    Text backup = path + ".bak"; // chosen earlier, taken by now
    EXPECT_EQ(MoveToBackup(path, backup), 0);
    EXPECT_EQ(backup, path + ".2.bak");
    EXPECT_EQ(ReadWholeFile(backup), Bytes{'3'});
    EXPECT_EQ(ReadWholeFile(path + ".bak"), Bytes{'1'});
    EXPECT_FALSE(PathExists(path));
}

TEST_F(FileOps, AbsolutePathsResolveDotsFromTheCurrentFolder) {
    fs::create_directories(dir_ + "/a/b");
    fs::create_directory_symlink(dir_ + "/a/b", dir_ + "/link");
    const std::string before = fs::current_path();
    fs::current_path(dir_ + "/a");
    struct Case {
        Text path, want;
    };
    const Case cases[] = {
        {"歌.mp3", dir_ + "/a/歌.mp3"},
        {"./b/../歌.mp3", dir_ + "/a/歌.mp3"},
        {"../../..", "/"},
        {dir_ + "//a/./b/", dir_ + "/a/b"},
        {dir_ + "/link/..", dir_ + "/a"}, // ".." after a link leaves the link's target
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AbsolutePath(c.path), c.want);
    }
    fs::current_path(before);
}

TEST_F(FileOps, FileExistsMatchesWildcardsRegardlessOfCase) {
    ASSERT_TRUE(WriteWholeFile(at("A.MP3"), Bytes{}));
    fs::create_directory(dir_ + "/Lyrics");
    struct Case {
        Text path;
        bool want;
    };
    const Case cases[] = {
        {at("*.mp3"), true},  {at("?.Mp3"), true},      {at("a*"), true},       {at("*"), true},
        {at("*.wav"), false}, {at("??.mp3"), false},    {at("A.MP3"), true},    {at("lyr*"), true},
        {at("Lyrics"), true}, {at("Lyrics/"), true},    {at("missing"), false}, {at("*/x"), false},
        {"", false},          {at("nowhere/*"), false}, {dir_, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileExists(c.path), c.want);
    }
}

TEST_F(FileOps, PathExistsTakesPatternCharactersLiterally) {
    ASSERT_TRUE(WriteWholeFile(at("a?[b].lrc"), ToBytes("[00:01]x")));
    EXPECT_TRUE(PathExists(at("a?[b].lrc")));
    EXPECT_FALSE(PathExists(at("a?[c].lrc")));
    EXPECT_FALSE(PathExists(at("*.lrc")));
    EXPECT_FALSE(PathExists(""));
}

TEST_F(FileOps, ListFilesNamesMatchingRegularFilesOnly) {
    for (const Text& name : {Text("b.LRC"), Text("a.lrc"), Text("c.txt")})
        ASSERT_TRUE(WriteWholeFile(at(name), Bytes{}));
    fs::create_directory(dir_ + "/d.lrc");
    fs::create_directory(dir_ + "/sub");
    ASSERT_TRUE(WriteWholeFile(at("sub/e.lrc"), Bytes{}));

    for (const Text& folder : {dir_, dir_ + "/"}) {
        SCOPED_TRACE(folder);
        Array<Text> names = ListFiles(folder, "*.lrc");
        std::vector<Text> sorted(names.begin(), names.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<Text>{"a.lrc", "b.LRC"}));
    }
    EXPECT_TRUE(ListFiles(at("missing"), "*").empty());
    EXPECT_TRUE(ListFiles(dir_, "*.mp3").empty());
}

TEST_F(FileOps, ChineseFileNamesRoundTripThroughTheFileSystem) {
    const Text name = "歌曲 一.lrc";
    const Bytes content = ToBytes(Text("[00:01.00]歌词"));
    ASSERT_TRUE(WriteWholeFile(at(name), content));
    // On disk the name is UTF-8.
    EXPECT_TRUE(fs::exists(fs::path(dir_) / fs::path(u8"歌曲 一.lrc")));
    EXPECT_EQ(ReadWholeFile(at(name)), content);
    EXPECT_TRUE(FileExists(at(name)));
    EXPECT_TRUE(FileExists(at("歌*.LRC")));
    EXPECT_TRUE(FileExists(at("?? ?.lrc"))); // "?" stands for one whole character
    EXPECT_FALSE(FileExists(at("???? ??.lrc")));
    EXPECT_EQ(ListFiles(dir_, "*.lrc"), Array<Text>{name});
    EXPECT_EQ(ListFiles(dir_, "歌曲*"), Array<Text>{name});
    EXPECT_EQ(fsPath(name), std::string(reinterpret_cast<const char*>(u8"歌曲 一.lrc")));
}

// File names on disk that are not UTF-8: GBK bytes (from a Windows archive) read as
// the characters they are, other bytes stay what they are, and both lead back to the
// very file. Each case: the name's bytes on disk, and the program's text for it.
TEST_F(FileOps, NamesThatAreNotUtf8ReachTheirFiles) {
    struct Case {
        const char* what;
        std::string disk;
        Text text;
    };
    const Case cases[] = {
        {"GBK bytes", "\xB8\xE8\xC7\xFA.mp3", "歌曲.mp3"},
        {"Latin-1 bytes", "caf\xE9.mp3", "caf\xE9.mp3"},
        {"UTF-8", reinterpret_cast<const char*>(u8"歌曲😀.mp3"), "歌曲😀.mp3"},
        {"GBK folder", "\xD2\xF4\xC0\xD6/\xB8\xE8.mp3", "音乐/歌.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string disk = dir_ + "/" + c.disk;
        fs::create_directories(fs::path(disk).parent_path());
        { std::ofstream(disk) << c.what; }
        const Text path = at(c.text);
        EXPECT_EQ(fsPath(path), disk);
        EXPECT_TRUE(PathExists(path));
        EXPECT_EQ(ToText(ReadWholeFile(path)), c.what);
        const Text folder = path.substr(0, path.rfind('/'));
        EXPECT_EQ(ListFiles(folder, "*"), Array<Text>{FileName(c.text)});
        fs::remove_all(fs::path(disk));
        fs::remove_all(dir_ + "/" + c.disk.substr(0, c.disk.find('/')));
    }
}

TEST_F(FileOps, AUtf8NameIsTakenBeforeTheSameNameInGbkBytes) {
    { std::ofstream(dir_ + "/" + reinterpret_cast<const char*>(u8"歌.mp3")) << "utf8"; }
    { std::ofstream(dir_ + "/\xB8\xE8.mp3") << "gbk"; }
    EXPECT_EQ(ToText(ReadWholeFile(at("歌.mp3"))), "utf8");
    fs::remove(dir_ + "/" + reinterpret_cast<const char*>(u8"歌.mp3"));
    EXPECT_EQ(ToText(ReadWholeFile(at("歌.mp3"))), "gbk");
    // A file yet to be made gets the UTF-8 name.
    EXPECT_EQ(fsPath(at("新.mp3")), dir_ + "/" + reinterpret_cast<const char*>(u8"新.mp3"));
}

// Entries of one folder whose names read alike, as `晴天.mp3` in UTF-8 and in GBK bytes,
// stay apart: the one kept by its own bytes is marked "※=", and a name that itself starts
// like a mark gets one "※" more. Each case: the name's bytes on disk, and the text it is
// listed as, which leads back to the very file.
TEST_F(FileOps, NamesThatReadAlikeStayApart) {
    const auto utf8 = [](const char8_t* name) {
        return std::string(reinterpret_cast<const char*>(name));
    };
    const std::pair<std::string, Text> cases[] = {
        {utf8(u8"晴天.mp3"), "晴天.mp3"},
        {"\xC7\xE7\xCC\xEC.mp3", "※=晴天.mp3"},
        {"\xB8\xE8.mp3", "歌.mp3"}, // GBK bytes with no UTF-8 name beside them
        {utf8(u8"※=a.mp3"), "※※=a.mp3"},
        {utf8(u8"※※b.mp3"), "※※※b.mp3"},
        {utf8(u8"※c.mp3"), "※c.mp3"},
        {"\xA1\xF9=d.mp3", "※=※=d.mp3"}, // GBK bytes that start like the mark
    };
    for (const auto& [disk, text] : cases)
        std::ofstream(dir_ + "/" + disk) << disk;
    const Array<Text> listed = ListFiles(dir_, "*");
    EXPECT_EQ(listed.count(), static_cast<int>(std::size(cases)));
    for (const auto& [disk, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_NE(std::find(listed.begin(), listed.end(), text), listed.end());
        EXPECT_EQ(fsPath(at(text)), dir_ + "/" + disk);
        EXPECT_EQ(ToText(ReadWholeFile(at(text))), disk);
    }
    // A path given whole, as on the command line, is told apart the same way.
    std::string program = "tovrik", gbk = dir_ + "/\xC7\xE7\xCC\xEC.mp3";
    char* argv[] = {program.data(), gbk.data(), nullptr};
    SetCommandLine(2, argv);
    EXPECT_EQ(CommandLineArgs(), Array<Text>{at("※=晴天.mp3")});
    SetCommandLine(1, argv);
}

TEST(ProcessOps, CommandLineKeepsEachArgumentWhole) {
    std::string song(reinterpret_cast<const char*>(u8"/音乐/歌 1.mp3"));
    std::string program = "tovrik", spaced = "a b.MP3", gbk = "/\xD2\xF4/\xB8\xE8.mp3";
    char* argv[] = {program.data(), spaced.data(), song.data(), gbk.data(), nullptr};
    SetCommandLine(4, argv);
    EXPECT_EQ(CommandLineArgs(), (Array<Text>{"a b.MP3", "/音乐/歌 1.mp3", "/音/歌.mp3"}));
    SetCommandLine(1, argv);
    EXPECT_TRUE(CommandLineArgs().empty());
}

} // namespace
