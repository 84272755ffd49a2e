// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/CommandLine.h"
#include "text/Failure.h"

#include <QStringList>

namespace korvex {

/// A batch handed to an engine of its own: the interpreter's command line (built with
/// InputMarker() for the input), the folder it runs in, and the files.
struct BatchExport {
    Command command;
    QString workingDir;
    QStringList inputs;
    QStringList outputPaths; // by input
    QString jobLog;
    int jobs = 1;
    int timeLimitSeconds = 10;
};

/// Stands for the input in BatchExport::command.
QString InputMarker();

enum class ExportEngine { Parallel, Slurm };

/// Writes a self-contained bash script to path that runs the batch with GNU parallel or as a
/// Slurm job array, and beside it path + ".files", the inputs and output paths NUL-separated
/// (so that any file name passes whole). Like Apply to all, each run writes its standard output
/// to a temporary file that becomes the output file only when the run succeeded, never over an
/// existing file, and every run leaves a line in the job log.
Expected<void> ExportBatch(ExportEngine engine, const QString& path, const BatchExport& batch);

} // namespace korvex
