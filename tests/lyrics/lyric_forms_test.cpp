// The lyrics window and the lyric settings window against their forms: every control
// with its name, kind, geometry, caption and visibility.

#include "lyrics_fixture.h"

#include "lyrics/lyric_settings_window.h"
#include "support/form_checks.h"

namespace lyrics {
namespace {

using LyricFormsTest = LyricsWindowTest;

TEST_F(LyricFormsTest, LyricsWindowHasEveryControlAndStartsWithNotFoundHidden) {
    LyricsForm* lyrics = lyricsForm();
    EXPECT_EQ(lyrics->size(), QSize(297, 391));
    EXPECT_TRUE(lyrics->windowFlags() & Qt::FramelessWindowHint);
    std::vector<ControlRow> rows = {
        {"关联按钮", "QPushButton", {7, 35, 64, 24}, "关联歌词"},
        {"设置按钮", "QPushButton", {79, 35, 48, 24}, "设置"},
        {"关于按钮", "QPushButton", {136, 35, 48, 24}, "关于"},
        {"标题标签", "TransparentLabel", {42, 2, 48, 24}, "歌词"},
        {"关闭按钮", "PictureButton", {260, -1, 38, 18}, {}},
        {"没有找到",
         "TransparentLabel",
         {73, 173, 128, 40},
         "没有找到歌词\r\n单击这里匹配歌词",
         false},
        {"标签", "TransparentLabel", {83, 193, 104, 24}, "Sorvel音乐播放器"},
    };
    const int tops[] = {83, 108, 133, 158, 183, 208, 233, 258, 283, 308, 341};
    static std::vector<std::string> names;
    for (int i = 1; i <= 11; ++i)
        names.push_back("透明标签" + std::to_string(i));
    for (int i = 0; i < 11; ++i)
        rows.push_back({names[i].c_str(), "TransparentLabel", {6, tops[i], 280, 25}, {}});
    checkControls(lyrics, rows);

    // Each opening starts afresh: a label hidden or changed before closing comes back.
    setCaption(lyrics->标签, "x");
    lyrics->没有找到->show();
    closeLyricsWindow();
    EXPECT_FALSE(FormExists(FormId::Lyrics));
    LoadForm(FormId::Lyrics, &mainForm(), false);
    ASSERT_NE(lyricsForm(), nullptr);
    EXPECT_FALSE(lyricsForm()->没有找到->isVisible());
    EXPECT_EQ(caption(lyricsForm()->标签), "Sorvel音乐播放器");
}

TEST_F(LyricFormsTest, LyricSettingsWindowHasEveryControl) {
    // The settings window is modal; check it from inside its own event loop.
    bool checked = false;
    bindEvent(FormId::LyricSettings, Event::Created, [&](const EventArgs&) {
        LyricSettingsForm* settings = lyricSettingsForm();
        EXPECT_EQ(settings->size(), QSize(390, 239));
        EXPECT_EQ(settings->title(), "设置");
        checkControls(settings,
                      {
                          {"标签1", "QLabel", {4, 16, 92, 24}, "指定歌词文件夹："},
                          {"编辑框1", "QLineEdit", {100, 15, 224, 25}, {}},
                          {"浏览按钮", "QPushButton", {334, 17, 30, 20}, "..."},
                          {"标签2",
                           "QLabel",
                           {4, 48, 384, 16},
                           "说明：歌词优先顺序是关联歌词 > 歌曲所在文件夹 > 指定歌词文件夹。"},
                          {"标签3", "QLabel", {32, 88, 56, 24}, "歌词颜色："},
                          {"歌词颜色选择器", "ColourPicker", {96, 88, 56, 24}, {}},
                          {"标签4", "QLabel", {185, 88, 88, 24}, "高亮歌词颜色："},
                          {"高亮歌词颜色选择器", "ColourPicker", {280, 88, 56, 24}, {}},
                          {"确定按钮", "QPushButton", {112, 155, 72, 25}, "确定"},
                          {"取消按钮", "QPushButton", {206, 155, 72, 25}, "取消"},
                      });
        checked = true;
        // Esc closes it like its cancel button.
        QTest::keyClick(settings, Qt::Key_Escape);
    });
    LoadForm(FormId::LyricSettings, lyricsForm(), true);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(FormExists(FormId::LyricSettings));
    registerHandlers(); // the window's own created handler again
}

// Every label with a fixed text shows all of it in the font it is drawn with.
TEST_F(LyricFormsTest, EveryFixedTextFitsItsLabel) {
    LoadForm(FormId::LyricSettings, lyricsForm(), false);
    ASSERT_NE(lyricSettingsForm(), nullptr);
    EXPECT_GE(checkFixedTextsFit(lyricsForm()), 3);
    EXPECT_GE(checkFixedTextsFit(lyricSettingsForm()), 4);
    CloseForm(FormId::LyricSettings);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace lyrics
