// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/CommandLineBatch.h"

#include "exec/BatchRun.h"
#include "exec/CommandLineRun.h"
#include "exec/OrderedOutput.h"
#include "exec/OutputNames.h"
#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "platform/ProgramPaths.h"
#include "platform/QuitSignals.h"
#include "text/ByteText.h"
#include "text/StringUtils.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <utility>

namespace korvex {

namespace {

// RunBatchCall returns the failure count capped here, so 150 failed runs give 101.
constexpr int MostFailures = 101;
const QString LogName = QStringLiteral("korvex.joblog");

void Complain(const QString& message)
{
    WriteAll(STDERR_FILENO,
             EncodeBytes(ProgramBaseName() + QStringLiteral(": ") + message + u'\n'));
}

// A run that exited with 0 still counts as failed when it has a note, such as an output file that
// could not be written.
bool Failed(const BatchRunEnd& end)
{
    const RunResult& result = end.summary.result;
    return result.outcome != RunResult::Outcome::Exited || result.exitCode != 0 ||
           !end.note.isEmpty();
}

// The exit code of the one run of a series of one, as for a single run.
int SingleExitCode(const BatchRunEnd& end)
{
    const RunResult& result = end.summary.result;
    switch (result.outcome) {
    case RunResult::Outcome::Exited:
        // Exit 3 gives 3; exit 0 with no note gives 0; exit 0 with a note (nothing written, or a
        // failed write) gives ExitCannotRun.
        return result.exitCode != 0 || end.note.isEmpty() ? result.exitCode : ExitCannotRun;
    case RunResult::Outcome::TimedOut:
        return ExitTimeLimit;
    case RunResult::Outcome::Stopped:
        return 128 + SIGTERM; // what the run got
    case RunResult::Outcome::FailedToStart:
        break;
    }
    return ExitCannotRun;
}

} // namespace

int ExportBatchCall(const BatchCall& call, ExportEngine engine, const QString& path)
{
    if (call.outputDir.isEmpty()) {
        Complain(gettext("An exported series needs an output folder: give --output-dir."));
        return ExitCannotRun;
    }
    const Expected<QStringList> paths = OutputPaths(
        call.outputDir, call.outputName.isEmpty() ? call.settings.OutputName : call.outputName,
        call.inputs);
    if (!paths) {
        Complain(paths.error().message());
        return ExitCannotRun;
    }
    const ScriptApp& application = call.settings.ScriptApps[call.app];
    BatchExport batch;
    // The command is built once, with InputMarker() in place of an input path, rather than once
    // for each input.
    batch.command = BuildCommand(application, call.script, InputMarker());
    batch.workingDir = application.ScriptDir;
    batch.inputs = call.inputs;
    batch.outputPaths = *paths;
    // Without --joblog the log goes into the output folder as korvex.joblog; a zero or negative
    // job count falls back to the settings.
    batch.jobLog = call.jobLog.isEmpty() ? AddPathDelimiter(call.outputDir) + LogName : call.jobLog;
    batch.jobs = call.jobs > 0 ? call.jobs : call.settings.Jobs;
    batch.timeLimitSeconds = call.settings.WaitSeconds;
    if (const Expected<void> written = ExportBatch(engine, path, batch); !written) {
        Complain(written.error().message());
        return ExitCannotRun;
    }
    return 0;
}

int RunBatchCall(const BatchCall& call)
{
    BatchSetup setup;
    setup.inputs = call.inputs;
    setup.jobs = call.jobs > 0 ? call.jobs : call.settings.Jobs;
    const Settings& settings = call.settings;
    // The lambda holds call by reference, and call outlives batch, a local of this function;
    // PrepareRun runs when each run's turn comes, not up front.
    setup.prepare = [&call](const QString& input) {
        return PrepareRun(call.settings, call.app, call.script, input);
    };
    setup.jobLog = call.jobLog;
    if (!call.outputDir.isEmpty()) {
        const Expected<QStringList> paths = OutputPaths(
            call.outputDir, call.outputName.isEmpty() ? settings.OutputName : call.outputName,
            call.inputs);
        if (!paths) {
            Complain(paths.error().message());
            return ExitCannotRun;
        }
        setup.output = BatchOutput::Folder;
        setup.outputPaths = *paths;
        if (setup.jobLog.isEmpty())
            setup.jobLog = AddPathDelimiter(call.outputDir) + LogName;
    } else {
        // Without an output folder nothing is written to files; the raw bytes come through
        // bytesRead into OrderedOutput instead.
        setup.withBytes = true;
    }
    if (call.resume) {
        if (setup.jobLog.isEmpty()) {
            Complain(gettext("Resume needs a job log: give --joblog or --output-dir."));
            return ExitCannotRun;
        }
        QSet<QString> succeeded;
        // A missing log means nothing has succeeded yet, so every input is run; a log that exists
        // but cannot be read stops the call.
        if (IsExistingFile(setup.jobLog)) {
            const Expected<QList<JobLogEntry>> entries = ReadJobLog(setup.jobLog);
            if (!entries) {
                Complain(entries.error().message());
                return ExitCannotRun;
            }
            succeeded = SucceededCommands(*entries);
        }
        const ScriptApp& application = settings.ScriptApps[call.app];
        // An input is skipped only when the shell form of its exact command appears among the
        // succeeded ones, so a changed script, application or template runs it again.
        for (int i = 0; i < call.inputs.size(); ++i)
            if (!succeeded.contains(
                    ShellCommand(BuildCommand(application, call.script, call.inputs[i]))))
                setup.runs.append(i);
        // With nothing left to run, 0 is returned before any event loop or job log is touched.
        if (setup.runs.isEmpty())
            return 0;
        setup.resume = true;
    }

    // The runners need an event loop; QtCore alone, no window system.
    int argc = 1;
    char name[] = "korvex";
    char* argv[] = {name, nullptr};
    // argc and argv are locals of this scope because QCoreApplication keeps a reference to argc
    // for its lifetime; the process's own arguments are not passed.
    QCoreApplication application(argc, argv);
    QuitSignals quit;
    BatchRun batch;
    // Built before setup is moved into start(), in the same order BatchRun takes the runs, so
    // OrderedOutput releases output input by input in that order.
    QList<int> order = setup.runs;
    if (order.isEmpty())
        for (int i = 0; i < call.inputs.size(); ++i)
            order.append(i);
    OrderedOutput ordered(order, STDOUT_FILENO, STDERR_FILENO);
    int failed = 0;
    BatchRunEnd last;
    QObject::connect(&batch, &BatchRun::bytesRead, &batch,
                     [&ordered](int index, QByteArrayView bytes, OutputStream stream) {
                         ordered.take(index, bytes, stream);
                     });
    QObject::connect(&batch, &BatchRun::runFinished, &batch, [&](const BatchRunEnd& end) {
        const RunResult& result = end.summary.result;
        // A run that never started reports its error alone; a timed-out or stopped run, or one
        // with a note, gets a line naming its input; a plain nonzero exit adds nothing.
        if (result.outcome == RunResult::Outcome::FailedToStart)
            ordered.take(
                end.index,
                EncodeBytes(ProgramBaseName() + QStringLiteral(": ") + result.error + u'\n'),
                OutputStream::Error);
        else if (!end.note.isEmpty() || result.outcome != RunResult::Outcome::Exited)
            ordered.take(end.index,
                         EncodeBytes(ProgramBaseName() + QStringLiteral(": ") + end.summary.input +
                                     QStringLiteral(": ") +
                                     (end.note.isEmpty() ? ReportLine(result) : end.note) + u'\n'),
                         OutputStream::Error);
        // finish() marks this input's output complete, so OrderedOutput can move on past it.
        ordered.finish(end.index);
        failed += Failed(end) ? 1 : 0;
        last = end;
    });
    QObject::connect(&batch, &BatchRun::logFailed, &batch,
                     [](const Failure& failure) { Complain(failure.message()); });
    QObject::connect(&batch, &BatchRun::finished, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&quit, &QuitSignals::quitRequested, &batch, &BatchRun::stop);
    if (const Expected<void> started = batch.start(std::move(setup)); !started) {
        Complain(started.error().message());
        return ExitCannotRun;
    }
    // The loop is entered only while runs are going; it returns once finished() has queued quit().
    if (batch.isRunning())
        QCoreApplication::exec();
    // A single input exits as a single run would; a series returns its failure count.
    if (call.inputs.size() == 1)
        return SingleExitCode(last);
    return std::min(failed, MostFailures);
}

} // namespace korvex
