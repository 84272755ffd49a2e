#pragma once

#include "output/OutputStore.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

namespace korvex {

/// Writes output, as it was when the saver was made, to a file on a thread of its own: the file
/// is replaced only once all of it is written, so a failed or cancelled save leaves no part of
/// it behind.
class OutputSaver : public QObject {
    Q_OBJECT
public:
    OutputSaver(const OutputStore& store, const QString& path, QObject* parent = nullptr);
    /// Cancels a save still going and waits for its thread.
    ~OutputSaver() override;

    void start();
    /// Asks the save to stop; finished() follows with cancelled set.
    void cancel();

    qint64 total() const { return m_snapshot.size(); }
    qint64 written() const { return m_written.load(std::memory_order_relaxed); }

Q_SIGNALS:
    /// Emitted once after start(): error is empty when the file is written, or when cancelled.
    void finished(bool cancelled, const QString& error);

private:
    OutputSnapshot m_snapshot;
    QString m_path;
    // Plain members: the thread that uses them ends before the saver does.
    std::atomic<qint64> m_written = 0;
    std::atomic<bool> m_cancel = false;
    std::thread m_worker;
};

} // namespace korvex
