#pragma once
// Test songs made on the spot with ffmpeg: a 440 Hz stereo tone.

#include <QProcess>
#include <QString>
#include <QStringList>

// Writes `seconds` of tone to `path`; the extension chooses the container, `extra`
// arguments for instance the codec. False if ffmpeg failed (or is missing).
inline bool makeTone(const QString& path, double seconds, const QStringList& extra = {}) {
    QStringList args{
        QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("error"),    QStringLiteral("-y"),
        QStringLiteral("-f"),       QStringLiteral("lavfi"),
        QStringLiteral("-i"),       QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
        QStringLiteral("-ac"),      QStringLiteral("2")};
    args << extra << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}
