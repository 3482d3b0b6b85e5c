#pragma once
// How a child process stands when a test has given up waiting on it, for a failure's
// message.

#include <QProcess>
#include <string>

// Words that follow the process's name: "still runs", "did not start: <why>",
// "crashed: <why>" or "ended with exit code N".
inline std::string describeProcessState(const QProcess& process) {
    const std::string why = process.errorString().toStdString();
    if (process.state() == QProcess::Running)
        return "still runs";
    if (process.state() == QProcess::Starting || process.error() == QProcess::FailedToStart)
        return "did not start: " + why;
    if (process.exitStatus() == QProcess::CrashExit)
        return "crashed: " + why;
    return "ended with exit code " + std::to_string(process.exitCode());
}
