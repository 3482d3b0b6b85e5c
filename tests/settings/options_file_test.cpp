// The options file: its text, its defaults, QSettings' reading of it, and how it is
// read and replaced on disk.

#include "platform/paths/program_folders.h"
#include "settings/options_file.h"

#include "text/files.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using settings::Options;

Bytes bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

class OptionsFileTest : public testing::Test {
  protected:
    Text path(const char* name = nullptr) const {
        return dir_.path().toStdString() + "/" + (name ? Text(name) : settings::kOptionsFileName);
    }
    QString qtPath() const { return QString::fromStdString(fsPath(path())); }
    void TearDown() override { SetProgramDirectory({}); }

    QTemporaryDir dir_;
};

TEST_F(OptionsFileTest, WritesAndReadsBackEveryOption) {
    const Options cases[] = {
        {},
        {true, false, "ctrl+F8"},
        {true, true, "Scroll_Lock"},
        {false, false, "a;b \"c\" \\d"}, // needs quoting to survive
        {true,
         true,
         "F8",
         {"F9", 0, 1000},
         {"ctrl+F7", true, true, -1920, 0, 640, 90, 36, "#000000", "#00ff00"}},
    };
    for (const Options& options : cases) {
        SCOPED_TRACE(options.automation.stopKey);
        ASSERT_EQ(settings::writeOptions(path(), options), 0);
        EXPECT_EQ(settings::readOptions(path()), options);
    }
}

TEST_F(OptionsFileTest, TheDefaultsStandForWhatIsMissingOrGarbled) {
    const Options defaults;
    EXPECT_FALSE(defaults.voice.virtualMicrophone);
    EXPECT_TRUE(defaults.voice.alsoToSpeakers);
    EXPECT_EQ(defaults.automation.stopKey, "F8");
    struct Case {
        const char* what;
        const char* text;
        Options expected;
    } cases[] = {
        {"empty", "", defaults},
        {"not INI at all", "\x01\x02garbage\xff\n===\n[\n", defaults},
        {"values that are no booleans", "[VirtualMicrophone]\nEnabled=maybe\nAlsoToSpeakers=\n",
         defaults},
        {"keys outside their section", "Enabled=true\n[Automation]\nEnabled=true\n", defaults},
        {"an empty key", "[Automation]\nStopKey=\n", defaults},
        {"only some entries", "[VirtualMicrophone]\nEnabled=true\n", {true, true, "F8"}},
        {"blanks, comments, CRLF, case of booleans and 1/0",
         "; written by hand\r\n[ VirtualMicrophone ]\r\n  Enabled = TRUE ; on\r\n"
         "# off\r\nAlsoToSpeakers=0\r\n[Automation]\r\nStopKey = Pause\r\n",
         {true, false, "Pause"}},
        {"the last of two entries",
         "[Automation]\nStopKey=F9\nStopKey=F10\n",
         {false, true, "F10"}},
        {"a quoted value", "[Automation]\nStopKey=\"a;b\"\n", {false, true, "a;b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(settings::parseOptions(bytes(c.text)), c.expected);
    }
    EXPECT_EQ(settings::readOptions(path()), defaults) << "no file";
    EXPECT_EQ(settings::formatOptions(defaults),
              bytes("[VirtualMicrophone]\nEnabled=false\nAlsoToSpeakers=true\n\n"
                    "[Automation]\nStopKey=F8\n\n"
                    "[VoiceChat]\nPushToTalkKey=\nPushToTalkLeadMs=150\nPushToTalkTailMs=300\n"
                    "NormaliseLoudness=true\nVoiceVolume=100\nOwnMicrophone=false\n"
                    "OwnMicrophoneVolume=100\n\n"
                    "[DesktopLyrics]\nKey=F7\nShown=false\nLocked=false\nX=\nY=\nWidth=800\n"
                    "Height=120\nFontSize=28\nTextColour=\"#FFFFFF\"\nFillColour=\"#FFC400\"\n"));
}

TEST_F(OptionsFileTest, NumbersAndOptionalValuesAreReadOrLeftAtTheirDefaults) {
    struct Case {
        const char* text;
        std::optional<std::string> pushToTalkKey;
        int leadMs;
        std::optional<int> x;
    } cases[] = {
        {"", std::nullopt, 150, std::nullopt},
        {"[VoiceChat]\nPushToTalkKey=F9\nPushToTalkLeadMs=0\n[DesktopLyrics]\nX=-40\n", "F9", 0,
         -40},
        {"[VoiceChat]\nPushToTalkKey=\nPushToTalkLeadMs=12x\n[DesktopLyrics]\nX=left\n",
         std::nullopt, 150, std::nullopt},
        {"[VoiceChat]\nPushToTalkLeadMs=99999999999\n[DesktopLyrics]\nX=\n", std::nullopt, 150,
         std::nullopt},
        {"[VoiceChat]\nPushToTalkKey=\"ctrl+F9\"\nPushToTalkLeadMs= 75 \n[DesktopLyrics]\nX=0\n",
         "ctrl+F9", 75, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Options read = settings::parseOptions(bytes(c.text));
        EXPECT_EQ(read.chat.pushToTalkKey, c.pushToTalkKey);
        EXPECT_EQ(read.chat.pushToTalkLeadMs, c.leadMs);
        EXPECT_EQ(read.desktopLyrics.x, c.x);
    }
}

TEST_F(OptionsFileTest, QSettingsReadsTheFileAndItsFileIsRead) {
    ASSERT_EQ(settings::writeOptions(path(), {true, false, "ctrl+F8"}), 0);
    {
        QSettings ini(qtPath(), QSettings::IniFormat);
        EXPECT_EQ(ini.status(), QSettings::NoError);
        EXPECT_TRUE(ini.value(QStringLiteral("VirtualMicrophone/Enabled")).toBool());
        EXPECT_FALSE(ini.value(QStringLiteral("VirtualMicrophone/AlsoToSpeakers")).toBool());
        EXPECT_EQ(ini.value(QStringLiteral("Automation/StopKey")).toString(),
                  QStringLiteral("ctrl+F8"));
    }
    const Text byQt = path("by-qt.ini");
    {
        QSettings ini(QString::fromStdString(fsPath(byQt)), QSettings::IniFormat);
        ini.setValue(QStringLiteral("VirtualMicrophone/Enabled"), true);
        ini.setValue(QStringLiteral("VirtualMicrophone/AlsoToSpeakers"), false);
        ini.setValue(QStringLiteral("Automation/StopKey"), QStringLiteral("shift+a;b"));
    }
    EXPECT_EQ(settings::readOptions(byQt), (Options{true, false, "shift+a;b"}));
}

TEST_F(OptionsFileTest, OnlyARegularFileIsRead) {
    const Text fifo = path("fifo.ini");
    ASSERT_EQ(::mkfifo(fsPath(fifo).c_str(), 0600), 0);
    // A FIFO nobody writes to would block a reader for ever: it is refused unopened.
    EXPECT_EQ(settings::readOptions(fifo), Options{});
    const Text folder = path("folder.ini");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(fsPath(folder))));
    EXPECT_EQ(settings::readOptions(folder), Options{});
}

TEST_F(OptionsFileTest, ReplacingLeavesNoTemporaryFileAndAFailureKeepsTheOldFile) {
    ASSERT_EQ(settings::writeOptions(path(), {true, true, "F8"}), 0);
    ASSERT_EQ(settings::writeOptions(path(), {false, false, "F9"}), 0);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QString::fromStdString(fsPath(settings::kOptionsFileName))});
    EXPECT_EQ(settings::writeOptions(path("missing/Tovrik.ini"), {}), ENOENT);
    EXPECT_EQ(settings::readOptions(path()), (Options{false, false, "F9"}));
}

