#pragma once
// Runs a program as a child, its standard output and error caught in files of a folder
// of its own, and waits for it to end.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

struct ChildRun {
    int status = -1; // the exit status; -1 when it did not start or did not exit
    QByteArray out;
    QByteArray err;
};

// `args` begins with the program's path; `environment` is "NAME=value" entries, or this
// process's environment when empty.
inline ChildRun runChild(std::vector<std::string> args, std::vector<std::string> environment = {}) {
    ChildRun run;
    QTemporaryDir dir;
    const std::string out = (dir.path() + QStringLiteral("/out")).toStdString();
    const std::string err = (dir.path() + QStringLiteral("/err")).toStdString();
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(),
                                    environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return run;
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (auto [path, target] : {std::pair{&out, &run.out}, std::pair{&err, &run.err}}) {
        QFile file(QString::fromStdString(*path));
        if (file.open(QIODevice::ReadOnly))
            *target = file.readAll();
    }
    return run;
}
