// The main window against its form, the window-level behaviour the handlers rely on,
// and windows built by their owners' factories.

#include "shell/form_builders.h"
#include "shell/forms.h"
#include "shell/qt_text.h"
#include "shell/runtime.h"
#include "support/form_checks.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FormsTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { LoadForm(FormId::Main, nullptr, false); }
    void TearDown() override {
        CloseForm(FormId::Lyrics);
        setFormFactory(FormId::Lyrics, nullptr);
        QCoreApplication::processEvents();
    }
};

TEST_F(FormsTest, MainWindowHasEveryControlOfItsForm) {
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
    EXPECT_FALSE(main.点击_鼠标轨迹->isChecked());
    EXPECT_EQ(main.歌曲进度条->maximum(), 100);
    EXPECT_EQ(main.歌曲进度条->value(), 0);
    EXPECT_EQ(main.音量大小->value(), 30);
    EXPECT_EQ(main.playerTimer->interval(), 0);
    EXPECT_EQ(main.列表框1->count(), 0);
}

TEST_F(FormsTest, ModeMenuStartsWithOnlyInOrderChecked) {
    MainForm& main = mainForm();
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

TEST_F(FormsTest, AWindowIsBuiltByItsFactoryOnceAndOnlyWhileOpen) {
    EXPECT_FALSE(FormExists(FormId::Lyrics));
    LoadForm(FormId::Lyrics, &mainForm(), false);
    EXPECT_FALSE(FormExists(FormId::Lyrics)) << "no factory: nothing is built";

    int built = 0;
    int created = 0;
    setFormFactory(FormId::Lyrics, [&](QWidget* owner) {
        ++built;
        auto* window = new Form(FormId::Lyrics, owner, 120, 80);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    bindEvent(FormId::Lyrics, {}, Event::Created, [&](const EventArgs&) { ++created; });
    LoadForm(FormId::Lyrics, &mainForm(), false);
    LoadForm(FormId::Lyrics, &mainForm(), false);
    Form* window = form(FormId::Lyrics);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(window->parentWidget(), &mainForm());
    EXPECT_TRUE(window->isVisible());

    CloseForm(FormId::Lyrics);
    EXPECT_FALSE(FormExists(FormId::Lyrics)) << "gone as soon as it closed";
    LoadForm(FormId::Lyrics, &mainForm(), false);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(created, 2);
    bindEvent(FormId::Lyrics, {}, Event::Created, nullptr);
}

TEST_F(FormsTest, EscapeOnTheMainWindowEndsTheProgramOnceWithItsCleanUp) {
    int cleanups = 0;
    int ends = 0;
    setCleanup([&] { ++cleanups; });
    setTerminator([&] { ++ends; });
    MainForm& main = mainForm();
    main.activateWindow();
    QTest::keyClick(&main, Qt::Key_Escape);
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(ends, 1);
    // Ending twice (the close button after Esc) runs nothing again.
    main.关闭按钮->click();
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(ends, 1);
    resetProgramEnd();
    setCleanup(nullptr);
    main.show();
}

TEST_F(FormsTest, TitleAndCaptionsKeepTheirBytes) {
    MainForm& main = mainForm();
    const Text title = "Tovrik自动喊话 - 歌曲一.mp3 ";
    main.setTitle(title);
    EXPECT_EQ(main.title(), title);
    EXPECT_EQ(main.windowTitle(), toQt(title));
    setCaption(main.歌曲名标签, "歌曲一.mp3");
    EXPECT_EQ(caption(main.歌曲名标签), "歌曲一.mp3");
    EXPECT_EQ(main.歌曲名标签->text(), QString::fromUtf16(u"歌曲一.mp3"));
}

// Every label with a fixed text shows all of it in the font it is drawn with.
TEST_F(FormsTest, EveryFixedTextFitsItsLabel) {
    EXPECT_GE(checkFixedTextsFit(&mainForm()), 18);
}

TEST_F(FormsTest, ListBoxOperations) {
    ListBox* list = mainForm().列表框1;
    EXPECT_EQ(ListAdd(list, "歌曲一.mp3"), 0);
    EXPECT_EQ(ListAdd(list, "b.mp3"), 1);
    EXPECT_EQ(ListCount(list), 2);
    EXPECT_EQ(ListItemText(list, 0), "歌曲一.mp3");
    EXPECT_EQ(ListItemText(list, 5), "");
    EXPECT_EQ(list->selection(), -1);
    list->setSelection(1);
    EXPECT_EQ(list->selection(), 1);
    EXPECT_TRUE(ListDelete(list, 0));
    EXPECT_FALSE(ListDelete(list, 3));
    EXPECT_EQ(ListItemText(list, 0), "b.mp3");
    ListClear(list);
    EXPECT_EQ(ListCount(list), 0);
}

TEST_F(FormsTest, ControlEventsReachTheirHandlers) {
    MainForm& main = mainForm();
    std::vector<Text> seen;
    auto record = [&](const char* what) {
        return [&seen, what](const EventArgs& args) { seen.push_back(what + ToText(args.code)); };
    };
    bindEvent(FormId::Main, "播放", Event::Click, record("播放"));
    bindEvent(FormId::Main, "音量大小", Event::PositionChanged, record("音量"));
    bindEvent(FormId::Main, "列表框1", Event::KeyTyped, record("键"));
    bindEvent(FormId::Main, "随机播放", Event::Selected, record("随机"));
    bindEvent(FormId::Main, "时钟1", Event::Tick, record("时钟"));
    main.播放->click();
    main.音量大小->setValue(55);
    QTest::keyClick(main.列表框1, Qt::Key_Return);
    main.随机播放->trigger();
    main.playerTimer->setInterval(5);
    QTRY_VERIFY(std::find(seen.begin(), seen.end(), "时钟0") != seen.end());
    main.playerTimer->setInterval(0);
    EXPECT_EQ(std::vector<Text>(seen.begin(), seen.begin() + 4),
              (std::vector<Text>{"播放0", "音量0", "键13", "随机0"}));
    for (const char* name : {"播放", "音量大小", "列表框1", "随机播放", "时钟1"})
        for (Event e :
             {Event::Click, Event::PositionChanged, Event::KeyTyped, Event::Selected, Event::Tick})
            bindEvent(FormId::Main, name, e, nullptr);
    main.随机播放->setChecked(false);
    main.音量大小->setValue(30);
}

// Counts the presses that reach a widget itself.
struct PressCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        presses += event->type() == QEvent::MouseButtonPress;
        return false;
    }
};

TEST_F(FormsTest, ALabelTakesALeftPressOnlyWhenItIsBound) {
    MainForm& main = mainForm();
    std::unique_ptr<TransparentLabel> lab(tlabel(&main, "测试标签", 0, 200, 60, 20, "标签"));
    lab->show();
    PressCounter window;
    main.installEventFilter(&window);
    int pressed = 0;

    QTest::mousePress(lab.get(), Qt::LeftButton);
    EXPECT_EQ(window.presses, 1) << "unbound: the press goes on to the window";

    QObject::connect(lab.get(), &TransparentLabel::pressed, [&] { ++pressed; });
    QTest::mousePress(lab.get(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(window.presses, 1) << "bound: the label keeps it";
    QTest::mousePress(lab.get(), Qt::RightButton);
    EXPECT_EQ(pressed, 1) << "only the left button";
    EXPECT_EQ(window.presses, 2);
    main.removeEventFilter(&window);
}

} // namespace
