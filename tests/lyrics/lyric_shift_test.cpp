// Lyrics timed by ear: "[" and "]" in the lyrics window move the lines of the lyric file
// shown, the window tells by how much for a moment, and the shift is remembered for that
// file in the program's own file, never written into the lyric file.

#include "lyrics_fixture.h"

#include "lyrics/lyric_shift.h"
#include "platform/paths/program_folders.h"
#include "shell/notes.h"
#include "support/file_size_limit.h"
#include "support/note_line.h"

#include <QDir>
#include <sys/stat.h>

namespace lyrics {
namespace {

class LyricShiftTest : public LyricsWindowTest {
  protected:
    void SetUp() override {
        LyricsWindowTest::SetUp();
        SetProgramDirectory(fromQt(dir.path())); // the shifts' file goes there
        write("a.lrc", kLyrics);
        write("b.lrc", kLyrics);
        addSong(pathOf("a.mp3"));
        addSong(pathOf("b.mp3"));
    }
    void TearDown() override {
        closeNoteLine();
        SetProgramDirectory({});
        LyricsWindowTest::TearDown();
    }

    static void showSong(int index) {
        player::playlist().setCurrent(index);
        searchLyrics();
    }
    static void press(Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(lyricsForm(), key);
    }
    // The line shown in the middle at the song's position `ms`.
    static Text lineAt(int ms) {
        EXPECT_TRUE(updateLyricDisplay(ms, true));
        return line(6);
    }
    static QLabel* note() { return lyricsForm()->findChild<QLabel*>(u"偏移提示"_qs); }

    static constexpr const char* kLyrics = "[00:10]one\r\n[00:20]two\r\n[00:30]three\r\n";
};

TEST_F(LyricShiftTest, KeysMoveTheLinesAndEachFileKeepsItsShift) {
    showSong(1);
    ASSERT_EQ(lineAt(19800), "one");

    press(Qt::Key_BracketLeft);
    EXPECT_EQ(lineAt(19800), "two") << "shown half a second earlier";
    EXPECT_EQ(lineAt(19400), "one");
    ASSERT_NE(note(), nullptr);
    EXPECT_TRUE(note()->isVisible());
    EXPECT_EQ(caption(note()), "歌词提前0.5秒");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !note()->isVisible(); }, 10000))
        << "the note goes after a moment";

    press(Qt::Key_BracketRight, 3);
    EXPECT_EQ(caption(note()), "歌词延后1秒");
    EXPECT_TRUE(note()->isVisible());
    EXPECT_EQ(lineAt(20800), "one") << "shown a second later";
    EXPECT_EQ(lineAt(21000), "two");

    showSong(2);
    EXPECT_EQ(lineAt(20000), "two") << "another file keeps its own timing";
    press(Qt::Key_BracketLeft, 3);
    EXPECT_EQ(caption(note()), "歌词提前1.5秒");

    // As at the next start: the shifts are read back from their file.
    resetLyricShifts();
    showSong(1);
    EXPECT_EQ(lineAt(20800), "one");
    showSong(2);
    EXPECT_EQ(lineAt(18600), "two");
    for (const char* name : {"a.lrc", "b.lrc"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ToText(ReadWholeFile(pathOf(name))), kLyrics) << "the lyric file is untouched";
    }

    // Back to the file's own timing: nothing is kept for it any more.
    press(Qt::Key_BracketRight, 3);
    EXPECT_EQ(caption(note()), "歌词时间已还原");
    EXPECT_EQ(lineAt(19800), "one");
    EXPECT_EQ(ToText(ReadWholeFile(lyricShiftFilePath())), "-1000\t" + pathOf("a.lrc") + "\n");
}

// Shifting later than the song's start: before it, no line yet.
TEST_F(LyricShiftTest, ShiftedPastTheStartShowsNoLineYet) {
    write("a.lrc", "[00:00]first\r\n[00:01]second\r\n");
    showSong(1);
    press(Qt::Key_BracketRight, 2);
    EXPECT_EQ(lineAt(500), " ");
    EXPECT_EQ(line(7), "first");
    EXPECT_EQ(lineAt(1000), "first");
}

TEST_F(LyricShiftTest, NothingToShiftWithoutTimedLyrics) {
    struct Case {
        const char* name;
        Text lyrics;
    } cases[] = {
        {"plain lyrics", "first\r\nsecond\r\n"},
        {"no lyric file, after a song with lyrics", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showSong(2);
        if (c.lyrics.empty())
            ASSERT_TRUE(QFile::remove(toQt(pathOf("a.lrc"))));
        else
            write("a.lrc", c.lyrics);
        showSong(1);
        EXPECT_FALSE(shiftLyrics(kLyricShiftStepMs).has_value());
        press(Qt::Key_BracketLeft);
        EXPECT_EQ(note(), nullptr) << "nothing told";
        EXPECT_FALSE(PathExists(lyricShiftFilePath()));
    }
}

// A shift that cannot be saved (the disk full) still holds for this run, and the user is
// told once; the file keeps what it held, and the next save that works writes it all.
TEST_F(LyricShiftTest, AFailedSaveIsToldOnceAndTheShiftStillHolds) {
    const Text before = "700\t/somewhere/else.lrc\n";
    ASSERT_TRUE(WriteWholeFile(lyricShiftFilePath(), ToBytes(before)));
    showSong(1);
    {
        FileSizeLimit limit(TextLength(before));
        ASSERT_TRUE(limit.set());
        press(Qt::Key_BracketLeft, 2);
    }
    EXPECT_EQ(lineAt(19000), "two");
    ASSERT_EQ(notesShown().size(), 1u) << "told once";
    EXPECT_EQ(TextLeft(notesShown()[0], 18), "歌词偏移无法保存：");
    EXPECT_NE(FindText(notesShown()[0], lyricShiftFilePath()), -1) << "names the file";
    EXPECT_EQ(ToText(ReadWholeFile(lyricShiftFilePath())), before);

    press(Qt::Key_BracketLeft);
    EXPECT_EQ(ToText(ReadWholeFile(lyricShiftFilePath())),
              before + "1500\t" + pathOf("a.lrc") + "\n");
}

// A shifts file that cannot be read is never written over.
TEST_F(LyricShiftTest, AShiftsFileThatCannotBeReadIsNeverWrittenOver) {
    ASSERT_EQ(::mkfifo(fsPath(lyricShiftFilePath()).c_str(), 0600), 0);
    showSong(1);
    press(Qt::Key_BracketLeft);
    EXPECT_EQ(lineAt(19500), "two") << "the shift holds for this run";
    ASSERT_EQ(notesShown().size(), 1u);
    EXPECT_NE(FindText(notesShown()[0], lyricShiftFilePath()), -1) << "names the file";
    struct stat info {};
    ASSERT_EQ(::stat(fsPath(lyricShiftFilePath()).c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "still what it was";
}

TEST(LyricShiftNote, SaysWhichWayAndHowFar) {
    struct Case {
        int ms;
        Text note;
    } cases[] = {
        {500, "歌词提前0.5秒"},   {-500, "歌词延后0.5秒"}, {1000, "歌词提前1秒"},
        {-2500, "歌词延后2.5秒"}, {0, "歌词时间已还原"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(lyricShiftNote(c.ms), c.note);
    }
}

} // namespace
} // namespace lyrics
