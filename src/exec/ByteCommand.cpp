// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/ByteCommand.h"

#include "text/ByteText.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

namespace korvex {

ByteCommand::ByteCommand(const QString& program, const QStringList& arguments,
                         const QByteArray& marker)
{
    m_bytes.push_back(EncodeBytes(program));
    for (const QString& a : arguments)
        m_bytes.push_back(EncodeBytes(a));
    for (QByteArray& b : m_bytes)
        m_argv.push_back(b.data());
    m_argv.push_back(nullptr);
    // Our environment as it is, bytes and all, with the run's marker in place of any other.
    const QByteArray markerName = marker.left(marker.indexOf('=') + 1);
    for (char** e = environ; *e; ++e) {
        if (!QByteArrayView(*e).startsWith(markerName))
            m_environment.emplace_back(*e);
    }
    m_environment.push_back(marker);
    for (QByteArray& e : m_environment)
        m_envp.push_back(e.data());
    m_envp.push_back(nullptr);
}

int ByteCommand::spawn(const SpawnOptions& options, pid_t& pid) const
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that ending the run reaches at once all that the script
    // started; what leaves the group (setsid) is found by the run's marker. SIGPIPE may be
    // ignored here (Qt does so), which a script writing to a closed pipe must not inherit.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, options.mask ? options.mask : &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.output >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.output, STDOUT_FILENO);
    if (options.error >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.error, STDERR_FILENO);
    const QByteArray dir = EncodeBytes(options.workingDir);
    if (!dir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    const int failed =
        posix_spawn(&pid, m_argv.front(), &actions, &attributes, m_argv.data(), m_envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed;
}

} // namespace korvex
