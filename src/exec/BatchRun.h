// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/JobLog.h"
#include "exec/PrepareRun.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace korvex {

/// Where the standard output of the runs of a batch goes besides the receiver of output().
enum class BatchOutput {
    Show,          // nowhere else
    Folder,        // to a file of its own
    ReplaceInputs, // in place of the input, which is kept as NAME.bak
};

/// The runs of a batch and where their output goes.
struct BatchSetup {
    using Prepare = std::function<std::expected<PreparedRun, RunProblem>(const QString& input)>;

    QStringList inputs; // full paths
    QList<int> runs;    // the positions in inputs to run, in this order; empty: all
    Prepare prepare;    // called when a run's turn comes
    int jobs = 1;       // runs going at once
    BatchOutput output = BatchOutput::Show;
    QStringList outputPaths; // Folder: by position in inputs
    QStringList errorPaths;  // Folder: by position; empty: error output is not written
    bool replaceExisting = false;
    QString jobLog;         // empty: none
    bool resume = false;    // the job log is continued rather than begun anew
    bool withBytes = false; // bytesRead() is emitted
};

/// A finished run of a batch.
struct BatchRunEnd {
    int index = -1; // position in the inputs
    RunSummary summary;
    qint64 received = 0; // bytes of standard output as the script wrote them
    QString written;     // the file that holds the output now; empty when none
    QString note;        // why nothing was written, or a write that failed
};

/// Runs a script over many files, up to BatchSetup::jobs at once, each in a ScriptRunner of its
/// own (so Stop ends whole process groups). Standard output goes where the setup says, through
/// a temporary file renamed at the end of a successful run, on a thread of its own so that a
/// slow disk holds up no run; every run ends with a line in the job log. QtCore only: the
/// window and the command line share it.
class BatchRun : public QObject {
    Q_OBJECT
public:
    explicit BatchRun(QObject* parent = nullptr);
    /// Ends every run at once.
    ~BatchRun() override;

    /// Starts the first runs; fails when the job log cannot be written, and then runs nothing.
    Expected<void> start(BatchSetup setup);

    bool isRunning() const { return m_running; }
    /// Runs taken so far, the running ones included.
    int taken() const { return m_next; }
    /// Runs of the batch.
    int total() const { return int(m_order.size()); }
    int runningCount() const;

    /// Ends the running runs as the user's Stop does; the rest are not run.
    void stop();
    /// Ends every run at once, without reports.
    void end();

Q_SIGNALS:
    /// The run of the input at index is about to start (or to fail to).
    void runStarted(int index);
    void output(int index, const QByteArray& text, korvex::OutputStream stream);
    void verbatimOutput(int index, const QByteArray& bytes);
    /// With BatchSetup::withBytes: see ScriptRunner::bytesRead.
    void bytesRead(int index, QByteArrayView bytes, korvex::OutputStream stream);
    void runFinished(const korvex::BatchRunEnd& end);
    /// After the last runFinished(), or at once when a stopped batch had no run going.
    void finished();
    /// The job log could not be written; further lines are not tried.
    void logFailed(const korvex::Failure& failure);

private:
    struct Slot;
    void fill();
    void launch(int index);
    bool openOutput(Slot& slot, const QString& input);
    void takeBytes(Slot& slot, QByteArrayView bytes, OutputStream stream);
    struct Keeping;
    void runEnded(Slot& slot, const RunResult& result);
    /// Reports the runs whose files were kept meanwhile, or only logs them.
    void takeKept(bool announce);
    void report(BatchRunEnd& end);
    void logEnd(const BatchRunEnd& end);
    void checkDone();

    BatchSetup m_setup;
    QList<int> m_order;
    int m_next = 0;
    bool m_running = false;
    bool m_stopping = false;
    JobLog m_log;
    std::vector<std::unique_ptr<Slot>> m_slots;
    QThreadPool m_keepers;
    int m_keeping = 0; // runs whose files are being kept
    std::mutex m_keptMutex;
    std::vector<BatchRunEnd> m_kept; // kept, not yet reported
};

} // namespace korvex
