// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "output/OutputStore.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

namespace korvex {

/// Writes output, as it was when the saver was made, to a file on a thread of its own: the file
/// is replaced only once all of it is written, so a failed or cancelled save leaves no part of
/// it behind.
class OutputSaver : public QObject {
    Q_OBJECT
public:
    /// What is written: the script's standard output byte for byte as it wrote it, or all
    /// text shown (error output and report lines too).
    enum class Content { StandardOutput, Everything };

    OutputSaver(const OutputStore& store, const QString& path, Content content,
                QObject* parent = nullptr);
    /// Cancels a save still going and waits for its thread.
    ~OutputSaver() override;

    void start();
    /// Asks the save to stop; finished() follows with cancelled set.
    void cancel();

    qint64 total() const { return m_total; }
    qint64 written() const { return m_written.load(std::memory_order_relaxed); }

Q_SIGNALS:
    /// Emitted once after start(): failure is the message of a failed write ("Unable to write
    /// to" the path and why), empty when the file is written or the save cancelled.
    void finished(bool cancelled, const QString& failure);

private:
    // A stretch of a snapshot to write.
    struct Piece {
        const OutputSnapshot* snapshot;
        qint64 from;
        qint64 to;
    };

    OutputSnapshot m_snapshot;
    OutputSnapshot m_verbatim;
    std::vector<Piece> m_pieces;
    qint64 m_total = 0;
    QString m_path;
    // Plain members: the thread that uses them ends before the saver does.
    std::atomic<qint64> m_written = 0;
    std::atomic<bool> m_cancel = false;
    std::thread m_worker;
};

} // namespace korvex
