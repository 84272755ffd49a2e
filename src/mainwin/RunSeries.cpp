// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/RunSeries.h"

#include "i18n/Translate.h"
#include "mainwin/RunResults.h"
#include "output/OutputDocument.h"
#include "output/OutputView.h"
#include "text/StringUtils.h"

#include <QLabel>

namespace korvex {

namespace {

constexpr int Tick = 1000;

} // namespace

RunSeries::RunSeries(RunControl& control, const OutputDocument& pageOutput, OutputView& pane,
                     RunResults& results, QLabel& progress, QObject* parent)
    : QObject(parent), m_control(control), m_pageOutput(pageOutput), m_pane(pane),
      m_results(results), m_progress(progress)
{
    m_ticker.setInterval(Tick);
    connect(&m_ticker, &QTimer::timeout, this, &RunSeries::showProgress);
    connect(&m_control, &RunControl::runFinished, this, &RunSeries::runFinished);
}

RunSeries::~RunSeries() = default;

void RunSeries::start(const QStringList& inputs, const QString& filesDir, Prepare prepare)
{
    m_inputs = inputs;
    m_prepare = std::move(prepare);
    m_next = 0;
    m_running = true;
    m_stopping = false;
    m_written = nullptr;
    m_results.clearResults(filesDir);
    m_results.show();
    m_progress.show();
    m_clock.start();
    m_ticker.start();
    m_control.setSeries(true);
    runNext();
}

void RunSeries::stop()
{
    if (!m_running)
        return;
    m_stopping = true;
    if (m_control.isRunning())
        m_control.stop();
    else
        finish();
}

void RunSeries::end()
{
    if (!m_running)
        return;
    m_running = false;
    m_ticker.stop();
    m_control.end();
}

void RunSeries::runNext()
{
    while (m_next < m_inputs.size() && !m_stopping) {
        const QString input = m_inputs[m_next++];
        m_output = m_pageOutput.sibling();
        if (!m_written || m_pane.document() == m_written)
            m_pane.setDocument(m_output.get());
        m_written = m_output.get();
        showProgress();
        const auto run = m_prepare(input);
        if (run) {
            m_control.start(*run, *m_output);
            return;
        }
        // A file gone since it was listed is a result of its own, the others still run.
        RunSummary failed;
        failed.input = input;
        failed.started = QDateTime::currentDateTime();
        failed.result.outcome = RunResult::Outcome::FailedToStart;
        failed.result.error = run.error().failure.message();
        m_output->appendReport(ReportLine(failed.result), false, OutputKind::Failure);
        m_output->complete();
        m_results.addResult(failed, std::move(m_output));
    }
    finish();
}

void RunSeries::runFinished(const RunSummary& summary)
{
    if (!m_running)
        return;
    m_output->complete();
    // Output without room stops the series as Stop does.
    if (m_output->pool()->isFull())
        m_stopping = true;
    m_results.addResult(summary, std::move(m_output));
    // The runner allows the next start from its own report.
    runNext();
}

void RunSeries::finish()
{
    m_running = false;
    m_ticker.stop();
    m_control.setSeries(false);
    m_results.fitColumns();
    showProgress();
}

void RunSeries::showProgress()
{
    const QString seconds = QString::number(m_clock.elapsed() / Tick);
    const QString total = QString::number(m_inputs.size());
    if (m_running) {
        m_progress.setText(
            FormatText(gettext("file %u of %u, %u s"), {QString::number(m_next), total, seconds}));
        return;
    }
    m_progress.setText(
        FormatText(gettext("%u of %u files, %u s"),
                   {QString::number(m_results.topLevelItemCount()), total, seconds}));
}

} // namespace korvex
