// The bare main window and its panels, the window-level behaviour the handlers rely on,
// and windows built by their owners' factories.

#include "shell/form_builders.h"
#include "shell/forms.h"
#include "shell/qt_text.h"
#include "shell/runtime.h"

#include <QApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Two owners' panels of the main window, each building its controls and noting its turn.
struct TestPanels {
    std::vector<Text> builtBy;
    TransparentLabel* title = nullptr;
    QPushButton* first = nullptr;
    ListBox* list = nullptr;
    QPushButton* second = nullptr;
};
TestPanels panels;

class FormsTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        setMainWindowPanels({[](Form& window) {
                                 panels.builtBy.push_back("first");
                                 panels.title = tlabel(&window, "标题", 8, 8, 200, 16, "等待");
                                 panels.first = button(&window, "一", 8, 40, 60, 24, "一");
                                 panels.list = place(new ListBox(&window), "列表", 8, 80, 200, 100);
                             },
                             [](Form& window) {
                                 panels.builtBy.push_back("second");
                                 panels.second = button(&window, "二", 80, 40, 60, 24, "二");
                             }});
    }
    // Closing the main window (Esc) lets it go; the next test gets a new one.
    void SetUp() override {
        if (!FormExists(FormId::Main)) {
            panels = {};
            LoadForm(FormId::Main, nullptr, false);
        }
    }
    void TearDown() override {
        CloseForm(FormId::Lyrics);
        setFormFactory(FormId::Lyrics, nullptr);
        QCoreApplication::processEvents();
    }
};

TEST_F(FormsTest, ThePanelsAreBuiltIntoTheMainWindowInTheirOrder) {
    EXPECT_EQ(panels.builtBy, (std::vector<Text>{"first", "second"}));
    for (QWidget* control :
         {static_cast<QWidget*>(panels.title), static_cast<QWidget*>(panels.list),
          static_cast<QWidget*>(panels.second)})
        EXPECT_EQ(control->parentWidget(), &mainForm());
    // The order of building is the tab order, across the panels.
    std::vector<QWidget*> tabOrder;
    for (QWidget* w = mainForm().nextInFocusChain(); w != &mainForm(); w = w->nextInFocusChain())
        if (w == panels.first || w == panels.list || w == panels.second)
            tabOrder.push_back(w);
    EXPECT_EQ(tabOrder, (std::vector<QWidget*>{panels.first, panels.list, panels.second}));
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
    bindEvent(FormId::Lyrics, Event::Created, [&](const EventArgs&) { ++created; });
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
    bindEvent(FormId::Lyrics, Event::Created, nullptr);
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
    endProgram();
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
    setCaption(panels.title, "歌曲一.mp3");
    EXPECT_EQ(caption(panels.title), "歌曲一.mp3");
    EXPECT_EQ(panels.title->text(), QString::fromUtf16(u"歌曲一.mp3"));
}

TEST_F(FormsTest, ListBoxOperations) {
    ListBox* list = panels.list;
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
    QSignalSpy entered(list, &ListBox::enterTyped);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_A);
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(entered.count(), 2) << "Return and Enter, not other keys";
    ListClear(list);
    EXPECT_EQ(ListCount(list), 0);
}

TEST_F(FormsTest, MovesAndDropsRaiseTheMainWindowsEvents) {
    MainForm& main = mainForm();
    int moves = 0;
    std::vector<Text> drops;
    bindEvent(FormId::Main, Event::PositionChanged, [&](const EventArgs&) { ++moves; });
    bindEvent(FormId::Main, Event::FilesDropped,
              [&](const EventArgs& args) { drops.push_back(args.text); });
    MoveControl(&main, main.left() + 7, main.top() + 5);
    QTRY_VERIFY(moves > 0);

    RegisterDropTarget(main);
    const auto drop = [&main](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&main, &enter);
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main, &dropped);
    };
    drop({QUrl::fromLocalFile(u"/tmp/一.mp3"_qs)});
    drop({QUrl::fromLocalFile(u"/tmp/a.mp3"_qs), QUrl::fromLocalFile(u"/tmp/b.mp3"_qs)});
    // One file comes as its path, several as every path followed by CR LF.
    EXPECT_EQ(drops, (std::vector<Text>{"/tmp/一.mp3", "/tmp/a.mp3\r\n/tmp/b.mp3\r\n"}));
    bindEvent(FormId::Main, Event::PositionChanged, nullptr);
    bindEvent(FormId::Main, Event::FilesDropped, nullptr);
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

// A picture is decoded for the window's size (the decoder may shrink a larger one to
// it), and windows showing the same picture share its bytes.
TEST_F(FormsTest, ABackgroundPictureIsDecodedForTheWindowsSize) {
    static std::vector<QSize> asked; // outlives the test: the decoder stays installed
    asked.clear();
    // A picture of 1000 x 1000 pixels, given back no larger than asked for; "bad" is
    // no picture at all.
    setPictureDecoder([](const Bytes& bytes, QSize fit) {
        asked.push_back(fit);
        if (bytes == ToBytes("bad"))
            return QImage();
        QImage image(QSize(1000, 1000).boundedTo(fit), QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    });
    Form window(FormId::Lyrics, nullptr, 300, 200);
    window.show();
    const qreal ratio = window.devicePixelRatio();
    window.setBackgroundPicture(ToBytes("picture"));
    EXPECT_TRUE(window.showsBackgroundPicture());
    EXPECT_EQ(asked, (std::vector<QSize>{QSize(300, 200) * ratio}));

    Form other(FormId::LyricSettings, nullptr, 100, 100);
    other.shareBackgroundPicture(window.sharedBackgroundPicture());
    EXPECT_EQ(&other.backgroundPicture(), &window.backgroundPicture()) << "shared, not copied";
    EXPECT_EQ(asked.back(), QSize(100, 100) * ratio) << "decoded for its own size";

    window.setBackgroundPicture(ToBytes("bad"));
    EXPECT_FALSE(window.showsBackgroundPicture());
    EXPECT_EQ(window.backgroundPicture(), ToBytes("bad")) << "kept as set";
    const std::size_t decodes = asked.size();
    window.setBackgroundPicture(Bytes{});
    EXPECT_EQ(asked.size(), decodes) << "no picture is not decoded";
}

} // namespace
