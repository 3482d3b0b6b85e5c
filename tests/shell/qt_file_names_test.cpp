// File names that Qt read as UTF-8, led back to their bytes: the files of a dropped
// uri-list, and the paths a file dialog returned with U+FFFD for bytes that are not
// UTF-8, against a folder holding GBK and Latin-1 names.

#include "shell/qt_file_names.h"
#include "shell/qt_text.h"
#include "text/files.h"

#include <QFile>
#include <QMimeData>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(QtFileNamesTest, AUriListGivesItsLocalFilesByteForByte) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    struct Case {
        const char* what;
        QByteArray list;
        Array<Text> files;
    };
    const Case cases[] = {
        {"GBK bytes", "file:///music/%B8%E8%C7%FA.mp3\r\n", {"/music/歌曲.mp3"}},
        {"Latin-1 bytes", "file:///music/caf%E9.mp3\r\n", {"/music/caf\xE9.mp3"}},
        {"UTF-8 bytes", "file:///%E9%9F%B3%E4%B9%90/%E6%AD%8C.mp3\r\n", {"/音乐/歌.mp3"}},
        {"UTF-8 left unencoded",
         QByteArray(reinterpret_cast<const char*>(u8"file:///音乐/歌.mp3")),
         {"/音乐/歌.mp3"}},
        {"several, LF only, comments and blank lines",
         "# dropped\nfile:///a/1.mp3\n\nfile:///a/2%20b.mp3\n",
         {"/a/1.mp3", "/a/2 b.mp3"}},
        {"host spellings",
         "FILE://localhost/a/1.mp3\r\nfile:/a/2.mp3\r\nfile://" + host + "/a/3.mp3",
         {"/a/1.mp3", "/a/2.mp3", "/a/3.mp3"}},
        {"query and fragment are no part of the path",
         "file:///a/x%23y%3F.mp3#part?q",
         {"/a/x#y?.mp3"}},
        {"other hosts and schemes are no local files",
         "file://elsewhere.example/a.mp3\r\nhttp://example.com/b.mp3\r\nfile:relative.mp3\r\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(filesOfUriList(c.list), c.files);
    }
}

TEST(QtFileNamesTest, ADropWithoutAUriListOfItsOwnTakesQtsUrls) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(u"/音乐/歌.mp3"_qs), QUrl::fromLocalFile(u"/a b.mp3"_qs)});
    EXPECT_EQ(droppedFiles(data), (Array<Text>{"/音乐/歌.mp3", "/a b.mp3"}));
    data.setData(u"text/uri-list"_qs, "file:///music/%B8%E8.mp3\r\n");
    EXPECT_EQ(droppedFiles(data), Array<Text>{"/music/歌.mp3"}) << "the list's own bytes win";
}

// A folder of names that are not UTF-8; each is picked in the dialog as Qt reads it.
class DialogPathsTest : public testing::Test {
  protected:
    void SetUp() override {
        root_ = QFile::encodeName(dir_.path()).toStdString() + "/";
        for (const char* file : {"\xB8\xE8\xC7\xFA.mp3", "\xD2\xF4\xC0\xD6/\xB8\xE8.mp3",
                                 "caf\xE9.mp3", "caf\xE8.mp3", "n\xE8", "\xE6\xAD\x8C.mp3"}) {
            fs::create_directories(fs::path(root_ + file).parent_path());
            std::ofstream(root_ + file) << file;
        }
        fs::create_directory(root_ + "n\xE9");
    }
    // Qt's removal of the folder passes over names that are not UTF-8.
    void TearDown() override {
        for (const fs::directory_entry& entry : fs::directory_iterator(root_))
            fs::remove_all(entry.path());
    }
    // The path as Qt's dialog returns it.
    QString picked(const std::string& name) const {
        return QFile::decodeName(QByteArray::fromStdString(root_ + name));
    }

    QTemporaryDir dir_;
    std::string root_;
};

TEST_F(DialogPathsTest, NamesReadAsReplacementCharactersReachTheirFiles) {
    struct Case {
        const char* what;
        std::vector<std::string> picked;
        EntryKind kind;
        std::vector<std::string> found; // on disk
    };
    const Case cases[] = {
        {"GBK file", {"\xB8\xE8\xC7\xFA.mp3"}, EntryKind::File, {"\xB8\xE8\xC7\xFA.mp3"}},
        {"file in a GBK folder",
         {"\xD2\xF4\xC0\xD6/\xB8\xE8.mp3"},
         EntryKind::File,
         {"\xD2\xF4\xC0\xD6/\xB8\xE8.mp3"}},
        {"GBK folder", {"\xD2\xF4\xC0\xD6"}, EntryKind::Folder, {"\xD2\xF4\xC0\xD6"}},
        {"two Latin-1 names alike, both picked",
         {"caf\xE9.mp3", "caf\xE9.mp3"},
         EntryKind::File,
         {"caf\xE8.mp3", "caf\xE9.mp3"}},
        {"two Latin-1 names alike, one picked", {"caf\xE9.mp3"}, EntryKind::File, {"caf\xE8.mp3"}},
        {"a file and a folder alike: the file", {"n\xE9"}, EntryKind::File, {"n\xE8"}},
        {"a file and a folder alike: the folder", {"n\xE8"}, EntryKind::Folder, {"n\xE9"}},
        {"UTF-8 beside them",
         {"\xE6\xAD\x8C.mp3", "\xB8\xE8\xC7\xFA.mp3"},
         EntryKind::File,
         {"\xE6\xAD\x8C.mp3", "\xB8\xE8\xC7\xFA.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList names;
        for (const std::string& name : c.picked)
            names << picked(name);
        const Array<Text> paths = pathsOnDisk(names, c.kind);
        ASSERT_EQ(paths.count(), static_cast<int>(c.found.size()));
        for (std::size_t i = 0; i < c.found.size(); ++i) {
            EXPECT_EQ(fsPath(paths[static_cast<int>(i) + 1]), root_ + c.found[i]);
            EXPECT_TRUE(PathExists(paths[static_cast<int>(i) + 1]));
        }
    }
    // GBK bytes read as the characters they are.
    EXPECT_EQ(FileName(pathsOnDisk({picked("\xB8\xE8\xC7\xFA.mp3")}, EntryKind::File)[1]),
              "歌曲.mp3");
}

TEST_F(DialogPathsTest, ANameThatMatchesNothingStaysAsQtGaveIt) {
    const QString gone = picked("gone\xFF.mp3");
    ASSERT_TRUE(gone.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(pathsOnDisk({gone}, EntryKind::File), Array<Text>{fromQt(gone)});
    EXPECT_EQ(pathsOnDisk({picked("caf\xE9.mp3")}, EntryKind::Folder),
              Array<Text>{fromQt(picked("caf\xE9.mp3"))})
        << "no folder reads so";
}

} // namespace
