#pragma once

#include "core/ScriptApp.h"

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

/// The program to start, as an absolute path (a bare name is looked up on PATH); empty with
/// reason set (translated) when it cannot be run.
QString ResolveProgram(const QString& program, QString& reason);

/// Empty when dir can be the child's working folder (empty dir: ours), else the reason.
QString CheckWorkingDir(const QString& dir);

} // namespace korvex
