// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/CommandLineRun.h"

#include "core/Language.h"
#include "core/Settings.h"
#include "exec/CommandLineBatch.h"
#include "exec/DirectRun.h"
#include "exec/PrepareRun.h"
#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "platform/ProgramPaths.h"
#include "text/ByteText.h"
#include "text/StringUtils.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace korvex {

namespace {

// Option names are matched exactly as written; "--name=value" is split at the first '=' before
// matching, so "--jobs=4" matches JobsOption.
const QString RunOption = QStringLiteral("--run");
const QString InputOption = QStringLiteral("--input");
const QString AppOption = QStringLiteral("--app");
const QString JobsOption = QStringLiteral("--jobs");
const QString OutputDirOption = QStringLiteral("--output-dir");
const QString OutputNameOption = QStringLiteral("--output-name");
const QString JobLogOption = QStringLiteral("--joblog");
const QString ResumeOption = QStringLiteral("--resume");
const QString ExportParallelOption = QStringLiteral("--export-parallel");
const QString ExportSlurmOption = QStringLiteral("--export-slurm");
const QString HelpOption = QStringLiteral("--help");
const QString ShortHelpOption = QStringLiteral("-h");

// Holds the parsed command line. Every option but --input keeps only its last value; each --input
// adds one entry to inputs in the order given.
struct Request {
    QString script;
    QStringList inputs;
    QString app;
    QString jobs;
    QString outputDir;
    QString outputName;
    QString jobLog;
    QString exportParallel;
    QString exportSlurm;
    bool resume = false;
    bool help = false;

    // Anything beyond one input and the application makes a series.
    bool isSeries() const
    {
        // --output-name and --jobs alone do not make a series: with one input and only those,
        // isSeries is false and the input goes to a single direct run.
        return inputs.size() > 1 || !outputDir.isEmpty() || !jobLog.isEmpty() || resume ||
               !exportParallel.isEmpty() || !exportSlurm.isEmpty();
    }
};

// "--name value" and "--name=value"; a language option may stand anywhere. The failure names the
// option that is wrong or missing.
Expected<Request> ParseOptions(const QStringList& options)
{
    // Builds a failure that names the message and the offending option, with no detail part.
    const auto wrong = [](const QString& what, const QString& option) {
        return std::unexpected(Failure{what, option, {}});
    };
    Request request;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& option = options[i];
        // Language options are skipped here because they may stand anywhere on the command line.
        if (IsLanguageOption(option))
            continue;
        if (option == HelpOption || option == ShortHelpOption) {
            request.help = true;
            continue;
        }
        if (option == ResumeOption) {
            request.resume = true;
            continue;
        }
        // Only options that begin with "--" are searched for '=', so a value is never split out of
        // a single-dash word.
        const qsizetype equals = option.startsWith(u"--") ? option.indexOf(u'=') : -1;
        const QString name = equals < 0 ? option : option.left(equals);
        QString input;
        // Points at the field that receives the value. --input goes through the local input so
        // that each occurrence is appended rather than overwritten.
        QString* value = name == RunOption              ? &request.script
                         : name == InputOption          ? &input
                         : name == AppOption            ? &request.app
                         : name == JobsOption           ? &request.jobs
                         : name == OutputDirOption      ? &request.outputDir
                         : name == OutputNameOption     ? &request.outputName
                         : name == JobLogOption         ? &request.jobLog
                         : name == ExportParallelOption ? &request.exportParallel
                         : name == ExportSlurmOption    ? &request.exportSlurm
                                                        : nullptr;
        // A word starting with '-' is reported as an unknown option; any other word, such as a
        // bare script name mixed with options, is an unexpected argument.
        if (!value)
            return option.startsWith(u'-') ? wrong(gettext("Unknown option: %s"), option)
                                           : wrong(gettext("Unexpected argument: %s"), option);
        // Without '=', the next word is taken as the value and skipped by the loop even when it
        // starts with '-', so "--run --input" sets the script to "--input".
        if (equals >= 0)
            *value = option.mid(equals + 1);
        else if (i + 1 < options.size())
            *value = options[++i];
        // Catches both a trailing option with no word after it and an explicit empty value such as
        // "--app=".
        if (value->isEmpty())
            return wrong(gettext("The option %s needs a value."), name);
        if (value == &input)
            request.inputs.append(input);
    }
    // --help does not need --run, so "--help" alone succeeds with an empty script.
    if (!request.help && request.script.isEmpty())
        return wrong(gettext("Nothing to run: the option %s is missing."), RunOption);
    if (!request.jobs.isEmpty()) {
        bool number = false;
        const int jobs = request.jobs.toInt(&number);
        // toInt rejects text such as "4x" or "", and the range is checked separately; the
        // failure's third part names the allowed range.
        if (!number || jobs < MinJobs || jobs > MaxJobs)
            return std::unexpected(
                Failure{gettext("The option %s takes a whole number."), JobsOption,
                        FormatText(gettext("from %u to %u"),
                                   {QString::number(MinJobs), QString::number(MaxJobs)})});
    }
    return request;
}

