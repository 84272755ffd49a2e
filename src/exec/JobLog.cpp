// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/JobLog.h"

#include "exec/RunSummary.h"
#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "text/ByteText.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korvex {

namespace {

// The column names of GNU parallel's --joblog, split by tabs; open writes this line only to an
// empty file, and ReadJobLog checks that a log starts with it.
const QByteArray Header =
    "Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand\n";
// Number of cells in a line; ReadJobLog skips lines with fewer, and every cell from the ninth on
// belongs to the command.
constexpr int Columns = 9;

// Characters that bash takes literally inside a word, so a word made only of them can stay bare.
bool IsPlain(QChar c)
{
    static const QString others = QStringLiteral("_@%+:,./-");
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           others.contains(c);
}

// Control characters, DEL, and the low surrogates U+DC80..U+DCFF that stand for bytes that are not
// UTF-8; any of them sends ShellWord to the $'…' form.
bool NeedsEscapes(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7f || (u >= 0xdc80 && u <= 0xdcff);
}

// Always two lowercase hex digits after \x: 7 gives "\x07".
QString Hex(uint byte) { return QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0')); }

} // namespace

QString ShellWord(const QString& word)
{
    // An empty word is never bare; it falls through to the quoted form and becomes ''.
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), IsPlain))
        return word;
    if (std::none_of(word.begin(), word.end(), NeedsEscapes)) {
        QString quoted = word;
        // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
        // escaped quote and reopens: it's becomes 'it'\''s'.
        quoted.replace(u'\'', QStringLiteral("'\\''"));
        return u'\'' + quoted + u'\'';
    }
    QString escaped = QStringLiteral("$'");
    // Newline and tab get letter escapes; a surrogate turns back into its byte, U+DCE9 giving
    // \xe9; other control characters go by their code, U+0001 giving \x01.
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            escaped += QStringLiteral("\\n");
        else if (u == u'\t')
            escaped += QStringLiteral("\\t");
        else if (u == u'\'' || u == u'\\')
            escaped += u'\\' + c;
        else if (u >= 0xdc80 && u <= 0xdcff)
            escaped += Hex(u - 0xdc00);
        else if (NeedsEscapes(c))
            escaped += Hex(u);
        else
            escaped += c;
    }
    return escaped + u'\'';
}

QString ShellCommand(const Command& command)
{
    // The program is quoted by the same rules as each argument, and words are joined by single
    // spaces.
    QString line = ShellWord(command.program);
    for (const QString& argument : command.arguments)
        line += u' ' + ShellWord(argument);
    return line;
}

JobLogEntry LogEntry(int seq, const RunSummary& run, qint64 received, bool written)
{
    JobLogEntry entry;
    entry.seq = seq;
    // Seconds since 1970, with the milliseconds kept as the fraction.
    entry.startTime = double(run.started.toMSecsSinceEpoch()) / 1000.0;
    entry.runtime = double(run.elapsedMs) / 1000.0;
    entry.received = received;
    entry.command = ShellCommand(run.command);
    switch (run.result.outcome) {
    case RunResult::Outcome::Exited:
        entry.signal = run.result.signal;
        // A run that a signal ended logs exit value 0 beside the signal; any other run logs its
        // exit code with signal 0.
        entry.exitValue = entry.signal != 0 ? 0 : run.result.exitCode;
        break;
    case RunResult::Outcome::TimedOut:
    case RunResult::Outcome::Stopped:
        // Runs ended from outside log -1 and SIGTERM, so succeeded() is false and
        // SucceededCommands leaves them out.
        entry.exitValue = -1;
        entry.signal = SIGTERM;
        break;
    case RunResult::Outcome::FailedToStart:
        entry.exitValue = -1;
        break;
    }
    // A run that succeeded but whose output was not kept as asked gets -1, so it does not count as
    // succeeded.
    if (!written && entry.succeeded())
        entry.exitValue = -1;
    return entry;
}

