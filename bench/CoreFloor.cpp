// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The least any program on Qt Core pays to run another: it maps Qt Core and what Qt Core
// needs, starts the program given by its arguments, waits for it and passes on its status.
// Measured beside "korvex --run", it parts what Qt Core costs from what korvex adds.

#include <QByteArray>
#include <QString>

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    // Arguments pass through Qt's text classes, as korvex's do, so that Qt Core stays linked.
    std::vector<QByteArray> bytes;
    for (int i = 1; i < argc; ++i)
        bytes.push_back(QString::fromLocal8Bit(argv[i]).toLocal8Bit());
    std::vector<char*> args;
    for (QByteArray& b : bytes)
        args.push_back(b.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return 127;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
