// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/PrepareRun.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QTemporaryDir>

#include <expected>

namespace korvex {

struct ScriptApp;
struct Settings;

/// The start of a file: at most limit bytes, cut after the last line end when the file is longer
/// and a line end is in the part read.
Expected<QByteArray> ReadFileStart(const QString& path, qint64 limit);

/// True when gawk's error output says its sandbox refused what the script asked for.
bool SandboxRefused(QStringView errorOutput);

/// The private folders of the preview runs of one editor: the edited text goes to a script file
/// of its own, and the working folder holds a read-only copy of the start of the input. The
/// user's files are only ever read.
class PreviewSandbox {
public:
    PreviewSandbox();

    /// The run of text, written as a script called scriptName, through application app (an
    /// index into settings.ScriptApps) on the first PreviewInputKB kB of input (empty: none),
    /// under the preview's time limit; with sandboxed, gawk's --sandbox comes first.
    std::expected<PreparedRun, RunProblem> prepare(const Settings& settings, int app,
                                                   const QString& scriptName, QByteArrayView text,
                                                   const QString& input, bool sandboxed);

    /// The file the last text was written to: places the output names in it are in the text.
    const QString& scriptPath() const { return m_scriptPath; }
    QString workingFolder() const { return m_workDir.path(); }
    /// What the copy of the input holds; empty without an input.
    const QByteArray& inputCopy() const { return m_copy.bytes; }

    /// Whether the application's interpreter is an awk that takes --sandbox; tried once per
    /// program.
    bool takesSandbox(const ScriptApp& app);

private:
    Expected<QString> copyInput(const QString& input, qint64 limit);
    void dropCopy();

    QTemporaryDir m_scriptDir;
    QTemporaryDir m_workDir;
    QString m_scriptPath;
    // The copy in the working folder and what it was made from.
    struct Copy {
        QString source;
        qint64 size = -1;
        QDateTime modified;
        qint64 limit = 0;
        QString path;
        QByteArray bytes;
    } m_copy;
    QHash<QString, bool> m_sandboxPrograms;
};

} // namespace korvex
