// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/CommandLine.h"
#include "exec/ScriptRunner.h"

#include <QDateTime>
#include <QString>

namespace korvex {

/// One finished run as the user meets it again: in the results of a run over all files and
/// in the record of runs.
struct RunSummary {
    QDateTime started;
    QString application; // the application's name when the run started
    QString script;
    QString input;
    Command command; // exactly what the child was started with
    RunResult result;
    qint64 elapsedMs = 0;
    qint64 outputBytes = 0; // UTF-8 bytes of standard output as shown
    qint64 errorBytes = 0;  // UTF-8 bytes of error output as shown
};

} // namespace korvex
