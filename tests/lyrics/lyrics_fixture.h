#pragma once
// The main and lyrics windows with the lyrics handlers bound, a temporary folder for
// songs and lyric files, and waits that run the event loop until a condition holds.

#include "lyrics/line_follower.h"
#include "lyrics/lyric_display.h"
#include "lyrics/lyric_search.h"
#include "lyrics/lyrics.h"
#include "lyrics/lyrics_window.h"
#include "lyrics/timeline.h"
#include "player/playlist.h"
#include "shell/forms.h"
#include "shell/qt_text.h"
#include "text/files.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace lyrics {

class LyricsWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        player::resetState();
        resetState();
        clearLyricTimeline();
        registerHandlers();
        setMainWindowPanels({buildPanel});
        LoadForm(FormId::Main, nullptr, false);
        LoadForm(FormId::Lyrics, &mainForm(), false);
        ASSERT_NE(lyricsForm(), nullptr);
    }

    void TearDown() override {
        EXPECT_TRUE(QTest::qWaitFor([] { return lyricSearchesRunning() == 0; }, 30000));
        QCoreApplication::processEvents();
        closeLyricsWindow();
        player::resetState();
        resetState();
        clearLyricTimeline();
    }

    static void closeLyricsWindow() {
        CloseForm(FormId::Lyrics);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Text pathOf(const Text& name) const { return fromQt(dir.path()) + "/" + name; }

    void write(const Text& name, const Text& content) const {
        ASSERT_TRUE(WriteWholeFile(pathOf(name), ToBytes(content)));
    }

    // Adds a playlist entry the way the playlist keeps them.
    static void addSong(const Text& path, const Text& link = " ") {
        player::playlist().add(path, link);
    }

    // One tick of the lyric timer, as the running timer gives it.
    static void tick() { emit lyricsForm()->lyricTimer->ticked(); }

    // Caption of lyric line i of the window, 1 = top, 6 = current, 11 = bottom.
    static Text line(int i) { return caption(lyricsForm()->透明标签[i]); }

    static bool waitForSearches() {
        bool done = QTest::qWaitFor([] { return lyricSearchesRunning() == 0; }, 30000);
        QCoreApplication::processEvents();
        return done;
    }

    QTemporaryDir dir;
};

} // namespace lyrics
