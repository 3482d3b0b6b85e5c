#include "platform/paths/program_folders.h"
#include "settings/settings_file.h"

#include "text/files.h"

#include <QFile>
#include <gtest/gtest.h>

#include "shell/qt_text.h"

namespace settings {
namespace {

TEST(ParseSettings, PiecesToSettings) {
    const Text kept = "/kept/";
    struct Case {
        const char* name;
        Text text;
        LyricSettings expected;
    } cases[] = {
        {"no file (empty text)", "", {kept, 0, 16777215}},
        {"three pieces", "/歌词/*+*0*+*255", {"/歌词/", 0, 255}},
        {"lone separator as the folder", "/*+*16777215*+*255", {"/", 16777215, 255}},
        {"two pieces", "/a/*+*5", {kept, 0, 16777215}},
        {"two pieces and a trailing separator", "/a/*+*5*+*", {kept, 0, 16777215}},
        {"three pieces and a trailing separator", "/a/*+*5*+*7*+*", {"/a/", 5, 7}},
        {"four pieces", "/a/*+*5*+*7*+*9", {kept, 0, 16777215}},
        {"empty folder piece", "*+*1*+*2", {"", 1, 2}},
        {"pieces without numbers", "/a/*+*red*+*12px", {"/a/", 0, 12}},
        {"full-width digits", "/a/*+*２５５*+*0", {"/a/", 255, 0}},
        {"colours out of range", "/a/*+*99999999999999999999*+*1e308", {"/a/", 0, 16777215}},
        {"negative colours", "/a/*+*-1*+*-255", {"/a/", 0, 16777215}},
        {"the largest colour", "/a/*+*16777215*+*16777216", {"/a/", 16777215, 16777215}},
        {"one colour out of range", "/a/*+*255*+*4294967295", {"/a/", 255, 16777215}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseSettings(c.text, kept), c.expected);
    }
}

TEST(FormatSettings, OneLineWithoutLineEnd) {
    EXPECT_EQ(formatSettings({"/", 0, 16777215}), "/*+*0*+*16777215");
    EXPECT_EQ(formatSettings({"/歌词/", 16777215, 255}), "/歌词/*+*16777215*+*255");
}

// The one test that uses the real file beside the executable, so that no two tests
// race for it.
TEST(SettingsFile, ReadAndSaveBesideTheExecutable) {
    const QString file = toQt(settingsFilePath());
    const Text listPath = ProgramDirectory() + "/" + "Tovrik播放列表";
    const Bytes list = ToBytes("Tovrik播放器列表文件\r\n/a.mp3*歌词: ");
    ASSERT_TRUE(WriteWholeFile(listPath, list));
    QFile::remove(file);

    EXPECT_EQ(readSettings("/before/"), (LyricSettings{"/before/", 0, 16777215}))
        << "no file keeps the folder";

    EXPECT_EQ(saveSettings({"/", 255, 65280}), 0);
    EXPECT_EQ(ToText(ReadWholeFile(settingsFilePath())), "/*+*255*+*65280");
    EXPECT_EQ(ReadWholeFile(listPath), list) << "saving the settings leaves the list alone";
    EXPECT_EQ(readSettings("/before/"), (LyricSettings{"/", 255, 65280}));

    ASSERT_TRUE(WriteWholeFile(settingsFilePath(), ToBytes("/x/*+*1")));
    EXPECT_EQ(readSettings("/"), (LyricSettings{"/", 0, 16777215}));

    QFile::remove(file);
    QFile::remove(toQt(listPath));
}

} // namespace
} // namespace settings
