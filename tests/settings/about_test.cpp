#include "settings/about.h"

#include "shell/forms.h"
#include "support/scripted_dialogs.h"

#include <QDesktopServices>
#include <QObject>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace settings {
namespace {

TEST(About, MessageTitleAndLines) {
    ScopedDialogs dialogs;
    showAbout();
    ASSERT_EQ(dialogs.double_.messages.size(), 1u);
    const ScriptedDialogs::Message& shown = dialogs.double_.messages.front();
    EXPECT_EQ(shown.style, 0);
    EXPECT_EQ(shown.title, "自动喊话Dunmar助手");
    Array<Text> lines = SplitText(shown.content, "\r\n");
    ASSERT_EQ(lines.count(), 5);
    EXPECT_EQ(lines[1], "   KelvoDunmar自动喊话助手，");
    EXPECT_EQ(lines[2], "支持MP3、wav、wma格式的音乐，拥有换肤功能");
    EXPECT_EQ(lines[3], "（图片直接作为皮肤），支持lrc歌词。");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(TextLeft(lines[5], 20), Spaces(16) + "QQ：");
    EXPECT_GT(ToInteger(TextMid(lines[5], 21, 20)), 0) << "a contact number follows";
}

// Catches the address the desktop would be asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// The main window's 按钮3 opens it.
TEST(About, GroupPageOpensAnHttpsAddress) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"https"_qs, &catcher, "open");
    setMainWindowPanels({buildPanel});
    LoadForm(FormId::Main, nullptr, false);
    auto* groupButton = mainForm().findChild<QPushButton*>(u"按钮3"_qs);
    ASSERT_NE(groupButton, nullptr);
    groupButton->click();
    QDesktopServices::unsetUrlHandler(u"https"_qs);
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_TRUE(catcher.opened.front().isValid());
    EXPECT_FALSE(catcher.opened.front().host().isEmpty());
}

} // namespace
} // namespace settings

#include "about_test.moc"