// A program folder the user can write to keeps the options beside the program.
TEST_F(OptionsFileTest, SavesTheProgramsOptionsInAWritableProgramFolder) {
    SetProgramDirectory(dir_.path().toStdString());
    EXPECT_EQ(settings::optionsFilePath(), path());
    const int saved = settings::saveOptions({true, false, "F7"});
    SetProgramDirectory({});
    ASSERT_EQ(saved, 0);
    EXPECT_EQ(settings::readOptions(path()), (Options{true, false, "F7"}));
}

// A part is saved with the other parts as start-up read them or as saved since: a file
// changed behind the program's back is not read again, and a save that failed is carried
// by the next one.
TEST_F(OptionsFileTest, APartIsSavedWithTheOthersAsTheProgramHoldsThem) {
    SetProgramDirectory(dir_.path().toStdString());
    ASSERT_EQ(settings::writeOptions(path(), {{true, true}, {"ctrl+F9"}}), 0);
    EXPECT_EQ(settings::loadOptions(), (Options{{true, true}, {"ctrl+F9"}}));
    ASSERT_EQ(settings::writeOptions(path(), {{false, false}, {"F10"}}), 0);
    EXPECT_EQ(settings::saveOptions(&Options::voice, {false, true}), 0);
    EXPECT_EQ(settings::readOptions(path()), (Options{{false, true}, {"ctrl+F9"}}));

    // A folder in the file's place: the file cannot be replaced.
    ASSERT_TRUE(QFile::remove(qtPath()));
    ASSERT_TRUE(QDir().mkdir(qtPath()));
    EXPECT_NE(settings::saveOptions({{true, true}, {"F11"}}), 0);
    ASSERT_TRUE(QDir().rmdir(qtPath()));
    EXPECT_EQ(settings::saveOptions(&Options::voice, {true, false}), 0);
    EXPECT_EQ(settings::readOptions(path()), (Options{{true, false}, {"F11"}}));

    // Two owners of options of one part, each saving its own: neither loses the other's.
    EXPECT_EQ(settings::saveOption(&Options::chat, &settings::VoiceChatOptions::pushToTalkKey,
                                   std::optional<std::string>("F9")),
              0);
    EXPECT_EQ(
        settings::saveOption(&Options::chat, &settings::VoiceChatOptions::normaliseLoudness, false),
        0);
    const Options read = settings::readOptions(path());
    EXPECT_EQ(read.chat.pushToTalkKey, "F9");
    EXPECT_FALSE(read.chat.normaliseLoudness);
    EXPECT_EQ(read.voice, (settings::VoiceOptions{true, false}));
}

} // namespace
