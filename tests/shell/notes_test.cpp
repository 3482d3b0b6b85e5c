// Notes at the foot of the main window: what the line shows and keeps, that a click
// closes it, that it takes no keyboard focus, and which messages become notes while
// the program runs unattended.

#include "shell/dialogs.h"
#include "shell/forms.h"
#include "shell/notes.h"
#include "shell/qt_text.h"
#include "support/note_line.h"
#include "support/scripted_dialogs.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class NotesTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        setMainWindowPanels({});
        LoadForm(FormId::Main, nullptr, false);
    }
    void SetUp() override {
        setDialogs(&dialogs);
        closeNoteLine();
    }
    void TearDown() override {
        setUnattendedCheck(nullptr);
        setDialogs(nullptr);
    }
    static QLabel* line() { return noteLine(); }

    ScriptedDialogs dialogs;
};

TEST_F(NotesTest, TheLineKeepsTheLastThreeAtTheWindowsFootUntilAClickClosesIt) {
    for (const char* note : {"一", "二", "三", "四"})
        ShowNote(note);

    EXPECT_EQ(notesShown(), (std::vector<Text>{"二", "三", "四"}));
    ASSERT_TRUE(line());
    EXPECT_TRUE(line()->isVisible());
    EXPECT_EQ(line()->text(), u"二\n三\n四"_qs);
    const QRect inWindow = line()->geometry();
    EXPECT_TRUE(mainForm().rect().contains(inWindow));
    EXPECT_GT(inWindow.top(), mainForm().height() / 2) << "at the foot";
    EXPECT_EQ(line()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(dialogs.messages.empty()) << "no box for a note";

    QTest::mouseClick(line(), Qt::LeftButton);
    EXPECT_FALSE(line()->isVisible());
    EXPECT_TRUE(notesShown().empty());
    ShowNote("五");
    EXPECT_EQ(notesShown(), std::vector<Text>{"五"});
}

TEST_F(NotesTest, WhileUnattendedAMessageThatOnlyInformsIsANoteAndAQuestionIsAsked) {
    bool unattended = true;
    setUnattendedCheck([&] { return unattended; });
    struct Case {
        bool unattended;
        int style;
        bool note;
    };
    const Case cases[] = {
        {true, MB_OK, true},
        {true, MB_OK | MB_EXCLAMATION, true},
        {true, MB_YESNO, false},
        {false, MB_OK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unattended << " " << c.style);
        unattended = c.unattended;
        dialogs.messages.clear();
        dialogs.messageAnswers = {ID_NO};
        const std::size_t notesBefore = notesShown().size();

        const int answer = ShowMessage("消息", c.style);

        EXPECT_EQ(notesShown().size() > notesBefore, c.note);
        EXPECT_EQ(dialogs.messages.empty(), c.note);
        EXPECT_EQ(answer, c.note ? ID_OK : ID_NO);
    }
}

} // namespace
