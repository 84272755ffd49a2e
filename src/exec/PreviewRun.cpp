// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/PreviewRun.h"

#include "core/ScriptApp.h"
#include "core/Settings.h"
#include "platform/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace korvex {

namespace {

// Prepended to the run's arguments by prepare, and the option the probe in takesSandbox tries.
const QString SandboxOption = QStringLiteral("--sandbox");
// A program that has not answered by then is taken as one without the option.
constexpr int SandboxTryMilliseconds = 2000;

} // namespace

// Example with limit 10 and the 14-byte file "abc\ndefghijklm": 11 bytes are read, more than 10,
// so the text is cut to "abc\ndefghi" and then after its newline to "abc\n". A file of exactly
// limit bytes or less comes back whole.
Expected<QByteArray> ReadFileStart(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(Failure::cannotRead(path, file.errorString()));
    // One byte more tells whether the file goes on after the limit.
    QByteArray bytes = file.read(limit + 1);
    // An error met while reading fails the call, even when some bytes were read.
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(Failure::cannotRead(path, file.errorString()));
    if (bytes.size() > limit) {
        bytes.truncate(limit);
        // Without a newline in the first limit bytes, the cut stays at limit, in the middle of a
        // line.
        if (const qsizetype end = bytes.lastIndexOf('\n'); end >= 0)
            bytes.truncate(end + 1);
    }
    return bytes;
}

// A match anywhere in the error output, in any letter case, counts as a refusal.
bool SandboxRefused(QStringView errorOutput)
{
    // gawk's own words, also where its messages are translated.
    return errorOutput.contains(QLatin1String("sandbox"), Qt::CaseInsensitive);
}

PreviewSandbox::PreviewSandbox()
{
    // Both folders, with the script and the input copy in them, go when the sandbox is destroyed.
    for (QTemporaryDir* dir : {&m_scriptDir, &m_workDir})
        dir->setAutoRemove(true);
}

// Only a program whose file name contains "awk" is probed. The answer is kept per interpreter
// path, so each path is probed at most once per sandbox.
bool PreviewSandbox::takesSandbox(const ScriptApp& app)
{
    const Expected<QString> program = FindInterpreter(app);
    if (!program || !QFileInfo(*program).fileName().contains(QLatin1String("awk")))
        return false;
    const auto known = m_sandboxPrograms.constFind(*program);
    if (known != m_sandboxPrograms.cend())
        return *known;
    QProcess probe;
    // The probe's standard input is the null device, never this process's own input.
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.start(*program, {SandboxOption, QStringLiteral("BEGIN { exit 0 }")});
    // Yes only for a normal exit with code 0 within the wait; a timeout, a crash or a nonzero exit
    // (such as an awk refusing the option) means no.
    const bool takes = probe.waitForFinished(SandboxTryMilliseconds) &&
                       probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    // A probe still running after the wait is killed and waited for, so the QProcess is not
    // destroyed while its child runs.
    if (probe.state() != QProcess::NotRunning) {
        probe.kill();
        probe.waitForFinished();
    }
    // A no from a timeout is kept as well and is not tried again.
    m_sandboxPrograms.insert(*program, takes);
    return takes;
}

// Read-only copies are removed, not written over.
void PreviewSandbox::dropCopy()
{
    if (!m_copy.path.isEmpty())
        QFile::remove(m_copy.path);
    // Clearing the key makes the next copyInput read the input again.
    m_copy = {};
}

// The copy is reused while the source path, its size, its modification time and the limit all
// match. The input is read before the old copy is dropped, so a failed read leaves the old copy in
// place.
Expected<QString> PreviewSandbox::copyInput(const QString& input, qint64 limit)
{
    const QFileInfo source(input);
    if (m_copy.source == input && m_copy.size == source.size() &&
        m_copy.modified == source.lastModified() && m_copy.limit == limit)
        return m_copy.path;
    Expected<QByteArray> bytes = ReadFileStart(input, limit);
    if (!bytes)
        return std::unexpected(bytes.error());
    dropCopy();
    const QString path = QDir(m_workDir.path()).filePath(source.fileName());
    if (const Expected<void> saved = SaveFileWhole(path, *bytes, FileAccess::Private); !saved)
        return std::unexpected(saved.error());
    // Readable by the owner only: the script can read the copy but not change it.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // The bytes are kept for inputCopy().
    m_copy = {input, source.size(), source.lastModified(), limit, path, std::move(*bytes)};
    return path;
}

std::expected<PreparedRun, RunProblem> PreviewSandbox::prepare(const Settings& settings, int app,
                                                               const QString& scriptName,
                                                               QByteArrayView text,
                                                               const QString& input, bool sandboxed)
{
    for (const QTemporaryDir* dir : {&m_scriptDir, &m_workDir}) {
        if (!dir->isValid())
            return std::unexpected(RunProblem{
                RunProblem::Kind::File, Failure::cannotWrite(dir->path(), dir->errorString())});
    }
    // The script file is written again on every prepare; the application is then found from the
    // extension of scriptName.
    const QString script = QDir(m_scriptDir.path()).filePath(scriptName);
    if (const Expected<void> saved = SaveFileWhole(script, text, FileAccess::Private); !saved)
        return std::unexpected(RunProblem{RunProblem::Kind::File, saved.error()});
    m_scriptPath = script;
    QString copy;
    if (input.isEmpty()) {
        dropCopy();
    } else {
        // Example: PreviewInputKB 64 gives 65536 bytes; the cast comes before the multiplication
        // so that it is done in 64 bits.
        Expected<QString> copied = copyInput(input, qint64(settings.PreviewInputKB) * 1024);
        if (!copied)
            return std::unexpected(RunProblem{RunProblem::Kind::File, copied.error()});
        copy = *copied;
    }
    // PrepareRun checks the new script and the copy, not the user's input file.
    std::expected<PreparedRun, RunProblem> run = PrepareRun(settings, app, script, copy);
    if (!run)
        return run;
    // The sandbox's working folder replaces the application's script folder, so files the script
    // makes with relative names land there.
    run->request.workingDir = m_workDir.path();
    run->request.timeLimitSeconds = settings.PreviewSeconds;
    if (sandboxed)
        run->request.command.arguments.prepend(SandboxOption);
    // The summary names the user's input, while the command still names the copy.
    run->summary.input = input;
    return run;
}

} // namespace korvex
