// The main window as start-up puts it together from its owners' panels, against its
// form: controls, tab order, and what the order of the panels must not change.

#include "appearance/skins.h"
#include "automation/afk_panel.h"
#include "lyrics/lyrics_window.h"
#include "player/core.h"
#include "player/player_panel.h"
#include "shell/forms.h"
#include "shell/runtime.h"
#include "startup.h"
#include "support/form_checks.h"

#include <gtest/gtest.h>

namespace {

class MainWindowTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        registerMainWindowPanels();
        LoadForm(FormId::Main, nullptr, false);
    }
};

TEST_F(MainWindowTest, MainWindowHasEveryControlOfItsForm) {
    MainForm& main = mainForm();
    EXPECT_EQ(main.size(), QSize(663, 431));
    EXPECT_EQ(TextLeft(main.title(), 18), "Tovrik自动喊话助手");
    EXPECT_EQ(TextMid(main.title(), 19, 3), "   ");
    checkControls(&main,
                  {
                      {"标签1", "QLabel", {8, 8, 296, 24}, "Kelvo求生自动挂机喊话软件"},
                      {"分组框1", "QGroupBox", {8, 40, 352, 156}, "设置定位"},
                      {"标签2",
                       "QLabel",
                       {8, 12, 312, 24},
                       "X数值从小到大即电脑桌面从左到右，Y从小到大即从上到下"},
                      {"标签21", "QLabel", {16, 45, 88, 20}, "开始按钮定位："},
                      {"测试_x", "QLineEdit", {130, 45, 37, 20}, "80"},
                      {"标签3", "QLabel", {112, 44, 16, 24}, "X"},
                      {"测试_y", "QLineEdit", {200, 45, 43, 20}, "700"},
                      {"标签4", "QLabel", {184, 44, 16, 24}, "Y"},
                      {"定位1", "QPushButton", {257, 44, 71, 21}, "定位测试"},
                      {"标签5", "QLabel", {16, 84, 88, 24}, "退出按钮定位："},
                      {"测试_a", "QLineEdit", {128, 84, 40, 24}, "700"},
                      {"标签6", "QLabel", {112, 84, 8, 24}, "X"},
                      {"测试_b", "QLineEdit", {200, 84, 40, 24}, "420"},
                      {"标签7", "QLabel", {184, 84, 16, 24}, "Y"},
                      {"定位2", "QPushButton", {256, 84, 72, 24}, "定位测试"},
                      {"标签8", "QLabel", {16, 116, 80, 24}, "确定按钮定位："},
                      {"qr_c", "QLineEdit", {128, 116, 40, 24}, "600"},
                      {"标签9", "QLabel", {112, 116, 8, 24}, "X"},
                      {"qr_d", "QLineEdit", {200, 116, 40, 24}, "400"},
                      {"标签10", "QLabel", {184, 116, 16, 24}, "Y"},
                      {"定位3", "QPushButton", {256, 116, 72, 24}, "定位测试"},
                      {"点击_鼠标轨迹", "QCheckBox", {263, 229, 101, 24}, "启用鼠标轨迹", false},
                      {"编辑框1", "QLineEdit", {256, 104, 48, 16}, "1.0"},
                      {"分组框2", "QGroupBox", {8, 216, 344, 128}, "使用说明"},
                      {"标签11",
                       "QLabel",
                       {8, 16, 328, 104},
                       "自动挂机喊话教程：\r\n\r\n第一步：调试各个按钮的鼠标位置\r\n\r\n第二步：选"
                       "择自己要播放的音乐，"
                       "先双击播放再按暂停\r\n\r\n第三步：点击按钮 启动软件"},
                      {"启动", "QPushButton", {32, 352, 96, 24}, "启动软件"},
                      {"按钮3", "QPushButton", {248, 352, 88, 24}, "官方QQ群"},
                      {"隐藏按钮", "PictureButton", {593, 0, 25, 18}, {}},
                      {"关闭按钮", "PictureButton", {620, 0, 38, 18}, {}},
                      {"换肤标签", "TransparentLabel", {553, 4, 32, 16}, "换肤"},
                      {"歌曲名标签", "TransparentLabel", {383, 26, 248, 16}, "等待播放"},
                      {"时间标签", "TransparentLabel", {485, 40, 48, 24}, "00:00"},
                      {"总时间标签", "TransparentLabel", {616, 64, 32, 16}, "00:00"},
                      {"歌曲进度条", "QSlider", {365, 72, 288, 16}, {}},
                      {"透明标签1", "TransparentLabel", {520, 88, 40, 24}, "音量："},
                      {"音量大小", "QSlider", {560, 94, 88, 16}, {}},
                      {"上一曲按钮", "QPushButton", {376, 120, 48, 24}, "上一曲"},
                      {"播放", "QPushButton", {437, 120, 45, 24}, "播放"},
                      {"暂停", "QPushButton", {504, 120, 48, 24}, "停止"},
                      {"下一曲按钮", "QPushButton", {567, 117, 45, 27}, "下一曲"},
                      {"添加按钮", "QPushButton", {370, 160, 70, 30}, "添加歌曲"},
                      {"删除按钮", "QPushButton", {456, 160, 72, 30}, "删除歌曲"},
                      {"模式按钮", "QPushButton", {536, 161, 64, 30}, "模式选择"},
                      {"歌词标签", "TransparentLabel", {616, 157, 32, 24}, "歌词"},
                      {"列表框1", "ListBox", {367, 192, 284, 192}, {}},
                  });
    EXPECT_FALSE(automation::panel().点击_鼠标轨迹->isChecked());
    const player::Panel& player = player::panel();
    EXPECT_EQ(player.歌曲进度条->maximum(), 100);
    EXPECT_EQ(player.歌曲进度条->value(), 0);
    EXPECT_EQ(player.音量大小->value(), 30);
    EXPECT_FALSE(player::followingSong());
    EXPECT_EQ(player.列表框1->count(), 0);
}

