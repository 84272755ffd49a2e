// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/BatchRun.h"
#include "mainwin/PacedCall.h"
#include "mainwin/RunControl.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>

class QLabel;

namespace korvex {

class OutputDocument;
class OutputView;
class RunResults;

/// Runs the script on every file of a list, up to the settings' number at once (BatchRun), with
/// the page's run control showing Stop: a row of results per file in the order of the list,
/// each run's output in a document of its own, a sibling of the page's output (see
/// OutputDocument::sibling), and progress as "file 3 of 40 (2 running)" with the seconds gone
/// by. The pane shows the output of the run started last until a row's is chosen. Stop ends
/// the runs going and skips the rest.
class RunSeries : public QObject {
    Q_OBJECT
public:
    RunSeries(RunControl& control, const OutputDocument& pageOutput, OutputView& pane,
              RunResults& results, QLabel& progress, QObject* parent);
    ~RunSeries() override;

    /// Starts the runs of setup; the files are named by their path below filesDir. Fails when
    /// the job log cannot be written.
    Expected<void> start(BatchSetup setup, const QString& filesDir);

    bool isRunning() const { return m_batch.isRunning(); }

    /// Stops the runs going; the files after them are not run.
    void stop();

    /// Ends the series at once, for closing the window.
    void end();

Q_SIGNALS:
    /// A run ended, for the record of runs.
    void runFinished(const korvex::RunSummary& summary);
    void seriesFinished();

private:
    void runStarted(int index);
    void takeOutput(int index, const QByteArray& text, OutputStream stream);
    void runEnded(const BatchRunEnd& end);
    void finish();
    void refresh();
    void showProgress();

    RunControl& m_control;
    const OutputDocument& m_pageOutput;
    OutputView& m_pane;
    RunResults& m_results;
    QLabel& m_progress;
    BatchRun m_batch;
    QHash<int, OutputDocument*> m_outputs;   // of the runs going, owned until their row
    OutputDocument* m_newest = nullptr;      // the output begun last
    const OutputDocument* m_shown = nullptr; // the output last given to the pane
    bool m_outputFull = false;
    QElapsedTimer m_clock;
    QTimer m_ticker;
    PacedCall m_refresh{[this] { refresh(); }};
};

} // namespace korvex
