// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <csignal>
#include <vector>

namespace korvex {

/// Where a child's standard output and error go (-1: where ours go), the folder it starts in
/// (empty: ours) and the signals blocked in it (none without a mask).
struct SpawnOptions {
    int output = -1;
    int error = -1;
    QString workingDir;
    const sigset_t* mask = nullptr;
};

/// The program and its arguments as the bytes the system is to get, and our environment with
/// a run's marker. UTF-8 would change a file name that is not valid UTF-8 (see DecodeBytes);
/// these are the bytes the names were read from.
class ByteCommand {
public:
    /// marker is "NAME=value"; it replaces any variable NAME of our environment.
    ByteCommand(const QString& program, const QStringList& arguments, const QByteArray& marker);

    /// Starts the program as a child in a process group of its own, with its standard input on
    /// /dev/null and SIGPIPE at its default; 0, or the error number when it could not start.
    /// The child shares this process's memory until it has started the program, so nothing
    /// of this process is copied, however large it is.
    int spawn(const SpawnOptions& options, pid_t& pid) const;

private:
    std::vector<QByteArray> m_bytes;
    std::vector<char*> m_argv;
    std::vector<QByteArray> m_environment;
    std::vector<char*> m_envp;
};

} // namespace korvex
