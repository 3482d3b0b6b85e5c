// Whole-file input and output, file patterns, the program directory and the command
// line, against a real temporary folder. Narrow literals are GBK texts.

#include "shell/files.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <errno.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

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
        // A file-size limit makes the write itself fail half-way, also for root.
        struct sigaction ignore {};
        struct sigaction previousAction {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &previousAction);
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        small.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        bool written = WriteWholeFile(path, Bytes(4096, 'x'));
        ::setrlimit(RLIMIT_FSIZE, &previous);
        ::sigaction(SIGXFSZ, &previousAction, nullptr);
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "skin.bin"}));
}

TEST_F(FileOps, WriteFailsInAFolderWithoutWritePermission) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const Text path = at("list.txt");
    ASSERT_TRUE(WriteWholeFile(path, Bytes{'o', 'l', 'd'}));
    ::chmod(dir_.c_str(), 0500);
    bool written = WriteWholeFile(path, Bytes{'n', 'e', 'w'});
    ::chmod(dir_.c_str(), 0700);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadWholeFile(path), (Bytes{'o', 'l', 'd'}));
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

TEST(ProcessOps, ProgramDirectoryIsTheExecutablesFolder) {
    Text folder = ProgramDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(FileExists(folder + "/" + program_invocation_short_name));
}

TEST(ProcessOps, CommandLineKeepsEachArgumentWhole) {
    std::string song(reinterpret_cast<const char*>(u8"/音乐/歌 1.mp3"));
    std::string program = "tovrik", spaced = "a b.MP3";
    char* argv[] = {program.data(), spaced.data(), song.data(), nullptr};
    SetCommandLine(3, argv);
    EXPECT_EQ(CommandLineArgs(), (Array<Text>{"a b.MP3", "/音乐/歌 1.mp3"}));
    SetCommandLine(1, argv);
    EXPECT_TRUE(CommandLineArgs().empty());
}

} // namespace
