// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace korvex {

namespace {

constexpr int KillPasses = 4;

// Not in every libc's headers; the numbers are the same on every architecture but alpha.
#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif
#ifndef SYS_pidfd_send_signal
#define SYS_pidfd_send_signal 424
#endif
constexpr unsigned SignalProcessGroup = 1U << 2; // PIDFD_SIGNAL_PROCESS_GROUP, Linux 6.9

struct ProcessInfo {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    quint64 started = 0;
};

// Parent, group and start time from /proc/<pid>/stat; false for a zombie or a process that is
// gone. The command name may hold blanks and parentheses, so the fields are counted from its
// last ')'.
bool ReadStat(pid_t pid, ProcessInfo& info)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // state, ppid, pgrp, …, starttime (the 22nd field of the line)
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return false;
    info.pid = pid;
    info.parent = static_cast<pid_t>(fields[1].toInt());
    info.group = static_cast<pid_t>(fields[2].toInt());
    info.started = fields[19].toULongLong();
    return true;
}

bool HasEnvironmentEntry(pid_t pid, const QByteArray& marker)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray environment = file.readAll();
    for (qsizetype start = 0; start < environment.size();) {
        qsizetype end = environment.indexOf('\0', start);
        if (end < 0)
            end = environment.size();
        if (QByteArrayView(environment).sliced(start, end - start) == marker)
            return true;
        start = end + 1;
    }
    return false;
}

// The processes that belong to a run, as FindRunProcesses describes them.
QList<ProcessInfo> FindRunProcessInfos(pid_t group, const QByteArray& marker)
{
    const pid_t self = ::getpid();
    QList<ProcessInfo> processes;
    QSet<pid_t> members;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& name : names) {
        bool numeric = false;
        const auto pid = static_cast<pid_t>(name.toInt(&numeric));
        ProcessInfo info;
        if (!numeric || pid == self || !ReadStat(pid, info))
            continue;
        processes.append(info);
        if ((group > 0 && info.group == group) ||
            (!marker.isEmpty() && HasEnvironmentEntry(pid, marker)))
            members.insert(pid);
    }
    // Descendants of members, however deep: repeat until a pass adds none.
    for (bool grown = true; grown;) {
        grown = false;
        for (const ProcessInfo& info : processes) {
            if (!members.contains(info.pid) && members.contains(info.parent)) {
                members.insert(info.pid);
                grown = true;
            }
        }
    }
    processes.removeIf([&members](const ProcessInfo& info) { return !members.contains(info.pid); });
    return processes;
}

// By the group's number; never the groups of init, nor -1, which would be every process.
bool SignalGroupOf(pid_t pid, int sig)
{
    const pid_t group = ::getpgid(pid);
    return group > 1 && ::kill(-group, sig) == 0;
}

bool SameProcess(const ProcessId& process)
{
    ProcessInfo now;
    return ReadStat(process.pid, now) && now.started == process.started;
}

} // namespace

QList<pid_t> FindRunProcesses(pid_t group, const QByteArray& marker)
{
    QList<pid_t> pids;
    for (const ProcessInfo& info : FindRunProcessInfos(group, marker))
        pids.append(info.pid);
    return pids;
}

int OpenPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

ProcessId CurrentProcess(pid_t pid)
{
    ProcessInfo info;
    return ReadStat(pid, info) ? ProcessId{pid, info.started} : ProcessId{pid, 0};
}

bool SignalProcess(const ProcessId& process, int sig, bool group)
{
    if (process.pid <= 0 || process.started == 0)
        return false;
    const int pidfd = OpenPidfd(process.pid);
    if (pidfd < 0) {
        if (errno != ENOSYS || !SameProcess(process))
            return false;
        // A kernel without pidfds: what was checked a moment ago is as close as it gets.
        return group ? SignalGroupOf(process.pid, sig) : ::kill(process.pid, sig) == 0;
    }
    // The pidfd holds whichever process had the PID when it was opened: it is ours when that
    // one started when ours did. A signal through it reaches that process or none.
    bool sent = false;
    if (SameProcess(process)) {
        sent = ::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr,
                         group ? SignalProcessGroup : 0U) == 0;
        // Before Linux 6.9 a group is reached by its number, while its member is known alive.
        if (!sent && group && errno == EINVAL)
            sent = SignalGroupOf(process.pid, sig);
    }
    ::close(pidfd);
    return sent;
}

int SignalRunProcesses(pid_t group, const QByteArray& marker, int sig)
{
    const QList<ProcessInfo> processes = FindRunProcessInfos(group, marker);
    // The group is reached through a living member: its number alone may name another group
    // by now. It reaches also what was forked since the look at /proc.
    const auto member =
        std::find_if(processes.begin(), processes.end(),
                     [group](const ProcessInfo& info) { return info.group == group; });
    if (group > 0 && member != processes.end())
        SignalProcess({member->pid, member->started}, sig, true);
    int reached = 0;
    for (const ProcessInfo& info : processes) {
        if (SignalProcess({info.pid, info.started}, sig))
            ++reached;
    }
    return reached;
}

void KillRunProcesses(pid_t group, const QByteArray& marker)
{
    for (int pass = 0; pass < KillPasses; ++pass) {
        if (SignalRunProcesses(group, marker, SIGKILL) == 0)
            break;
    }
}

QByteArray RunMarkerName() { return QByteArrayLiteral("KORVEX_RUN"); }

QByteArray NewRunMarker()
{
    static quint64 runs = 0;
    return RunMarkerName() + '=' + QByteArray::number(::getpid()) + '.' +
           QByteArray::number(++runs) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace korvex
