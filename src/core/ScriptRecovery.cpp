// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ScriptRecovery.h"

#include "platform/FileUtils.h"
#include "platform/ProgramPaths.h"
#include "text/ByteText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <unistd.h>

namespace korvex {

namespace {

// A recovery file is this line, an "encoding=" line, a "path=" line, an empty line and then the
// text; this first line tells a recovery file from any other.
const QByteArray Magic = QByteArrayLiteral("Korvex unsaved script");
const QByteArray PathKey = QByteArrayLiteral("path=");
const QByteArray EncodingKey = QByteArrayLiteral("encoding=");

// Each encoding's name in the file; writing looks up by encoding and reading by name, so a name
// absent here makes a file unreadable.
constexpr struct {
    ScriptEncoding encoding;
    const char* name;
} EncodingNames[] = {
    {ScriptEncoding::Latin1, "windows-1252"},
    {ScriptEncoding::Utf8, "utf-8"},
    {ScriptEncoding::Utf8Bom, "utf-8-bom"},
};

// One file per running program, named by its process, so that two programs never share one.
QString RecoveryFileOf(qint64 pid)
{
    return RecoveryFolder() + QStringLiteral("script-%1.recovery").arg(pid);
}

// Signal 0 sends nothing and only asks whether the process exists; ESRCH, the answer for an ended
// one, gives false.
bool IsRunning(qint64 pid)
{
    // A process of another user answers EPERM; it runs all the same.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString RecoveryFolder() { return StateFolder() + QStringLiteral("recovery/"); }

QByteArray RecoveryFileBytes(const UnsavedScript& script)
{
    const auto* named =
        std::find_if(std::begin(EncodingNames), std::end(EncodingNames),
                     [&script](const auto& e) { return e.encoding == script.encoding; });
    // The path is bytes of any kind, a line break included; escaped, it stays on its line.
    return Magic + '\n' + EncodingKey + named->name + '\n' + PathKey +
           EncodeBytes(script.path).toPercentEncoding("/") + "\n\n" + script.text;
}

std::optional<UnsavedScript> ReadRecoveryFileBytes(const QByteArray& bytes)
{
    // The header ends at the first empty line; the text after it may hold empty lines of its own,
    // since only this first one is looked for.
    const qsizetype end = bytes.indexOf("\n\n");
    if (end < 0)
        return std::nullopt;
    // Exactly three header lines in this order; anything else, an extra line included, means the
    // bytes are not a recovery file.
    const QList<QByteArray> lines = bytes.first(end).split('\n');
    if (lines.size() != 3 || lines[0] != Magic || !lines[1].startsWith(EncodingKey) ||
        !lines[2].startsWith(PathKey))
        return std::nullopt;
    const QByteArray encoding = lines[1].sliced(EncodingKey.size());
    const auto* named = std::find_if(std::begin(EncodingNames), std::end(EncodingNames),
                                     [&encoding](const auto& e) { return encoding == e.name; });
    if (named == std::end(EncodingNames))
        return std::nullopt;
    return UnsavedScript{
        DecodeBytes(QByteArray::fromPercentEncoding(lines[2].sliced(PathKey.size()))),
        named->encoding, bytes.sliced(end + 2)};
}

QList<LeftScript> LeftRecoveryFiles()
{
    static const QRegularExpression name(QStringLiteral("^script-(\\d+)\\.recovery$"));
    QList<LeftScript> left;
    const QFileInfoList files =
        QDir(RecoveryFolder()).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : files) {
        const QRegularExpressionMatch match = name.match(info.fileName());
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        // A file named by this process's number is not skipped: the number may come from an ended
        // run, and takeOver keeps the file when it is this run's own.
        if (pid != ::getpid() && IsRunning(pid))
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Files that cannot be opened or parsed are skipped and stay on disk.
        if (std::optional<UnsavedScript> script = ReadRecoveryFileBytes(file.readAll()))
            left.append({info.filePath(), info.lastModified(), std::move(*script)});
    }
    return left;
}

ScriptRecovery::ScriptRecovery(Snapshot snapshot, std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent), m_snapshot(std::move(snapshot)), m_file(RecoveryFileOf(::getpid()))
{
    // Single-shot: changed() arms it once, and the write it triggers does not repeat until the
    // next change.
    m_delay.setSingleShot(true);
    m_delay.setInterval(delay);
    connect(&m_delay, &QTimer::timeout, this, &ScriptRecovery::writeLater);
}

void ScriptRecovery::setDelay(std::chrono::milliseconds delay) { m_delay.setInterval(delay); }

void ScriptRecovery::changed()
{
    // Not restarted by each change: steady typing must not put the write off for ever.
    if (!m_delay.isActive())
        m_delay.start();
}

Expected<void> ScriptRecovery::writeNow()
{
    // Stopped first, so a pending timed write does not follow this one with the same text.
    m_delay.stop();
    const std::optional<UnsavedScript> script = m_snapshot();
    // An empty snapshot means everything is saved, so the file is removed instead of written.
    if (!script) {
        clear();
        return {};
    }
    // What the user has not saved is nobody else's to read.
    const QString folder = RecoveryFolder();
    QDir().mkpath(folder);
    // Set on every write, also for a folder that already existed, to owner read, write and search
    // only.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return SaveFileWhole(m_file, RecoveryFileBytes(*script), FileAccess::Private);
}

void ScriptRecovery::clear()
{
    m_delay.stop();
    QFile::remove(m_file);
}

void ScriptRecovery::takeOver(const QString& left)
{
    if (const Expected<void> written = writeNow(); !written)
        report(written.error());
    else if (left != m_file)
        QFile::remove(left);
}

void ScriptRecovery::writeLater()
{
    if (const Expected<void> written = writeNow(); !written)
        report(written.error());
}

void ScriptRecovery::report(const Failure& failure)
{
    // Nobody is asked while typing; the failure is told where a crash report would be.
    std::fprintf(stderr, "korvex: %s\n", qPrintable(failure.message()));
}

} // namespace korvex
