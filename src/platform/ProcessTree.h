#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

namespace korvex {

/// Ending a run sends TERM, and KILL this long after unless the run has ended by then.
inline constexpr int KillDelayMilliseconds = 2000;

/// The living processes (zombies left out) that belong to a run: those of the process group
/// group, those whose environment holds marker ("NAME=value"), and every descendant of either.
/// The calling process is never among them.
///
/// The marker finds what left the group and the parent's tree: a child that called setsid and
/// whose parent has ended is a child of init, but it still carries the environment it was
/// started with. Only processes of the calling user can be read, which are the only ones a run
/// can leave behind.
QList<pid_t> FindRunProcesses(pid_t group, const QByteArray& marker);

/// Sends sig to every process FindRunProcesses finds and to the group; the number reached.
int SignalRunProcesses(pid_t group, const QByteArray& marker, int sig);

/// Kills every process of the run: SIGKILL as long as a look at /proc finds one, a few looks
/// at most (a process forked meanwhile is found by the next look; after the KILL nothing of
/// the run can fork any more).
void KillRunProcesses(pid_t group, const QByteArray& marker);

/// The name of the environment variable that marks the processes of a run.
QByteArray RunMarkerName();

/// A new marker "KORVEX_RUN=<value>" with a value unique to the run.
QByteArray NewRunMarker();

} // namespace korvex
