// The Qt side of the dialogs: what each message box style shows and answers, and what
// the file and folder dialogs return when chosen in or cancelled. A timer acts as the
// user on the modal dialog once it is up.

#include "shell/dialogs.h"
#include "shell/qt_text.h"
#include "shell/translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the modal dialog of type D as soon as it is shown.
template <class D> void whenShown(std::function<void(D*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start(10);
}

TEST(QtDialogsTest, MessageBoxStylesShowTheirButtonsAndAnswerTheClickedOne) {
    struct Case {
        int style;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton clicked;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, ID_OK},
        {MB_YESNO, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QMessageBox::Yes,
         ID_YES},
        {MB_YESNO, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QMessageBox::No, ID_NO},
        {MB_EXCLAMATION, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok, ID_OK},
        {MB_YESNO | MB_EXCLAMATION, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
         QMessageBox::No, ID_NO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        QString title, text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            buttons = box->standardButtons();
            icon = box->icon();
            box->button(c.clicked)->click();
        });
        EXPECT_EQ(ShowMessage("真的要删除全部项目吗？", c.style), c.answer);
        EXPECT_EQ(fromQt(title), "信息：") << "the default title";
        EXPECT_EQ(fromQt(text), "真的要删除全部项目吗？");
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(icon, c.icon);
    }
}

TEST(QtDialogsTest, FileDialogsReturnTheChosenFilesOrNothingWhenCancelled) {
    QTemporaryDir dir;
    const QString song = dir.filePath(u"歌曲.mp3"_qs);
    QFile(song).open(QIODevice::WriteOnly);

    QString title;
    QStringList filters;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        dialog->setDirectory(dir.path());
        dialog->selectFile(song);
        QMetaObject::invokeMethod(dialog, "accept"); // the dialog's own OK
    });
    const Array<Text> chosen = OpenFilesDialog("MP3文件(*.mp3)|*.mp3;*.MP3|所有文件|*.*");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[1], fromQt(song));
    EXPECT_EQ(fromQt(title), "请输入欲打开的文件：");
    EXPECT_EQ(filters, (QStringList{u"MP3文件(*.mp3) (*.mp3 *.MP3)"_qs, u"所有文件 (*.*)"_qs}));

    whenShown<QFileDialog>([&](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_TRUE(OpenFilesDialog("MP3|*.mp3").empty());
    whenShown<QFileDialog>([&](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(dialogs().openFile("打开图片文件", "BMP|*.bmp", nullptr), "");
}

// Qt's own buttons speak Chinese, whatever the locale the test runs under.
TEST(QtDialogsTest, QtsOwnButtonsAreChinese) {
    ASSERT_TRUE(installChineseTranslations()) << "qt6-translations-l10n is not installed";
    QStringList texts;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No})
            texts << box->button(b)->text();
        box->button(QMessageBox::No)->click();
    });
    ShowMessage("真的要删除全部项目吗？", MB_YESNO);
    whenShown<QMessageBox>([&](QMessageBox* box) {
        texts << box->button(QMessageBox::Ok)->text();
        box->button(QMessageBox::Ok)->click();
    });
    ShowMessage("歌曲文件已经不存在！", MB_OK);
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        for (QAbstractButton* button :
             dialog->findChildren<QDialogButtonBox*>().constFirst()->buttons())
            texts << button->text();
        dialog->reject();
    });
    OpenFilesDialog("MP3文件（*.mp3）|*.mp3");
    EXPECT_EQ(texts,
              (QStringList{u"是(&Y)"_qs, u"否(&N)"_qs, u"确定"_qs, u"打开(&O)"_qs, u"取消"_qs}));
}

TEST(QtDialogsTest, FolderBrowserReturnsTheChosenFolderOrNothingWhenCancelled) {
    QTemporaryDir dir;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        dialog->setDirectory(dir.path());
        dialog->selectFile(dir.path());
        QMetaObject::invokeMethod(dialog, "accept"); // the dialog's own OK
    });
    EXPECT_EQ(BrowseFolder("请选择文件夹"), fromQt(dir.path()));
    whenShown<QFileDialog>([&](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(BrowseFolder("请选择文件夹"), "");
}

} // namespace
