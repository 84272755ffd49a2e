// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/RunSeries.h"

#include "exec/OutputNames.h"
#include "i18n/Translate.h"
#include "mainwin/RunResults.h"
#include "output/OutputDocument.h"
#include "output/OutputView.h"
#include "text/StringUtils.h"

#include <QLabel>

namespace korvex {

namespace {

// Milliseconds between progress updates, and the divisor that turns elapsed milliseconds into
// whole seconds.
constexpr int Tick = 1000;

} // namespace

RunSeries::RunSeries(RunControl& control, const OutputDocument& pageOutput, OutputView& pane,
                     RunResults& results, QLabel& progress, QObject* parent)
    : QObject(parent), m_control(control), m_pageOutput(pageOutput), m_pane(pane),
      m_results(results), m_progress(progress)
{
    m_ticker.setInterval(Tick);
    connect(&m_ticker, &QTimer::timeout, this, &RunSeries::showProgress);
    connect(&m_batch, &BatchRun::runStarted, this, &RunSeries::runStarted);
    connect(&m_batch, &BatchRun::output, this, &RunSeries::takeOutput);
    // Verbatim bytes go to the document of the run with that index, without the stream handling
    // that takeOutput applies.
    connect(&m_batch, &BatchRun::verbatimOutput, this, [this](int index, const QByteArray& bytes) {
        m_outputs.value(index)->appendVerbatim(bytes);
    });
    connect(&m_batch, &BatchRun::runFinished, this, &RunSeries::runEnded);
    connect(&m_batch, &BatchRun::finished, this, &RunSeries::finish);
}

// The run control may be gone already; the runners end their children as they go.
RunSeries::~RunSeries() { qDeleteAll(m_outputs); }

Expected<void> RunSeries::start(BatchSetup setup, const QString& filesDir)
{
    // Reset so the pane follows the first run of this series, and so a previous series' full
    // output does not stop this one.
    m_newest = nullptr;
    m_shown = nullptr;
    m_outputFull = false;
    // With a Folder output, written files are shown relative to the folder the output paths share.
    // When the inputs are replaced, they are shown relative to filesDir. Otherwise the folder is
    // empty and the Written column stays hidden.
    const QString writtenDir =
        setup.output == BatchOutput::Folder
            ? CommonFolder(setup.outputPaths)
            : (setup.output == BatchOutput::ReplaceInputs ? filesDir : QString());
    m_results.clearResults(filesDir, writtenDir);
    m_results.show();
    m_progress.show();
    m_clock.start();
    m_ticker.start();
    // Set before the batch starts so Apply already shows Stop. If the start fails, finish turns
    // this back off.
    m_control.setSeries(true);
    const Expected<void> started = m_batch.start(std::move(setup));
    if (!started)
        finish();
    return started;
}

void RunSeries::stop() { m_batch.stop(); }

void RunSeries::end()
{
    // With nothing running there is no output to drop.
    if (!m_batch.isRunning())
        return;
    m_batch.end();
    m_refresh.cancel();
    m_newest = nullptr;
    // Only the documents of runs still going are left here; runEnded has already handed the
    // finished ones to the results.
    qDeleteAll(std::exchange(m_outputs, {}));
    m_ticker.stop();
    m_control.end();
}

void RunSeries::runStarted(int index)
{
    // A new document like the page's, owned by m_outputs until its run ends.
    auto* output = m_pageOutput.sibling().release();
    m_outputs.insert(index, output);
    m_newest = output;
    // The pane switch is paced, so many runs starting together switch the pane only once.
    m_refresh.request();
}

void RunSeries::takeOutput(int index, const QByteArray& text, OutputStream stream)
{
    OutputDocument* output = m_outputs.value(index);
    output->append(text, stream);
    // Output that finds no more room ends the series, before the disk or the memory runs out.
    if (!m_outputFull && output->pool()->isFull()) {
        m_outputFull = true;
        m_batch.stop();
    }
}

void RunSeries::runEnded(const BatchRunEnd& end)
{
    // take removes the document from the map, and ownership passes through the unique_ptr to the
    // results.
    std::unique_ptr<OutputDocument> output(m_outputs.take(end.index));
    const RunResult& result = end.summary.result;
    ReportRunEnd(*output, result, m_outputFull);
    output->complete();
    m_results.addResult(end, std::move(output));
    Q_EMIT runFinished(end.summary);
}

void RunSeries::finish()
{
    m_ticker.stop();
    m_control.setSeries(false);
    m_results.fitColumns();
    // The pending paced refresh is dropped and run now, so the final state is shown at once.
    m_refresh.cancel();
    refresh();
    Q_EMIT seriesFinished();
}

// The pane follows the newest run until the user chooses another output.
void RunSeries::refresh()
{
    // The pane switches only on the first run, or while it still shows the document this object
    // set last.
    if (m_newest && (!m_shown || m_pane.document() == m_shown)) {
        m_pane.setDocument(m_newest);
        m_shown = m_newest;
    }
    showProgress();
}

void RunSeries::showProgress()
{
    const QString seconds = QString::number(m_clock.elapsed() / Tick);
    const QString total = QString::number(m_batch.total());
    // While the batch runs, progress counts the files taken. Afterwards it counts the rows in the
    // table.
    if (m_batch.isRunning()) {
        m_progress.setText(FormatText(gettext("file %u of %u (%u running), %u s"),
                                      {QString::number(m_batch.taken()), total,
                                       QString::number(m_batch.runningCount()), seconds}));
        return;
    }
    m_progress.setText(FormatText(gettext("%u of %u files, %u s"),
                                  {QString::number(m_results.rowCount()), total, seconds}));
}

} // namespace korvex
