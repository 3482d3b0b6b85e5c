// The media layer keeps libmpv's and the sound libraries' messages off the terminal
// unless it is verbose: a child plays a song through the real output chain and its
// standard error is read back.

#include "platform/mci/tone.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>

namespace {

struct ProbeRun {
    int status = -1;
    QByteArray errors;
};

ProbeRun runProbe(const QString& song, const char* level, const QString& errorFile) {
    std::string program = TOVRIK_QUIET_PROBE;
    std::string songPath = song.toStdString();
    std::string levelText = level;
    char* argv[] = {program.data(), songPath.data(), levelText.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.toStdString().c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProbeRun run;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return run;
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile errors(errorFile);
    if (errors.open(QIODevice::ReadOnly))
        run.errors = errors.readAll();
    return run;
}

TEST(MediaLogTest, NothingReachesStandardErrorUnlessVerbose) {
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("tone.mp3"));
    ASSERT_TRUE(makeTone(song, 3));

    const ProbeRun quiet = runProbe(song, "quiet", dir.filePath(QStringLiteral("quiet.txt")));
    ASSERT_EQ(quiet.status, 0) << quiet.errors.toStdString();
    EXPECT_TRUE(quiet.errors.isEmpty()) << quiet.errors.toStdString();

    // The same run, verbose: libmpv's messages are there, so the quiet run had some to hide.
    const ProbeRun verbose = runProbe(song, "verbose", dir.filePath(QStringLiteral("verbose.txt")));
    ASSERT_EQ(verbose.status, 0) << verbose.errors.toStdString();
    EXPECT_TRUE(verbose.errors.contains("tovrik: [")) << verbose.errors.toStdString();
}

} // namespace
