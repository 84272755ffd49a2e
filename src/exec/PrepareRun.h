// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/RunSummary.h"
#include "text/Failure.h"

#include <QString>

#include <expected>

namespace korvex {

struct Settings;

/// What one run needs: the request for the runner and what the summary names.
struct PreparedRun {
    RunRequest request;
    RunSummary summary;
};

/// Why a script cannot run; the kind says where it is mended.
struct RunProblem {
    enum class Kind {
        File,        // the script or the input is gone, a folder or unreadable
        Application, // no application is chosen for the script
        Interpreter, // the application's program cannot be started
    };
    Kind kind;
    Failure failure;
};

/// Whether the script can run through application app (an index into settings.ScriptApps; -1
/// when none fits) on input (empty: none), and if so the run: its command, the application's
/// script folder to run in, and the settings' pipe size and waiting time. The files are looked
/// at first, then the application, then its interpreter. Every way of starting a run prepares
/// it here, so each problem reads the same wherever it is met.
std::expected<PreparedRun, RunProblem> PrepareRun(const Settings& settings, int app,
                                                  const QString& script, const QString& input);

} // namespace korvex