TEST_F(MainWindowTest, ModeMenuStartsWithOnlyInOrderChecked) {
    const player::Panel& main = player::panel();
    const std::vector<std::pair<QAction*, bool>> items = {{main.单曲循环, false},
                                                          {main.列表循环, false},
                                                          {main.顺序播放, true},
                                                          {main.随机播放, false}};
    for (auto [item, checked] : items) {
        SCOPED_TRACE(item->text().toStdString());
        EXPECT_EQ(item->isChecked(), checked);
    }
    for (QMenu* menu : {main.添加, main.删除, main.模式})
        EXPECT_FALSE(menu->isVisible());
}

// Every label with a fixed text shows all of it in the font it is drawn with.
TEST_F(MainWindowTest, EveryFixedTextFitsItsLabel) {
    EXPECT_GE(checkFixedTextsFit(&mainForm()), 18);
}

TEST_F(MainWindowTest, TabGoesThroughTheControlsInTheFormsOrder) {
    std::vector<std::string> order;
    for (QWidget* w = mainForm().nextInFocusChain(); w != &mainForm(); w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().startsWith(u"qt_"_qs))
            order.push_back(fromQt(w->objectName()));
    EXPECT_EQ(order,
              (std::vector<std::string>{
                  "测试_x",     "测试_y",     "定位1",    "测试_a",        "测试_b",  "定位2",
                  "qr_c",       "qr_d",       "定位3",    "点击_鼠标轨迹", "编辑框1", "启动",
                  "按钮3",      "歌曲进度条", "音量大小", "上一曲按钮",    "播放",    "暂停",
                  "下一曲按钮", "添加按钮",   "删除按钮", "模式按钮",      "列表框1"}));
}

// The labels of appearance and lyrics are built after the player's whole panel, where
// the form has them among the player's controls: that changes only what lies on top
// where controls overlap, and they overlap none.
TEST_F(MainWindowTest, TheSkinAndLyricsLabelsOverlapNoOtherControl) {
    for (QWidget* label : {static_cast<QWidget*>(appearance::skinLabel()),
                           mainForm().findChild<QWidget*>(u"歌词标签"_qs)}) {
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(fromQt(label->objectName()));
        ASSERT_EQ(label->parentWidget(), &mainForm());
        for (QWidget* other : mainForm().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != label && other->isVisible()) {
                EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                    << fromQt(other->objectName());
            }
        }
    }
}

TEST_F(MainWindowTest, TheCloseButtonEndsTheProgram) {
    int ends = 0;
    setTerminator([&] { ++ends; });
    player::panel().关闭按钮->click();
    EXPECT_EQ(ends, 1);
    resetProgramEnd();
    setTerminator({});
}

} // namespace
