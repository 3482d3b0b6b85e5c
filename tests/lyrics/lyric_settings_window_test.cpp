#include "lyrics_fixture.h"

#include "lyrics/lyric_settings_window.h"
#include "platform/paths/program_folders.h"
#include "settings/settings_file.h"
#include "support/file_size_limit.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace lyrics {
namespace {

class LyricSettingsWindowTest : public LyricsWindowTest {
  protected:
    void SetUp() override {
        LyricsWindowTest::SetUp();
        applySettings({"/old/", 0x111111, 0x222222});
        LoadForm(FormId::LyricSettings, lyricsForm(), false);
        ASSERT_NE(lyricSettingsForm(), nullptr);
    }
    void TearDown() override {
        CloseForm(FormId::LyricSettings);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetProgramDirectory({}); // for a test that moved the settings file
        LyricsWindowTest::TearDown();
    }
    static LyricSettingsForm& form() { return *lyricSettingsForm(); }
    static void click(QPushButton* button) {
        button->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(LyricSettingsWindowTest, FieldsShowTheSettings) {
    EXPECT_EQ(caption(form().编辑框1), "/old/");
    EXPECT_EQ(form().歌词颜色选择器->colour(), 0x111111);
    EXPECT_EQ(form().高亮歌词颜色选择器->colour(), 0x222222);
}

// The only test here that writes the settings file beside the executable.
TEST_F(LyricSettingsWindowTest, OkNormalisesSavesClosesAndRecolours) {
    ScopedDialogs dialogs;
    struct Case {
        const char* name;
        std::optional<Text> browsed; // nullopt: the browser is not used
        Text folder;
    } cases[] = {
        {"cancelled browser: no folder", Text{}, ""},
        {"chosen folder gets its separator", Text{"/音乐/歌词"}, "/音乐/歌词/"},
        {"a folder that has it keeps it", std::nullopt, "/old/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applySettings({"/old/", 0x111111, 0x222222});
        if (!lyricSettingsForm())
            LoadForm(FormId::LyricSettings, lyricsForm(), false);
        if (c.browsed) {
            dialogs.double_.folderAnswers.push_back(*c.browsed);
            click(form().浏览按钮);
            EXPECT_EQ(dialogs.double_.titles.back(), "请选择文件夹");
            EXPECT_EQ(caption(form().编辑框1), *c.browsed);
        }
        form().歌词颜色选择器->setColour(0x0000FF);
        form().高亮歌词颜色选择器->setColour(0x00FF00);
        click(form().确定按钮);
        EXPECT_EQ(lyricSettingsForm(), nullptr) << "closed";
        EXPECT_EQ(settings(), (settings::LyricSettings{c.folder, 0x0000FF, 0x00FF00}));
        EXPECT_EQ(ToText(ReadWholeFile(settings::settingsFilePath())), c.folder + "*+*255*+*65280");
        EXPECT_EQ(lyricsForm()->透明标签[1]->textColour(), 0x0000FF);
        EXPECT_EQ(lyricsForm()->透明标签[6]->textColour(), 0x00FF00);
    }
    QFile::remove(toQt(settings::settingsFilePath()));
}

TEST_F(LyricSettingsWindowTest, AFailedSaveIsToldOnceAndKeepsTheOldFileWhole) {
    ScopedDialogs dialogs;
    QTemporaryDir dir;
    SetProgramDirectory(fromQt(dir.path()));
    const Text old = "/old/*+*1118481*+*2236962";
    ASSERT_TRUE(WriteWholeFile(settings::settingsFilePath(), ToBytes(old)));
    const settings::LyricSettings chosen{"/音乐/另一个歌词文件夹/", 0x0000FF, 0x00FF00};
    const auto confirm = [&] {
        if (!lyricSettingsForm())
            LoadForm(FormId::LyricSettings, lyricsForm(), false);
        setCaption(form().编辑框1, chosen.folder);
        form().歌词颜色选择器->setColour(chosen.lyricColour);
        form().高亮歌词颜色选择器->setColour(chosen.highlightColour);
        click(form().确定按钮);
    };
    {
        // Every write fails half-way, as on a full disk.
        FileSizeLimit limit(TextLength(old));
        ASSERT_TRUE(limit.set());
        confirm();
        confirm(); // chosen again, failing again
    }

    const auto& messages = dialogs.double_.messages;
    ASSERT_EQ(messages.size(), 1u) << "told once";
    EXPECT_EQ(TextLeft(messages[0].content, 14), "设置无法保存：");
    EXPECT_NE(FindText(messages[0].content, "文件太大"), -1) << messages[0].content;
    EXPECT_NE(FindText(messages[0].content, settings::settingsFilePath()), -1) << "names the file";
    EXPECT_EQ(messages[0].style, 48);
    EXPECT_EQ(messages[0].title, "错误！");
    EXPECT_EQ(ToText(ReadWholeFile(settings::settingsFilePath())), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{toQt(FileName(settings::settingsFilePath()))})
        << "no temporary file is left";
    EXPECT_EQ(settings(), chosen) << "the settings hold for this run";

    confirm(); // works again
    EXPECT_EQ(ToText(ReadWholeFile(settings::settingsFilePath())),
              settings::formatSettings(chosen));
    EXPECT_EQ(messages.size(), 1u);
}

// An empty box is no lyrics folder, now and at the next start: "/" would send the search
// to the root, and an empty folder joined to a name would search the current folder.
TEST_F(LyricSettingsWindowTest, AnEmptyFolderBoxStaysNoFolder) {
    QTemporaryDir config;
    SetProgramDirectory(fromQt(config.path()));
    setCaption(form().编辑框1, "");
    click(form().确定按钮);
    EXPECT_EQ(settings().folder, "");
    EXPECT_EQ(ToText(ReadWholeFile(settings::settingsFilePath())), "*+*1118481*+*2236962");
    EXPECT_EQ(settings::readSettings("/before/").folder, "") << "read back empty";

    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    write("歌曲.lrc", "[00:01]not this one"); // in the current folder only
    addSong(pathOf("songs/歌曲.mp3"));
    player::playlist().setCurrent(1);
    EXPECT_EQ(findLyricFile(lyricSearchSnapshot()), "");
    ASSERT_TRUE(QDir::setCurrent(before));
}

TEST_F(LyricSettingsWindowTest, CancelChangesNothing) {
    ScopedDialogs dialogs;
    dialogs.double_.folderAnswers.push_back("/new");
    click(form().浏览按钮);
    form().歌词颜色选择器->setColour(0x0000FF);
    click(form().取消按钮);
    EXPECT_EQ(lyricSettingsForm(), nullptr);
    EXPECT_EQ(settings(), (settings::LyricSettings{"/old/", 0x111111, 0x222222}));
}

class DockingTest : public LyricsWindowTest {
  protected:
    void SetUp() override {
        LyricsWindowTest::SetUp();
        moveAndSettle(&mainForm(), 100, 100);
    }
    static void moveAndSettle(QWidget* window, int left, int top) {
        MoveControl(window, left, top);
        QCoreApplication::processEvents();
    }
    static int dockedLeft() { return mainForm().left() + mainForm().outerWidth() + 5; }
};

TEST_F(DockingTest, SnapsWithinTwentyPixelsAndFollows) {
    LyricsForm& lyrics = *lyricsForm();
    moveAndSettle(&lyrics, dockedLeft() + 18, 100);
    EXPECT_EQ(lyrics.left(), dockedLeft());
    EXPECT_EQ(lyrics.top(), 100);
    EXPECT_TRUE(lyricsWindowDocked());

    moveAndSettle(&mainForm(), 150, 120);
    EXPECT_EQ(lyrics.left(), dockedLeft()) << "carried along";
    EXPECT_EQ(lyrics.top(), 120);
    EXPECT_TRUE(lyricsWindowDocked());
}

TEST_F(DockingTest, ThirtyPixelsAwayStaysUndocked) {
    LyricsForm& lyrics = *lyricsForm();
    moveAndSettle(&lyrics, dockedLeft() + 30, 130);
    const int left = lyrics.left();
    EXPECT_EQ(left, dockedLeft() + 30);
    EXPECT_FALSE(lyricsWindowDocked());

    moveAndSettle(&mainForm(), 150, 120);
    EXPECT_EQ(lyrics.left(), left) << "no longer follows";
    EXPECT_EQ(lyrics.top(), 130);
}

TEST_F(DockingTest, OpenedDockedItFollowsTheMainWindow) {
    closeLyricsWindow();
    openLyricsWindowDocked(); // as at start-up
    QCoreApplication::processEvents();
    ASSERT_NE(lyricsForm(), nullptr);
    EXPECT_TRUE(lyricsWindowDocked());
    moveAndSettle(&mainForm(), 150, 130);
    EXPECT_EQ(lyricsForm()->left(), dockedLeft());
    EXPECT_EQ(lyricsForm()->top(), 130);
}

TEST_F(DockingTest, LyricsLabelTogglesTheLyricsWindowBesideTheMainWindow) {
    closeLyricsWindow();
    moveAndSettle(&mainForm(), 40, 60);
    auto* lyricsLabel = mainForm().findChild<TransparentLabel*>(u"歌词标签"_qs);
    ASSERT_NE(lyricsLabel, nullptr);
    QTest::mouseClick(lyricsLabel, Qt::LeftButton);
    ASSERT_TRUE(FormExists(FormId::Lyrics));
    EXPECT_EQ(lyricsForm()->left(), dockedLeft());
    EXPECT_EQ(lyricsForm()->top(), mainForm().top());
    QTest::mouseClick(lyricsLabel, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(FormExists(FormId::Lyrics));
}

TEST_F(LyricsWindowTest, SettingsButtonOpensTheSettingsWindowModally) {
    // The settings window is modal: look at it from inside its own event loop.
    bool opened = false;
    bindEvent(FormId::LyricSettings, Event::Created, [&](const EventArgs&) {
        opened = lyricSettingsForm() != nullptr && lyricSettingsForm()->isModal();
        QTest::keyClick(lyricSettingsForm(), Qt::Key_Escape);
    });
    lyricsForm()->设置按钮->click();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(FormExists(FormId::LyricSettings));
}

} // namespace
} // namespace lyrics
