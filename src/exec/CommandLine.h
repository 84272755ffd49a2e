// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ScriptApp.h"
#include "text/Failure.h"

#include <QStringList>

namespace korvex {

/// What the child is started with: the interpreter and its arguments, never through a shell.
struct Command {
    QString program;
    QStringList arguments;
    bool operator==(const Command&) const = default;
};

/// Splits the template into arguments (blanks separate, double quotes group, "" inside
/// quotes is one quote), then fills the placeholders inside each argument; an argument that
/// only held an empty placeholder is dropped. No path can add or split arguments.
Command BuildCommand(const ScriptApp& app, const QString& script, const QString& input);

/// The command's program as an absolute path (ResolveProgram), once it and the working folder
/// (empty: ours) are fit for a start; both runners ask this before they start a child.
Expected<QString> StartableProgram(const Command& command, const QString& workingDir);

} // namespace korvex
