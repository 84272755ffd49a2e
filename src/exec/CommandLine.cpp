// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/CommandLine.h"

#include "i18n/Translate.h"
#include "platform/FileUtils.h"

#include <QFileInfo>

namespace korvex {

namespace {

// Both placeholders are matched without regard to case, here and in OnlyPlaceholders, so
// %InputFile% is filled as well.
const QString ScriptPlaceholder = QStringLiteral("%scriptfile%");
const QString InputPlaceholder = QStringLiteral("%inputfile%");

// Blanks separate, double quotes group, "" inside quotes stands for one quote.
QStringList SplitTemplate(const QString& cmdTemplate)
{
    // inArgument is set by any quote, so an empty pair still yields an argument: the template a ""
    // b gives three arguments, the middle one empty.
    QStringList args;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < cmdTemplate.size(); ++i) {
        const QChar c = cmdTemplate[i];
        if (c == u'"') {
            inArgument = true;
            // Only inside quotes is a doubled quote one literal quote, so "say ""hi""" gives say
            // "hi"; outside quotes, "" opens and closes at once.
            if (quoted && i + 1 < cmdTemplate.size() && cmdTemplate[i + 1] == u'"') {
                current += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (inArgument)
                args.append(std::exchange(current, {}));
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        args.append(current);
    return args;
}

// One pass, so a path that itself holds a placeholder's text is never expanded again.
QString FillPlaceholders(const QString& arg, const QString& script, const QString& input)
{
    QString out;
    qsizetype i = 0;
    // Each step either copies a whole placeholder's value and skips past its text, or copies one
    // character; with input /d/a, --in=%inputfile%.txt becomes --in=/d/a.txt.
    while (i < arg.size()) {
        const QStringView rest = QStringView(arg).mid(i);
        if (rest.startsWith(ScriptPlaceholder, Qt::CaseInsensitive)) {
            out += script;
            i += ScriptPlaceholder.size();
        } else if (rest.startsWith(InputPlaceholder, Qt::CaseInsensitive)) {
            out += input;
            i += InputPlaceholder.size();
        } else {
            out += arg[i++];
        }
    }
    return out;
}

bool OnlyPlaceholders(const QString& arg)
{
    QString rest = arg;
    rest.remove(ScriptPlaceholder, Qt::CaseInsensitive);
    rest.remove(InputPlaceholder, Qt::CaseInsensitive);
    return rest.isEmpty();
}

} // namespace

Command BuildCommand(const ScriptApp& app, const QString& script, const QString& input)
{
    Command cmd{app.Path, {}};
    for (const QString& arg : SplitTemplate(app.CmdLine)) {
        // An argument dropped here is one like %inputfile% filled with an empty input; a template
        // "" splits into an empty arg and is kept by the arg.isEmpty() test.
        const QString filled = FillPlaceholders(arg, script, input);
        // An explicit "" stays an (empty) argument; an empty placeholder vanishes.
        if (filled.isEmpty() && !arg.isEmpty() && OnlyPlaceholders(arg))
            continue;
        cmd.arguments.append(filled);
    }
    return cmd;
}

Expected<QString> StartableProgram(const Command& command, const QString& workingDir)
{
    // A failure to resolve the program wins over the folder checks, and an empty folder needs no
    // check.
    Expected<QString> program = ResolveProgram(command.program);
    if (!program || workingDir.isEmpty())
        return program;
    const QFileInfo info(workingDir);
    if (!info.isDir())
        return std::unexpected(Failure{gettext("Working folder not found: %s"), workingDir, {}});
    // For a folder, the execute permission is what lets the child change into it.
    if (!info.isExecutable())
        return std::unexpected(
            Failure{gettext("Working folder cannot be entered: %s"), workingDir, {}});
    return program;
}

} // namespace korvex
