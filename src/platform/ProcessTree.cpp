#include "platform/ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <csignal>
#include <unistd.h>

namespace korvex {

namespace {

constexpr int KillPasses = 4;

struct ProcessInfo {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
};

// Parent and group from /proc/<pid>/stat; false for a zombie or a process that is gone. The
// command name may hold blanks and parentheses, so the fields are counted from its last ')'.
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
    // state, ppid, pgrp
    if (fields.size() < 3 || fields[0] == "Z" || fields[0] == "X")
        return false;
    info.pid = pid;
    info.parent = static_cast<pid_t>(fields[1].toInt());
    info.group = static_cast<pid_t>(fields[2].toInt());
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

} // namespace

QList<pid_t> FindRunProcesses(pid_t group, const QByteArray& marker)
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
    return QList<pid_t>(members.cbegin(), members.cend());
}

int SignalRunProcesses(pid_t group, const QByteArray& marker, int sig)
{
    if (group > 0)
        ::kill(-group, sig);
    int reached = 0;
    for (pid_t pid : FindRunProcesses(group, marker)) {
        if (::kill(pid, sig) == 0)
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
