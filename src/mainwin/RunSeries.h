// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "mainwin/RunControl.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;

namespace korvex {

class OutputDocument;
class OutputView;
class RunResults;

/// Runs the script on every file of a list, one after another, through the page's run control:
/// a row of results per file, each run's output in a document of its own, a sibling of the
/// page's output (see OutputDocument::sibling), and progress as "file 3 of 40" with the seconds
/// gone by. The pane shows the output being written until a row's is chosen. Stop ends the run
/// going and skips the rest.
class RunSeries : public QObject {
    Q_OBJECT
public:
    /// The run for input, or why it cannot run.
    using Prepare = std::function<std::expected<PreparedRun, RunProblem>(const QString& input)>;

    RunSeries(RunControl& control, const OutputDocument& pageOutput, OutputView& pane,
              RunResults& results, QLabel& progress, QObject* parent);
    ~RunSeries() override;

    /// Starts with the first of inputs, files of the list named below filesDir; each is
    /// prepared when its turn comes.
    void start(const QStringList& inputs, const QString& filesDir, Prepare prepare);

    bool isRunning() const { return m_running; }

    /// Stops the run going; the files after it are not run.
    void stop();

    /// Ends the series at once, for closing the window.
    void end();

private:
    void runNext();
    void runFinished(const RunSummary& summary);
    void finish();
    void showProgress();

    RunControl& m_control;
    const OutputDocument& m_pageOutput;
    OutputView& m_pane;
    RunResults& m_results;
    QLabel& m_progress;
    QStringList m_inputs;
    Prepare m_prepare;
    int m_next = 0; // position in m_inputs of the next run
    bool m_running = false;
    bool m_stopping = false;
    std::unique_ptr<OutputDocument> m_output;  // of the run going
    const OutputDocument* m_written = nullptr; // the output written last, then kept by its row
    QElapsedTimer m_clock;
    QTimer m_ticker;
};

} // namespace korvex
