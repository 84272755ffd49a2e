// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace korvex {

/// The program and its arguments as the bytes the system is to get, and our environment with
/// a run's marker. Qt passes arguments as UTF-8, which would change a file name that is not
/// valid UTF-8 (see DecodeBytes); these are the bytes the names were read from.
class ByteCommand {
public:
    /// marker is "NAME=value"; it replaces any variable NAME of our environment.
    ByteCommand(const QString& program, const QStringList& arguments, const QByteArray& marker);

    /// True when program or an argument holds a byte only EncodeBytes gives back.
    static bool needed(const QString& program, const QStringList& arguments);

    /// Null-terminated, valid as long as the object.
    char* const* argv() const { return m_argv.data(); }
    char* const* envp() const { return m_envp.data(); }

    /// Replaces the calling process; returns only when that failed.
    void exec() const;

private:
    std::vector<QByteArray> m_bytes;
    std::vector<char*> m_argv;
    std::vector<QByteArray> m_environment;
    std::vector<char*> m_envp;
};

} // namespace korvex