// The text is written as raw bytes and flushed at once. This keeps our messages from waiting in
// the buffer while a child process writes to the same stream.
void Write(FILE* stream, const QString& text)
{
    const QByteArray bytes = EncodeBytes(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void Complain(const QString& message)
{
    // Each message is prefixed with the program's base name and ": ", and ends with a newline.
    Write(stderr, ProgramBaseName() + QStringLiteral(": ") + message + u'\n');
}

// lead followed by text broken at blanks into lines of at most LineWidth characters; the lines
// after the first are indented as far as lead reaches.
QString Wrapped(const QString& text, const QString& lead = {})
{
    // The first word after lead never breaks, even when it is longer than LineWidth. For example,
    // with a 20-character lead, words are added while 20 plus their lengths and single spaces stay
    // within 79. The next word then starts a new line that is padded by 20 spaces.
    constexpr qsizetype LineWidth = 79;
    QString out = lead;
    qsizetype lineLength = lead.size();
    // This starts true even after a non-empty lead, so no space is put between lead and the first
    // word; the caller's padding supplies the gap.
    bool lineEmpty = true;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!lineEmpty && lineLength + 1 + word.size() > LineWidth) {
            out += u'\n' + QString(lead.size(), u' ');
            lineLength = lead.size();
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += u' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        lineEmpty = false;
    }
    return out + u'\n';
}

void PrintHelp(const QString& ininame, int waitSeconds)
{
    const QString program = ProgramBaseName();
    const QString script = gettext("SCRIPT");
    // Entries 0 to 2 also build the second usage line below, so reordering this table changes that
    // line.
    const std::pair<QString, QString> options[] = {
        {RunOption + u' ' + script, gettext("run the script without a window, as Apply does")},
        {InputOption + u' ' + gettext("FILE"),
         gettext("the file the script processes; given more than once, a series of runs")},
        {AppOption + u' ' + gettext("NAME"),
         gettext("the application to run it with; by default the one for the script's "
                 "extension")},
        {JobsOption + u' ' + gettext("N"),
         gettext("runs of a series going at once, 1 to 64; by default Jobs in section [Config], "
                 "the number of processors unless set")},
        {OutputDirOption + u' ' + gettext("DIR"),
         gettext("write the output of each run of a series to a file of its own in DIR, "
                 "replacing no file, and its job log to DIR/korvex.joblog")},
        {OutputNameOption + u' ' + gettext("TEMPLATE"),
         gettext("the name of each output file: {name} the input's name, {stem} without its "
                 "extension, {ext} the extension, {dir} its folder below the folder of all "
                 "inputs; by default {stem}.out")},
        {JobLogOption + u' ' + gettext("FILE"),
         gettext("write a job log of the series, with the columns of GNU parallel's --joblog")},
        {ResumeOption, gettext("run only the inputs that the job log does not show to have "
                               "succeeded")},
        {ExportParallelOption + u' ' + gettext("FILE"),
         gettext("write the series as a bash script for GNU parallel instead of running it, the "
                 "list of files beside it (FILE.files); needs --output-dir")},
        {ExportSlurmOption + u' ' + gettext("FILE"),
         gettext("the same as a Slurm job array script")},
        {QStringLiteral("-lang:") + gettext("CODE"), gettext("language of the messages: en, de")},
        {HelpOption, gettext("show this help")},
    };
    // width is the longest option label. The labels are padded to width + 2, so every description
    // starts in the same column.
    qsizetype width = 0;
    for (const auto& option : options)
        width = std::max(width, option.first.size());
    const QString usage = gettext("Usage:");
    QString text = usage + u' ' + program + QStringLiteral(" [") + script + QStringLiteral("]\n");
    // The second usage line is indented by the width of "Usage:" plus one, so both program names
    // line up.
    text += QString(usage.size(), u' ') + u' ' + program + u' ' + options[0].first +
            QStringLiteral(" [") + options[1].first + QStringLiteral("...] [") + options[2].first +
            QStringLiteral("] [") + gettext("OPTIONS") + QStringLiteral("]\n\n");
    text += Wrapped(gettext("Without options the window opens, with the script selected when one "
                            "is given.")) +
            u'\n';
    for (const auto& [name, description] : options)
        text += Wrapped(description, QStringLiteral("  ") + name.leftJustified(width + 2));
    text += u'\n';
    text += Wrapped(gettext("The script runs through its application's command line, in the "
                            "application's script folder, for at most the waiting time. Its "
                            "output and errors go to standard output and standard error."));
    text += Wrapped(gettext("Exit code: the script's own; 124 when the waiting time ended it; "
                            "128+N when signal N ended it; 125 when it could not be run "
                            "(options, application, files); 127 when the application's program "
                            "cannot be started."));
    text += Wrapped(gettext("A series of runs (several inputs, an output folder, a job log) runs "
                            "the inputs side by side. Without an output folder each run's output "
                            "and then its errors are passed on whole, in the order of the "
                            "inputs. Exit code of a series of several inputs: the number of runs "
                            "that failed, at most 101.")) +
            u'\n';
    text += FormatText(gettext("Settings file: %s"), {ininame}) + u'\n';
    text += Wrapped(FormatText(gettext("Waiting time: %u s (WaitTime in section [Config], 1 to "
                                       "60)"),
                               {QString::number(waitSeconds)}));
    Write(stdout, text);
}

QString CurrentFolder()
{
    // getcwd fails with ERANGE while the buffer is too short, so the size doubles from 4096 to
    // 8192 and so on. Any other error returns an empty string.
    QByteArray buffer(4096, '\0');
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return DecodeBytes(buffer.constData());
}

// The child runs in the script folder, so it is given full paths.
QString FullPath(const QString& path)
{
    // A relative path is joined to the current folder, because the child runs in the script folder
    // and would otherwise resolve it there.
    return path.startsWith(u'/') ? path : CurrentFolder() + u'/' + path;
}

// A name without a folder that is not in the current folder is looked for in the script
// folder, as for a script given to the window.
QString ScriptPath(const QString& script, const QString& scriptDir)
{
    const QString path = FullPath(script);
    struct stat st {};
    // The current-folder path is kept when the name has a '/', when there is no script folder, or
    // when the file exists here.
    if (script.contains(u'/') || scriptDir.isEmpty() ||
        ::stat(EncodeBytes(path).constData(), &st) == 0)
        return path;
    const QString inScriptDir = AddPathDelimiter(scriptDir) + script;
    // When the file is in neither place, the current-folder path is returned, so any later error
    // names that path. For example, "x.awk" missing here but present in "/s" gives "/s/x.awk".
    return ::stat(EncodeBytes(inScriptDir).constData(), &st) == 0 ? inScriptDir : path;
}

QString AppNames(const ScriptAppList& apps)
{
    QStringList names;
    for (const ScriptApp& app : apps)
        names.append(app.Name);
    return names.join(QStringLiteral(", "));
}

// Ends this process with the signal that ended the run, so that whoever started it sees that.
int EndWithSignal(int sig)
{
    // The default action is restored and the signal unblocked, so raise ends the process. The
    // return value matters only if the process survives the raise.
    std::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(sig);
    return 128 + sig;
}

} // namespace

