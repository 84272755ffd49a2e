// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/Settings.h"
#include "exec/BatchExport.h"

#include <QStringList>

namespace korvex {

/// A series of runs asked for on the command line.
struct BatchCall {
    Settings settings;   // the applications, the waiting time and the number of jobs
    int app = -1;        // in settings.ScriptApps
    QString script;      // full path
    QStringList inputs;  // full paths
    int jobs = 0;        // 0: the settings' number
    QString outputDir;   // empty: outputs go to standard output
    QString outputName;  // the name template (see OutputName)
    QString jobLog;      // empty: OUTPUTDIR/korvex.joblog with an output folder, else none
    bool resume = false; // runs only what the job log does not show to have succeeded
};

/// Runs the series without a window, up to jobs at once. Without an output folder each run's
/// standard output, and then its error output, is passed on whole in the order of the inputs,
/// never mixed with another's. Messages go to standard error. Returns the number of runs that
/// failed (at most 101), or CommandLineExit for a call that cannot run; SIGINT, SIGTERM or
/// SIGHUP stops the runs.
int RunBatchCall(const BatchCall& call);

/// Writes the series as a script for engine to path instead of running it (see ExportBatch);
/// the output folder must be given. Returns 0, or CommandLineExit.
int ExportBatchCall(const BatchCall& call, ExportEngine engine, const QString& path);

} // namespace korvex
