// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "text/Failure.h"
#include "text/ScriptText.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace korvex {

/// A script text that is not saved: what the editor holds and where it belongs.
struct UnsavedScript {
    QString path; // the script's file; empty for a new script
    ScriptEncoding encoding = ScriptEncoding::Utf8;
    QByteArray text; // UTF-8, line ends as they are
    bool operator==(const UnsavedScript&) const = default;
};

/// A recovery file that an earlier run of the program left behind.
struct LeftScript {
    QString file;
    QDateTime written;
    UnsavedScript script;
};

/// The folder of the recovery files: recovery/ in the state folder, with a trailing '/'.
QString RecoveryFolder();

/// The bytes of a recovery file holding script.
QByteArray RecoveryFileBytes(const UnsavedScript& script);

/// The script in the bytes of a recovery file; nothing when they are not one.
std::optional<UnsavedScript> ReadRecoveryFileBytes(const QByteArray& bytes);

/// The recovery files of runs that have ended, oldest first; those of a program still running
/// are its own, and a file that cannot be read as one is left alone.
QList<LeftScript> LeftRecoveryFiles();

/// Keeps the unsaved text of the editor in this run's recovery file, so that neither an end
/// from outside nor a crash loses more than the last few seconds of work.
class ScriptRecovery : public QObject {
    Q_OBJECT
public:
    /// The unsaved text, nothing when everything is saved.
    using Snapshot = std::function<std::optional<UnsavedScript>()>;

    /// The text is written at the latest delay after a change.
    explicit ScriptRecovery(Snapshot snapshot,
                            std::chrono::milliseconds delay = std::chrono::seconds(30),
                            QObject* parent = nullptr);

    void setDelay(std::chrono::milliseconds delay);

    /// This run's recovery file.
    const QString& file() const { return m_file; }

    /// The text has changed; it is written once the delay has passed.
    void changed();

    /// Writes the unsaved text now, or removes the file when nothing is unsaved.
    Expected<void> writeNow();

    /// Nothing is unsaved any more: the file goes.
    void clear();

    /// Writes the text now as this run's, then removes left, the recovery file it came from;
    /// while it cannot be written, left stays.
    void takeOver(const QString& left);

private:
    void writeLater();
    static void report(const Failure& failure);

    Snapshot m_snapshot;
    QString m_file;
    QTimer m_delay;
};

} // namespace korvex