bool IsCommandLineCall(const QStringList& options)
{
    // A bare script name or a lone language option does not count, so those open the window.
    return std::any_of(options.begin(), options.end(), [](const QString& option) {
        return option.startsWith(u"--") || option == ShortHelpOption;
    });
}

int RunCommandLine(const QStringList& options)
{
    const Expected<Request> parsed = ParseOptions(options);
    if (!parsed) {
        Complain(parsed.error().message() + u'\n' +
                 FormatText(gettext("\"%s\" lists the options."),
                            {ProgramBaseName() + u' ' + HelpOption}));
        // All parse failures, including a bad --jobs value, exit with ExitCannotRun after a hint
        // to run --help.
        return ExitCannotRun;
    }
    const Request& request = *parsed;
    QString appPath;
    QString userPath;
    QString progPath;
    InitProgramPaths(appPath, userPath, progPath, true);
    const QString ininame = SettingsFilePath(appPath);
    // Settings are loaded before --help is handled, because the help text shows the settings file
    // and the waiting time.
    Settings settings = LoadRunSettings(ininame, userPath);
    if (request.help) {
        PrintHelp(ininame, settings.WaitSeconds);
        return 0;
    }
    // A default application is created when none is configured, so that lookup by extension has at
    // least one candidate.
    if (settings.ScriptApps.isEmpty())
        CreateDefaultApp(settings.ScriptApps);

    // index is -1 when no application matches. Only an unknown --app name stops the run here; an
    // extension with no match is left to PrepareRun to report.
    const int index = request.app.isEmpty() ? FindAppByExt(settings.ScriptApps, request.script)
                                            : FindAppByName(settings.ScriptApps, request.app);
    if (index < 0 && !request.app.isEmpty()) {
        Complain(FormatText(gettext("No application is called %s."), {request.app}) + u' ' +
                 FormatText(gettext("The applications: %s"), {AppNames(settings.ScriptApps)}));
        return ExitCannotRun;
    }
    const QString script =
        ScriptPath(request.script, index < 0 ? QString() : settings.ScriptApps[index].ScriptDir);
    const QString input =
        request.inputs.size() != 1 || request.isSeries() ? QString() : FullPath(request.inputs[0]);
    // With several inputs, what stops every run is said once; a file that is gone is one
    // failed run.
    const auto prepared = PrepareRun(settings, index, script, input);
    if (!prepared) {
        const RunProblem& problem = prepared.error();
        QString message = problem.failure.message();
        if (problem.kind == RunProblem::Kind::Application)
            message += u'\n' + FormatText(gettext("Choose the application for %s with %s."),
                                          {request.script, AppOption});
        Complain(message);
        // A missing interpreter gives ExitProgramMissing; every other problem gives ExitCannotRun.
        // An application problem also suggests --app.
        return problem.kind == RunProblem::Kind::Interpreter ? ExitProgramMissing : ExitCannotRun;
    }

    if (request.isSeries()) {
        // An unset --jobs gives 0 here, because toInt of an empty string is 0. Inputs, output
        // folder and job log are filled in below as full paths.
        BatchCall call{settings,           index, script,        {}, request.jobs.toInt(), {},
                       request.outputName, {},    request.resume};
        for (const QString& each : request.inputs)
            call.inputs.append(FullPath(each));
        if (!request.outputDir.isEmpty())
            call.outputDir = FullPath(request.outputDir);
        if (!request.jobLog.isEmpty())
            call.jobLog = FullPath(request.jobLog);
        // Exporting replaces running. When both export options are given, only the GNU parallel
        // script is written.
        if (!request.exportParallel.isEmpty())
            return ExportBatchCall(call, ExportEngine::Parallel, FullPath(request.exportParallel));
        if (!request.exportSlurm.isEmpty())
            return ExportBatchCall(call, ExportEngine::Slurm, FullPath(request.exportSlurm));
        return RunBatchCall(call);
    }
    const RunResult result = RunWithOwnOutput(prepared->request);
    switch (result.outcome) {
    case RunResult::Outcome::Exited:
        // The script's own exit code is returned unchanged, including 128 + N when signal N ended
        // the child.
        return result.exitCode;
    case RunResult::Outcome::TimedOut:
        Complain(ReportLine(result));
        return ExitTimeLimit;
    case RunResult::Outcome::Stopped:
        // RunWithOwnOutput stores 128 plus the signal this process got, so subtracting 128
        // recovers it. For example, 130 gives SIGINT (2), which is then re-raised on this process.
        return EndWithSignal(result.exitCode - 128);
    case RunResult::Outcome::FailedToStart:
        // FailedToStart leaves the switch to report the start error and return ExitProgramMissing.
        break;
    }
    Complain(result.error);
    return ExitProgramMissing;
}

} // namespace korvex
