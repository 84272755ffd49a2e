// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/CommandLine.h"
#include "text/Failure.h"

#include <QList>
#include <QSet>
#include <QString>

namespace korvex {

struct RunSummary;

/// word as one word of a bash command line: bare when nothing in it is special, else in single
/// quotes, or as $'…' with escapes when it holds a control character or a byte that is not
/// UTF-8 (see DecodeBytes), so that the line is valid UTF-8 and has no line break.
QString ShellWord(const QString& word);

/// The command as one line of bash that runs exactly it.
QString ShellCommand(const Command& command);

/// One line of a job log, in the columns of GNU parallel's --joblog.
struct JobLogEntry {
    int seq = 0;
    QString host = QStringLiteral(":");
    double startTime = 0; // seconds since 1970
    double runtime = 0;   // seconds
    qint64 sent = 0;
    qint64 received = 0; // bytes of standard output
    int exitValue = 0;   // -1: the run did not end by itself or its output was not kept
    int signal = 0;
    QString command; // ShellCommand of what ran

    bool succeeded() const { return exitValue == 0 && signal == 0; }
};

/// The log entry of a finished run; written says whether its output was kept as asked.
JobLogEntry LogEntry(int seq, const RunSummary& run, qint64 received, bool written);

/// A job log that grows by a line as each run ends.
///
/// Not written whole like other files: a log that is rewritten after each run costs the square
/// of the runs, and it must tell after a crash what ran. Each line goes to the end of the file
/// in one write() (O_APPEND), so whatever ends this process, even SIGKILL, leaves whole lines
/// only (the kernel has them once write() returns), and at worst the line of the last run.
class JobLog {
public:
    JobLog() = default;
    ~JobLog();
    JobLog(const JobLog&) = delete;
    JobLog& operator=(const JobLog&) = delete;

    /// Begins a new log at path (the header line), or with append continues one, which gets
    /// the header when it is empty.
    Expected<void> open(const QString& path, bool append);
    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    Expected<void> write(const JobLogEntry& entry);
    void close();

private:
    QString m_path;
    int m_fd = -1;
};

/// The entries of a job log written by us or by GNU parallel; a last line without its line
/// end (of a writer that was cut off) is left out.
Expected<QList<JobLogEntry>> ReadJobLog(const QString& path);

/// The commands that the log shows to have succeeded, in any of its lines.
QSet<QString> SucceededCommands(const QList<JobLogEntry>& entries);

} // namespace korvex
