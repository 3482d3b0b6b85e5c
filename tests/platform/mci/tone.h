#pragma once
// Test songs made on the spot with ffmpeg (a 440 Hz stereo tone), and other tools run
// by the tests.

#include <QFile>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Runs a program found on the PATH with `args` (the first is its name) and waits for
// it; true if it exited with status 0. posix_spawn rather than QProcess: QProcess's
// vfork-style clone shares the sanitizer's state with the child, which makes
// ThreadSanitizer report races on mutexes the test takes afterwards.
inline bool runCommand(const QStringList& args) {
    std::vector<std::string> bytes;
    for (const QString& arg : args)
        bytes.push_back(arg.toStdString());
    std::vector<char*> argv;
    for (std::string& arg : bytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes `seconds` of a `frequency` Hz tone to `path`; the extension chooses the container,
// `extra` arguments for instance the codec. False if ffmpeg failed (or is missing).
inline bool makeTone(const QString& path, double seconds, const QStringList& extra = {},
                     double frequency = 440) {
    QStringList args{QStringLiteral("ffmpeg"),
                     QStringLiteral("-nostdin"),
                     QStringLiteral("-loglevel"),
                     QStringLiteral("error"),
                     QStringLiteral("-y"),
                     QStringLiteral("-f"),
                     QStringLiteral("lavfi"),
                     QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=%1:duration=%2").arg(frequency).arg(seconds),
                     QStringLiteral("-ac"),
                     QStringLiteral("2")};
    args << extra << path;
    return runCommand(args);
}

// One second of constant-bitrate MP3 without the header that gives its length: libmpv
// estimates the length from the file's size, which zeros after the audio make far longer
// (about 34 s).
inline bool makePaddedTone(const QString& path) {
    if (!makeTone(path, 1,
                  {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                   QStringLiteral("128k"), QStringLiteral("-write_xing"), QStringLiteral("0")}))
        return false;
    QFile padded(path);
    return padded.open(QIODevice::Append) && padded.write(QByteArray(512 * 1024, '\0')) > 0;
}
