#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

namespace korvex {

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

} // namespace korvex
