// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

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

/// A process as seen at one moment: its PID and when it started, which together name it also
/// once the PID is given to another process.
struct ProcessId {
    pid_t pid = 0;
    quint64 started = 0; // clock ticks after boot; 0 for no process
};

/// The process that has the PID now (started is 0 when there is none).
ProcessId CurrentProcess(pid_t pid);

/// A pidfd that holds the process with the PID now (readable once it has ended), or -1 with
/// errno set: ENOSYS where the kernel has no pidfds (before Linux 5.3).
int OpenPidfd(pid_t pid);

/// Sends sig to that process (to its process group with group set) and to no other: through a
/// pidfd checked to hold that very process where the kernel has pidfds, so a PID given to
/// another process is never signalled; through kill() after the same check where it has none.
/// True when the signal was sent.
bool SignalProcess(const ProcessId& process, int sig, bool group = false);

/// Sends sig to every process FindRunProcesses finds and, through one of its members, to the
/// group (SignalProcess); the number of processes reached.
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
