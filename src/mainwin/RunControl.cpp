// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/RunControl.h"

#include "exec/ScriptRunner.h"
#include "i18n/Translate.h"
#include "output/OutputDocument.h"
#include "text/StringUtils.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ThemeIcon.h"

#include <QAction>
#include <QLocale>
#include <QPushButton>

#include <utility>

namespace korvex {

namespace {

// Milliseconds between updates of Apply's caption, and also the divisor that turns milliseconds
// into whole seconds, so 2500 ms shows as 2 s.
constexpr int Tick = 1000;
const QString StartIcon = QStringLiteral("media-playback-start");
const QString StopIcon = QStringLiteral("media-playback-stop");

} // namespace

void ReportRunEnd(OutputDocument& output, const RunResult& result, bool outputFull)
{
    // Any problem the output's pool has to tell is appended before the report line, and never as a
    // success.
    const QString problem = output.pool()->takeSpillProblem();
    if (!problem.isEmpty())
        output.appendReport(problem, false);
    // Only a stop made while the output had no room left reports the disk and the bytes stored; a
    // user's stop with room to spare, and every other outcome, gets the usual ReportLine.
    const QString line =
        outputFull && result.outcome == RunResult::Outcome::Stopped
            ? FormatText(gettext("Output stopped: the disk is nearly full (%s written)"),
                         {QLocale().formattedDataSize(output.store().size())})
            : ReportLine(result);
    // Only an exit with code 0 counts as a success; any other code or outcome is reported in the
    // failure colour.
    const bool success = result.outcome == RunResult::Outcome::Exited && result.exitCode == 0;
    output.appendReport(line, success, success ? OutputKind::Report : OutputKind::Failure);
}

// Apply starts with the start icon. The ticker is active only while Apply shows Stop, and
// showRunning reads its state to know which mode Apply is in.
RunControl::RunControl(QPushButton* apply, QAction* menuApply, QObject* parent)
    : QObject(parent), m_apply(apply), m_menuApply(menuApply)
{
    m_apply->setIcon(ThemeIcon(StartIcon));
    m_ticker.setInterval(Tick);
    connect(&m_ticker, &QTimer::timeout, this, &RunControl::showElapsed);
    // A runner exists from here on, so isRunning, stop and start use m_runner without a null
    // check.
    createRunner();
}

RunControl::~RunControl() = default;

void RunControl::createRunner()
{
    // Replacing the unique_ptr destroys any previous runner, and Qt drops that runner's
    // connections, so its signals no longer reach this object.
    m_runner = std::make_unique<ScriptRunner>();
    connect(m_runner.get(), &ScriptRunner::verbatimOutput, this,
            [this](const QByteArray& bytes) { m_output->appendVerbatim(bytes); });
    connect(m_runner.get(), &ScriptRunner::output, this, &RunControl::takeOutput);
    connect(m_runner.get(), &ScriptRunner::finished, this, &RunControl::finished);
}

bool RunControl::isRunning() const { return m_runner->isRunning(); }

void RunControl::start(const PreparedRun& run, OutputDocument& output)
{
    // Kept after the run ends so that finished can still append the report to it.
    m_output = &output;
    m_summary = run.summary;
    m_summary.started = QDateTime::currentDateTime();
    m_summary.command = run.request.command;
    // Cleared for each run, so a previous run that filled its output does not make this run's stop
    // read as a lack of room.
    m_outputFull = false;
    // Shown before the start, as a start that fails may report at once.
    showRunning(true);
    m_runClock.start();
    if (!m_runner->start(run.request))
        showRunning(m_series);
}

void RunControl::setSeries(bool series)
{
    m_series = series;
    // Turning a series off while a single run still goes on keeps Stop shown.
    showRunning(series || isRunning());
}

void RunControl::stop() { m_runner->stop(); }

void RunControl::end()
{
    m_series = false;
    // The runner is replaced only while it runs; the old runner's finished signal then never
    // arrives, so no runFinished is emitted for that run.
    if (isRunning())
        createRunner(); // the old runner ends its child as it goes
    showRunning(false);
}

void RunControl::takeOutput(const QByteArray& text, OutputStream stream)
{
    // Bytes are counted by stream: Error adds to errorBytes, any other stream to outputBytes.
    m_output->append(text, stream);
    (stream == OutputStream::Error ? m_summary.errorBytes : m_summary.outputBytes) += text.size();
    // Output that finds no more room ends the run, before the disk or the memory runs out.
    if (!m_outputFull && m_output->pool()->isFull()) {
        // The flag makes sure the stop is asked for only once, however many chunks still arrive
        // after the pool is full. finished then reads the flag to choose the report line.
        m_outputFull = true;
        m_runner->stop();
    }
}

void RunControl::finished(const RunResult& result)
{
    // Measured from m_runClock, which start() began just before the runner started.
    m_summary.elapsedMs = m_runClock.elapsed();
    m_summary.result = result;
    showRunning(m_series);
    // The flag is read and cleared in one step.
    const bool outputFull = std::exchange(m_outputFull, false);
    // Outside a series, a failed start empties the document and shows a message box. Inside a
    // series it is reported in the output like any other end.
    if (result.outcome == RunResult::Outcome::FailedToStart && !m_series) {
        m_output->clear();
        ErrorDialog(ReportLine(result));
    } else {
        ReportRunEnd(*m_output, result, outputFull);
    }
    // Emitted for every outcome that reaches finished, failed starts included.
    Q_EMIT runFinished(m_summary);
}

void RunControl::showRunning(bool running)
{
    // Calls with the mode already in effect do nothing, so Apply's own caption and hint are saved
    // only when Apply turns to Stop.
    if (running == m_ticker.isActive())
        return;
    if (running) {
        // Saved here because showElapsed overwrites the caption on each tick; the saved values are
        // given back when the run stops.
        m_applyCaption = m_apply->text();
        m_applyHint = m_apply->toolTip();
        m_apply->setIcon(ThemeIcon(StopIcon));
        m_apply->setToolTip(gettext("Stop the running script (F9)"));
        // Restarted only when Apply turns to Stop, so within a series the seconds count the whole
        // series.
        m_clock.start();
        m_ticker.start();
        // Written at once rather than at the first tick, so the stop icon never appears next to
        // Apply's own caption.
        showElapsed();
    } else {
        m_ticker.stop();
        m_apply->setIcon(ThemeIcon(StartIcon));
        m_apply->setText(m_applyCaption);
        m_apply->setToolTip(m_applyHint);
    }
    m_menuApply->setEnabled(!running);
}

void RunControl::showElapsed()
{
    // Integer division floors the value: 59999 ms shows as 59 s.
    m_apply->setText(
        FormatText(gettext("Stop (%u s)"), {QString::number(m_clock.elapsed() / Tick)}));
}

} // namespace korvex