JobLog::~JobLog() { close(); }

Expected<void> JobLog::open(const QString& path, bool append)
{
    close();
    m_path = path;
    // O_APPEND puts every write at the current end of the file; without append, O_TRUNC empties an
    // existing log.
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (append ? 0 : O_TRUNC);
    m_fd = ::open(EncodeBytes(path).constData(), flags, 0666);
    if (m_fd < 0)
        return std::unexpected(Failure::cannotWrite(path, qt_error_string(errno)));
    struct stat st {};
    // A file that already holds bytes is taken to have its header; when fstat fails, the header is
    // written.
    if (::fstat(m_fd, &st) == 0 && st.st_size > 0)
        return {};
    // A short write counts as failure, and the descriptor is closed so that isOpen() turns false.
    if (::write(m_fd, Header.constData(), size_t(Header.size())) != Header.size()) {
        const int error = errno;
        close();
        return std::unexpected(Failure::cannotWrite(path, qt_error_string(error)));
    }
    return {};
}

Expected<void> JobLog::write(const JobLogEntry& entry)
{
    // Three decimals for both times, and runtime padded to width 10; ReadJobLog trims these two
    // cells before parsing.
    const QString line = QString::number(entry.seq) + u'\t' + entry.host + u'\t' +
                         QString::number(entry.startTime, 'f', 3) + u'\t' +
                         QStringLiteral("%1").arg(entry.runtime, 10, 'f', 3) + u'\t' +
                         QString::number(entry.sent) + u'\t' + QString::number(entry.received) +
                         u'\t' + QString::number(entry.exitValue) + u'\t' +
                         QString::number(entry.signal) + u'\t' + entry.command + u'\n';
    const QByteArray bytes = EncodeBytes(line);
    // One write() for the line: see the class.
    const ssize_t n = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
    // A short write that sets no error is reported as ENOSPC.
    if (n != bytes.size())
        return std::unexpected(
            Failure::cannotWrite(m_path, qt_error_string(n < 0 ? errno : ENOSPC)));
    return {};
}

void JobLog::close()
{
    // std::exchange sets m_fd to -1 first, so a second close, or the destructor after close, does
    // nothing.
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

Expected<QList<JobLogEntry>> ReadJobLog(const QString& path)
{
    const Expected<QByteArray> bytes = ReadFileWhole(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    // The header is compared without its line end.
    if (!bytes->startsWith(Header.chopped(1)))
        return std::unexpected(Failure{gettext("%s is no job log."), path,
                                       gettext("its first line is not the header")});
    QList<JobLogEntry> entries;
    const QList<QByteArray> lines = bytes->split('\n');
    // The last piece follows the last line end: empty, or a line cut off.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split('\t');
        if (cells.size() < Columns)
            continue;
        JobLogEntry entry;
        // One flag for each of the six cells that must parse; a line in which any of them fails is
        // dropped.
        bool ok[6];
        entry.seq = cells[0].toInt(&ok[0]);
        entry.host = DecodeBytes(cells[1]);
        entry.startTime = cells[2].trimmed().toDouble(&ok[1]);
        entry.runtime = cells[3].trimmed().toDouble(&ok[2]);
        entry.sent = cells[4].toLongLong(&ok[3]);
        entry.received = cells[5].toLongLong(&ok[4]);
        entry.exitValue = cells[6].toInt(&ok[5]);
        entry.signal = cells[7].toInt();
        // A command may hold tabs of its own.
        entry.command = DecodeBytes(cells.mid(Columns - 1).join('\t'));
        if (std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
            entries.append(entry);
    }
    return entries;
}

QSet<QString> SucceededCommands(const QList<JobLogEntry>& entries)
{
    QSet<QString> commands;
    // A command that failed in one line and succeeded in another still counts as succeeded.
    for (const JobLogEntry& entry : entries)
        if (entry.succeeded())
            commands.insert(entry.command);
    return commands;
}

} // namespace korvex
