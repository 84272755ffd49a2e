// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

namespace korvex {

/// Exit codes of a run from the command line besides the script's own.
enum CommandLineExit {
    ExitTimeLimit = 124,      // the waiting time ended the script
    ExitCannotRun = 125,      // a wrong option, an unknown application, a missing file
    ExitProgramMissing = 127, // the application's program cannot be started
};

/// True when the program's options (its own path left out) ask for the command line rather
/// than the window: one of them begins with "--", or is "-h".
bool IsCommandLineCall(const QStringList& options);

/// Does what the options ask, without a window: "--run SCRIPT [--input FILE] [--app NAME]"
/// runs the script as the execute page's Apply does (the application's command line, script
/// folder and the waiting time of the settings file), its output and errors going to ours;
/// "--help" describes the options. Language options are skipped (InitLanguage read them).
/// Messages go to standard error. Returns the exit code: the script's, or CommandLineExit. A
/// run ended by a signal to this process ends the process with that signal.
int RunCommandLine(const QStringList& options);

} // namespace korvex
