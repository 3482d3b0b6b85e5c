// Picture skins: the skin label's handler with scripted dialogs, the default-skin file
// beside the executable, and the start-up step that shows it.

#include "appearance/skin.h"
#include "appearance/skins.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/program_folders.h"
#include "platform/picture/gif_writer.h"
#include "platform/picture/test_images.h"
#include "shell/forms.h"
#include "shell/notes.h"
#include "shell/qt_text.h"
#include "support/scripted_dialogs.h"
#include "text/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

// Left half red, right half blue, in whole 16-pixel blocks (JPEG keeps them clean).
QImage halves() {
    QImage image(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, x < 16 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

Bytes written(const char* format) {
    return encodedImage(halves(), format);
}

Bytes halvesGif() {
    std::vector<GifByteType> indexes;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            indexes.push_back(x < 16 ? 1 : 3);
    return gifFile(32, 32, {{0, 0, 32, 32, indexes}});
}

// What the window itself draws, without its controls.
QImage drawn(Form& form) {
    QImage image(form.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    form.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The picture fills the window: red on the left, blue on the right, corner to corner.
void expectHalvesFill(Form& form) {
    QImage image = drawn(form);
    int w = image.width(), h = image.height();
    EXPECT_TRUE(coloursNear(image.pixel(2, 2), qRgb(255, 0, 0), 40));
    EXPECT_TRUE(coloursNear(image.pixel(w / 4, h - 3), qRgb(255, 0, 0), 40));
    EXPECT_TRUE(coloursNear(image.pixel(w - 3, 2), qRgb(0, 0, 255), 40));
    EXPECT_TRUE(coloursNear(image.pixel(w * 3 / 4, h - 3), qRgb(0, 0, 255), 40));
}

const Text kQuestion = "皮肤设置完成，是否设置为默认皮肤？";

class SkinsTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        appearance::registerHandlers();
        // The lyrics window as the skins see it: a window that wears the skin; and the
        // lyric settings window, one that does not.
        setFormFactory(FormId::Lyrics, [](QWidget* owner) {
            auto* lyrics = new Form(FormId::Lyrics, owner, 297, 391);
            lyrics->setWearsSkin(true);
            lyrics->setAttribute(Qt::WA_DeleteOnClose);
            return lyrics;
        });
        setFormFactory(FormId::LyricSettings, [](QWidget* owner) {
            auto* settings = new Form(FormId::LyricSettings, owner, 390, 239);
            settings->setAttribute(Qt::WA_DeleteOnClose);
            return settings;
        });
        setMainWindowPanels({appearance::buildPanel});
        LoadForm(FormId::Main, nullptr, false);
    }
    void SetUp() override {
        // A program folder of the test's own: tests run in parallel processes.
        SetProgramDirectory(fromQt(programFolder.path()));
        defaultSkin = ProgramDirectory() + "/Tovrik图片";
        mainForm().setBackgroundPicture({});
    }
    void TearDown() override {
        CloseForm(FormId::Lyrics);
        CloseForm(FormId::LyricSettings);
        QCoreApplication::processEvents();
        SetProgramDirectory({});
    }

    // A file in the scratch folder; its path as the program spells it.
    Text file(const char* name, const Bytes& bytes) {
        Text path = fromQt(folder.path()) + "/" + name;
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }
    void choose(const Text& path, int answer) {
        dialogs.double_.fileAnswers.push_back(path);
        dialogs.double_.messageAnswers.push_back(answer);
        QTest::mouseClick(appearance::skinLabel(), Qt::LeftButton);
    }

    QTemporaryDir programFolder;
    Text defaultSkin;
    QTemporaryDir folder;
    ScopedDialogs dialogs;
};

TEST_F(SkinsTest, EachKindOfPictureBecomesTheBackgroundAndOnYesTheDefault) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    for (const Case& c : {Case{"a.bmp", written("BMP")}, Case{"b.jpg", written("JPG")},
                          Case{"c.gif", halvesGif()}, Case{"d.png", written("PNG")}}) {
        SCOPED_TRACE(c.name);
        choose(file(c.name, c.bytes), ID_YES);
        EXPECT_EQ(mainForm().backgroundPicture(), c.bytes);
        expectHalvesFill(mainForm());
        EXPECT_EQ(ReadWholeFile(defaultSkin), c.bytes) << "byte for byte";
        // The next start shows it.
        mainForm().setBackgroundPicture({});
        appearance::showDefaultSkin();
        EXPECT_EQ(mainForm().backgroundPicture(), c.bytes);
        expectHalvesFill(mainForm());
    }
    const ScriptedDialogs& seen = dialogs.double_;
    ASSERT_EQ(seen.titles.size(), 4u);
    EXPECT_EQ(seen.titles[0], "打开图片文件");
    EXPECT_EQ(seen.filters[0], "图片文件（*.bmp；*.jpg；*.jpeg；*.jfif；*.png；*.gif）|"
                               "*.bmp;*.jpg;*.jpeg;*.jfif;*.png;*.gif");
    ASSERT_EQ(seen.messages.size(), 4u);
    EXPECT_EQ(seen.messages[0], (ScriptedDialogs::Message{kQuestion, MB_YESNO, "询问："}));
}

TEST_F(SkinsTest, AnsweringNoKeepsTheSkinForThisRunOnly) {
    Bytes earlier = written("BMP");
    ASSERT_TRUE(WriteWholeFile(defaultSkin, earlier));
    Bytes png = written("PNG");
    choose(file("new.png", png), ID_NO);
    EXPECT_EQ(mainForm().backgroundPicture(), png);
    EXPECT_EQ(ReadWholeFile(defaultSkin), earlier) << "the earlier default stays";
    std::filesystem::remove(fsPath(defaultSkin));
    choose(file("new.png", png), ID_NO);
    EXPECT_FALSE(FileExists(defaultSkin)) << "nothing written";
}

TEST_F(SkinsTest, CancellingTheDialogChangesNothing) {
    Bytes bmp = written("BMP");
    mainForm().setBackgroundPicture(bmp);
    QTest::mouseClick(appearance::skinLabel(), Qt::LeftButton); // no answer: cancel
    EXPECT_EQ(mainForm().backgroundPicture(), bmp);
    EXPECT_TRUE(dialogs.double_.messages.empty());
    EXPECT_FALSE(FileExists(defaultSkin));
}

TEST_F(SkinsTest, TheLyricsWindowChangesOnlyWhenItExists) {
    Bytes png = written("PNG");
    choose(file("a.png", png), ID_NO);
    EXPECT_FALSE(FormExists(FormId::Lyrics));
    LoadForm(FormId::Lyrics, &mainForm(), false);
    Form* lyrics = form(FormId::Lyrics);
    ASSERT_NE(lyrics, nullptr);
    lyrics->setBackgroundPicture({});
    Bytes gif = halvesGif();
    choose(file("b.gif", gif), ID_NO);
    EXPECT_EQ(mainForm().backgroundPicture(), gif);
    EXPECT_EQ(lyrics->backgroundPicture(), gif);
    expectHalvesFill(*lyrics);
}

// The skin is appearance's: a window opened later takes it from there, not from the main
// window, and the clean-up lets it go, so a later start does not show the run before's.
TEST_F(SkinsTest, AWindowOpenedAfterASkinChangeWearsTheNewSkinUntilTheCleanUp) {
    auto reopenLyrics = [] {
        CloseForm(FormId::Lyrics);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LoadForm(FormId::Lyrics, &mainForm(), false);
        return form(FormId::Lyrics);
    };
    const Bytes gif = halvesGif();
    choose(file("a.gif", gif), ID_NO);
    Form* lyrics = reopenLyrics();
    ASSERT_NE(lyrics, nullptr);
    EXPECT_EQ(lyrics->backgroundPicture(), gif);
    EXPECT_EQ(&lyrics->backgroundPicture(), &mainForm().backgroundPicture()) << "bytes shared";
    expectHalvesFill(*lyrics);
    LoadForm(FormId::LyricSettings, &mainForm(), false);
    ASSERT_NE(form(FormId::LyricSettings), nullptr);
    EXPECT_TRUE(form(FormId::LyricSettings)->backgroundPicture().empty()) << "wears no skin";

    mainForm().setBackgroundPicture(written("BMP"));
    lyrics = reopenLyrics();
    ASSERT_NE(lyrics, nullptr);
    EXPECT_EQ(lyrics->backgroundPicture(), gif) << "the skin, not what the main window shows";

    appearance::releaseSkin();
    lyrics = reopenLyrics();
    ASSERT_NE(lyrics, nullptr);
    EXPECT_TRUE(lyrics->backgroundPicture().empty());
    EXPECT_FALSE(lyrics->showsBackgroundPicture());
    // A skin chosen afterwards reaches the new window.
    choose(file("b.gif", gif), ID_NO);
    EXPECT_EQ(lyrics->backgroundPicture(), gif);
}

// What a user may choose that is no picture the windows can show, each with the reason
// the message gives.
struct Broken {
    const char* name;
    Bytes bytes;
    Text reason;
};
std::vector<Broken> brokenPictures() {
    std::mt19937 random(7);
    Bytes noise(2000);
    std::generate(noise.begin(), noise.end(), [&] { return static_cast<std::uint8_t>(random()); });
    noise[0] = 'x'; // no picture's signature, whatever the seed gives
    const Bytes png = written("PNG");
    std::string words = "这不是图片 - just some text\r\n";
    return {{"random.jpg", noise, "它不是 BMP、JPEG、PNG 或 GIF 图片"},
            {"cut.png", Bytes(png.begin(), png.begin() + png.size() / 2), "图片已损坏或不完整"},
            {"huge.png", pngClaiming(halves(), 20000, 20000), "图片太大（超过 6710 万像素）"},
            {"empty.jpg", {}, "文件是空的"},
            {"notes.jpg", Bytes(words.begin(), words.end()), "它不是 BMP、JPEG、PNG 或 GIF 图片"}};
}

TEST_F(SkinsTest, APictureThatDoesNotDecodeIsRefusedAndChangesNothing) {
    // The skin and default skin before: a good picture on both windows.
    const Bytes earlier = written("BMP");
    ASSERT_TRUE(WriteWholeFile(defaultSkin, earlier));
    mainForm().setBackgroundPicture(earlier);
    LoadForm(FormId::Lyrics, &mainForm(), false);
    Form* lyrics = form(FormId::Lyrics);
    ASSERT_NE(lyrics, nullptr);
    lyrics->setBackgroundPicture(earlier);
    const QImage shown = drawn(mainForm());

    std::vector<Broken> cases = brokenPictures();
    // A folder with a picture's name.
    const Text folderPath = fromQt(folder.path()) + "/x.jpg";
    ASSERT_TRUE(QDir().mkpath(toQt(folderPath)));
    for (const Broken& c : cases)
        file(c.name, c.bytes);
    cases.push_back({"x.jpg", {}, "它不是文件（是文件夹或设备）"});
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.double_.messages.clear();
        const Text path = fromQt(folder.path()) + "/" + c.name;
        choose(path, ID_YES); // a Yes that no question may take
        ASSERT_EQ(dialogs.double_.messages.size(), 1u) << "the refusal alone, no question";
        const ScriptedDialogs::Message& told = dialogs.double_.messages[0];
        EXPECT_EQ(told, (ScriptedDialogs::Message{"无法用作皮肤：" + path + "\r\n" + c.reason +
                                                      "。皮肤和默认皮肤都没有改变。",
                                                  MB_EXCLAMATION, "错误！"}));
        EXPECT_EQ(mainForm().backgroundPicture(), earlier);
        EXPECT_TRUE(mainForm().showsBackgroundPicture());
        EXPECT_EQ(drawn(mainForm()), shown);
        EXPECT_EQ(lyrics->backgroundPicture(), earlier);
        EXPECT_EQ(ReadWholeFile(defaultSkin), earlier) << "the default skin stays";
        dialogs.double_.messageAnswers.clear();
    }
}

