// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/ScriptRunner.h"

namespace korvex {

/// Runs the request with this process's standard output and error as the child's own (nothing
/// is copied or decoded), its standard input on /dev/null, in a process group of its own and
/// marked as ScriptRunner marks its runs. At the time limit every process of the run gets TERM,
/// and KILL 2 s later; SIGINT, SIGTERM, SIGHUP or SIGQUIT sent to this process is passed on to
/// them alike. The request's pipe size is not used.
///
/// The result is Exited (exitCode 128 + N when signal N ended the child), TimedOut, Stopped
/// (exitCode 128 + the signal this process got) or FailedToStart. Returns when the child has
/// ended. The signals are taken by blocking them in the calling thread, so any other thread
/// must block them too.
RunResult RunWithOwnOutput(const RunRequest& request);

} // namespace korvex
