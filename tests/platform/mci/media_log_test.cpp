// The media layer keeps libmpv's and the sound libraries' messages off the terminal
// unless it is verbose: a child plays a song through the real output chain and its
// standard error is read back.

#include "platform/mci/tone.h"
#include "support/child_run.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ChildRun runProbe(const QString& song, const char* level) {
    return runChild({TOVRIK_QUIET_PROBE, song.toStdString(), level});
}

TEST(MediaLogTest, NothingReachesStandardErrorUnlessVerbose) {
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("tone.mp3"));
    ASSERT_TRUE(makeTone(song, 3));

    const ChildRun quiet = runProbe(song, "quiet");
    ASSERT_EQ(quiet.status, 0) << quiet.err.toStdString();
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();

    // The same run, verbose: libmpv's messages are there, so the quiet run had some to hide.
    const ChildRun verbose = runProbe(song, "verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.err.toStdString();
    EXPECT_TRUE(verbose.err.contains("tovrik: [")) << verbose.err.toStdString();
}

} // namespace
