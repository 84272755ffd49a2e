// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/PrepareRun.h"

#include "core/Settings.h"
#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "text/ByteText.h"
#include "text/StringUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvex {

namespace {

// Pipes and devices are accepted: the script reads them as files.
Expected<void> CheckFile(const QString& path)
{
    const QByteArray bytes = EncodeBytes(path);
    struct stat st {};
    if (::stat(bytes.constData(), &st) != 0) {
        return std::unexpected(errno == ENOENT ? Failure::fileNotFound(path)
                                               : Failure::cannotRead(path, qt_error_string(errno)));
    }
    if (S_ISDIR(st.st_mode))
        return std::unexpected(Failure::notAFile(path));
    // The effective ids are those the interpreter opens the file with.
    if (::faccessat(AT_FDCWD, bytes.constData(), R_OK, AT_EACCESS) != 0)
        return std::unexpected(Failure::cannotRead(path, qt_error_string(errno)));
    return {};
}

// How a script finds its application, for the user who wonders why it found none.
QString NoApplicationReason(const QString& script)
{
    const QString ext = GetExt(script);
    if (ext.isEmpty())
        return gettext("The script has no extension, and the extension of a script chooses the "
                       "application that runs it.");
    return FormatText(gettext("No application is set up for the extension \".%s\": the extension "
                              "of a script chooses the application that runs it."),
                      {ext});
}

} // namespace

std::expected<PreparedRun, RunProblem> PrepareRun(const Settings& settings, int app,
                                                  const QString& script, const QString& input)
{
    // A file deleted since it was chosen is named here, not left to whatever the interpreter
    // says about it.
    for (const QString& path : {script, input}) {
        if (path.isEmpty())
            continue;
        if (const Expected<void> file = CheckFile(path); !file)
            return std::unexpected(RunProblem{RunProblem::Kind::File, file.error()});
    }
    if (app < 0 || app >= settings.ScriptApps.size())
        return std::unexpected(RunProblem{RunProblem::Kind::Application,
                                          {gettext("Application for selected script not found!"),
                                           script, NoApplicationReason(script)}});
    const ScriptApp& application = settings.ScriptApps[app];
    // Said plainly here, rather than as a failed start.
    if (const Expected<QString> interpreter = FindInterpreter(application); !interpreter)
        return std::unexpected(RunProblem{RunProblem::Kind::Interpreter, interpreter.error()});
    PreparedRun run;
    run.request = {BuildCommand(application, script, input), application.ScriptDir,
                   settings.PipeSize, settings.WaitSeconds};
    run.summary.application = application.Name;
    run.summary.script = script;
    run.summary.input = input;
    return run;
}

} // namespace korvex
