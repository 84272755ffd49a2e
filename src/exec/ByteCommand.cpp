// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/ByteCommand.h"

#include "text/ByteText.h"

#include <algorithm>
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

bool ByteCommand::needed(const QString& program, const QStringList& arguments)
{
    return HasKeptBytes(program) || std::any_of(arguments.begin(), arguments.end(),
                                                [](const QString& a) { return HasKeptBytes(a); });
}

void ByteCommand::exec() const { ::execve(m_argv.front(), m_argv.data(), m_envp.data()); }

} // namespace korvex
