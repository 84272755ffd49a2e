#pragma once

#include "core/ScriptApp.h"

#include <QStringList>

namespace korvex {

/// The template with every %scriptfile% and then every %inputfile% replaced (case ignored).
QString ExpandCommandLine(const QString& cmdTemplate, const QString& scriptArg,
                          const QString& inputArg);

/// The command line as a user reads it: Path, a blank, the template with quoted paths.
QString CommandLineText(const ScriptApp& app, const QString& script, const QString& input);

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

} // namespace korvex
