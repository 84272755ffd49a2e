// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/CommandLine.h"
#include "exec/OutputStream.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <memory>

namespace korvex {

/// What to run and under which limits.
struct RunRequest {
    Command command;
    QString workingDir;   // empty: the program's current folder
    int pipeSize = 16384; // bytes of the standard-output pipe
    int timeLimitSeconds = 10;
    bool withBytes = false; // bytesRead() is emitted for everything read
};

/// How a run ended.
struct RunResult {
    enum class Outcome { Exited, TimedOut, Stopped, FailedToStart };
    Outcome outcome = Outcome::Exited;
    int exitCode = 0;         // 128 + signal when a signal ended the child
    int signal = 0;           // the signal that ended the child; 0 when it exited itself
    QString error;            // the reason in plain words when the start failed
    int timeLimitSeconds = 0; // the limit that ended a TimedOut run
};

/// The translated report line for a finished run: success, return code, time limit or stop;
/// for a failed start "Error: " followed by the reason.
QString ReportLine(const RunResult& result);

/// The reason of a start that the system refused after every check had passed.
QString NotStarted(const QString& program, const QString& reason);

/// Runs one script at a time as a child process, streaming its decoded output.
class ScriptRunner : public QObject {
    Q_OBJECT
public:
    explicit ScriptRunner(QObject* parent = nullptr);
    /// Kills a running child together with every process of its run.
    ~ScriptRunner() override;

    /// Starts the command; false when a run is already going. A start that fails later
    /// (missing program or folder) reports through finished() with FailedToStart.
    bool start(const RunRequest& request);

    /// Ends the running child and every process it started, also those that left its process
    /// group (TERM, KILL after 2 s or once the child has ended); the run reports Stopped.
    void stop();

    /// True from start() until finished() has been emitted.
    bool isRunning() const;

Q_SIGNALS:
    /// Decoded UTF-8 text in the order it arrived, batched to keep the receiver's work per
    /// call low.
    void output(const QByteArray& text, korvex::OutputStream stream);
    /// Standard output as the script wrote it, for the output() of standard output that
    /// follows at once; sent from the first batch whose text differs from its bytes (line
    /// ends, bytes that are not UTF-8) on, for every batch of standard output.
    void verbatimOutput(const QByteArray& bytes);
    /// With RunRequest::withBytes, each piece of either stream as it was read, before output()
    /// has it; the view is valid only during the call, so receivers connect directly.
    void bytesRead(QByteArrayView bytes, korvex::OutputStream stream);
    /// Emitted exactly once per successful start(), after the last output().
    void finished(const korvex::RunResult& result);

private:
    struct Run;
    std::unique_ptr<Run> m_run;
};

} // namespace korvex