TEST_F(SkinsTest, ADefaultSkinThatDoesNotDecodeIsToldOnceAndTheFormsBackgroundStays) {
    for (const Broken& c : brokenPictures()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile(defaultSkin, c.bytes));
        mainForm().setBackgroundPicture({});
        testing::internal::CaptureStderr(); // a note goes there too, once a note
        appearance::showDefaultSkin();
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(mainForm().backgroundPicture().empty());
        EXPECT_FALSE(mainForm().showsBackgroundPicture());
        EXPECT_TRUE(dialogs.double_.messages.empty()) << "no box waits for an answer";
        const Text told = "默认皮肤无法显示（" + c.reason + "），本次使用内置皮肤：" + defaultSkin;
        ASSERT_FALSE(notesShown().empty());
        EXPECT_EQ(notesShown().back(), told);
        EXPECT_EQ(logged, "tovrik: " + codepage::localToUtf8(told) + "\n") << "told once";
        EXPECT_EQ(ReadWholeFile(defaultSkin), c.bytes) << "the file is the user's: kept";
    }
}

TEST_F(SkinsTest, WithoutADefaultSkinFileTheFormsBackgroundStays) {
    appearance::showDefaultSkin();
    EXPECT_TRUE(mainForm().backgroundPicture().empty());
}

TEST_F(SkinsTest, APictureGoneBeforeTheAnswerLeavesTheDefaultAlone) {
    Bytes earlier = written("BMP");
    ASSERT_TRUE(WriteWholeFile(defaultSkin, earlier));
    Text path = file("brief.png", written("PNG"));
    // The question is the moment the file disappears.
    struct RemovingDialogs : ScriptedDialogs {
        Text doomed;
        int showMessage(const Text& content, int style, const Text& title, QWidget* w) override {
            std::filesystem::remove(fsPath(doomed));
            ScriptedDialogs::showMessage(content, style, title, w);
            return ID_YES;
        }
    } removing;
    removing.doomed = path;
    removing.fileAnswers.push_back(path);
    setDialogs(&removing);
    QTest::mouseClick(appearance::skinLabel(), Qt::LeftButton);
    setDialogs(&dialogs.double_);
    EXPECT_EQ(removing.messages.size(), 1u);
    EXPECT_EQ(ReadWholeFile(defaultSkin), earlier);
}

} // namespace
