// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/PrepareRun.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QAction;
class QPushButton;

namespace korvex {

class OutputDocument;

/// Ends the output of a finished run with its report line, the colour of a failure unless it
/// succeeded; outputFull tells that a stop was for want of room.
void ReportRunEnd(OutputDocument& output, const RunResult& result, bool outputFull);

/// Runs one script at a time for the execute page: while it runs, Apply shows Stop and the
/// seconds gone by and the menu's Apply is off; output and the report line go to the run's
/// document, a failed start to a message box.
class RunControl : public QObject {
    Q_OBJECT
public:
    RunControl(QPushButton* apply, QAction* menuApply, QObject* parent);
    ~RunControl() override;

    bool isRunning() const;

    /// Starts the run, its output going to output, which the caller emptied. The summary names
    /// what runs (its application, script and input); the rest is filled in as the run goes.
    void start(const PreparedRun& run, OutputDocument& output);

    /// While a series of runs goes on, Apply stays Stop between them with the seconds of the
    /// whole series, and a failed start is reported in the output instead of a message box.
    void setSeries(bool series);

    /// Asks the running script to end; it reports that the user stopped it. A run whose output
    /// finds no more room (see OutputPool::isFull) ends the same way, reporting that instead.
    void stop();

    /// Ends a running script at once, without a report.
    void end();

Q_SIGNALS:
    /// Emitted once for every run started that was not ended by end().
    void runFinished(const korvex::RunSummary& summary);

private:
    void createRunner();
    void takeOutput(const QByteArray& text, OutputStream stream);
    void finished(const RunResult& result);
    void showRunning(bool running);
    void showElapsed();

    QPushButton* m_apply;
    QAction* m_menuApply;
    OutputDocument* m_output = nullptr; // of the run going, or gone last
    std::unique_ptr<ScriptRunner> m_runner;
    RunSummary m_summary;
    QElapsedTimer m_clock;    // since Apply became Stop
    QElapsedTimer m_runClock; // since the run started
    QTimer m_ticker;
    bool m_series = false;
    bool m_outputFull = false; // the run was stopped as its output found no more room
    QString m_applyCaption;    // Apply's own caption and hint, given back when a run ends
    QString m_applyHint;
};

} // namespace korvex
