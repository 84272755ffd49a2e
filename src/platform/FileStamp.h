// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace korvex {

/// What a file held when the program last read or wrote it, so that a change made since by
/// another program is told apart from the program's own.
class FileStamp {
public:
    FileStamp() = default;

    /// The file at path as it is now, known to hold bytes (what was just read or written).
    static FileStamp of(const QString& path, QByteArrayView bytes);

    /// The file at path as it is now, read whole; a file that cannot be read is recorded with
    /// its status only.
    static FileStamp read(const QString& path);

    /// The absolute path recorded; empty when nothing is.
    const QString& path() const { return m_path; }

    /// True when the file at path() now holds other bytes than recorded. A file that is gone
    /// has nothing to lose, and one touched or rewritten with the same bytes is unchanged.
    bool changedOnDisk() const;

private:
    struct Status {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modified = 0; // nanoseconds since the epoch
        qint64 changed = 0;  // status change, nanoseconds since the epoch
        bool operator==(const Status&) const = default;
    };
    static bool statusOf(const QString& path, Status& status);

    QString m_path;
    Status m_status;
    QByteArray m_digest;
};

} // namespace korvex
