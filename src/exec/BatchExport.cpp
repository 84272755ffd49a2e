// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/BatchExport.h"

#include "exec/JobLog.h"
#include "platform/FileUtils.h"
#include "text/ByteText.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace korvex {

namespace {

// The interpreter's command line as bash words, "$1" where the input goes.
QString CommandWords(const Command& command)
{
    // Example: an argument that is exactly the marker splits into two empty parts, so it becomes
    // "$1" alone. Text around the marker is quoted by ShellWord piece by piece.
    QString line = ShellWord(command.program);
    for (const QString& argument : command.arguments) {
        const QStringList parts = argument.split(InputMarker());
        QStringList words;
        for (const QString& part : parts)
            words.append(part.isEmpty() ? QString() : ShellWord(part));
        line += u' ' + words.join(QStringLiteral("\"$1\""));
    }
    return line;
}

// text with each @NAME@ replaced by its value, in one pass, so that a value is never read
// again (a file name may hold anything).
QString Fill(const QString& text, const QList<std::pair<QString, QString>>& values)
{
    QString filled;
    qsizetype at = 0;
    for (;;) {
        // A name that is not among the values leaves its closing '@' as the next opener. Example:
        // in "user@host1,4/user@host2 ... --jobs @JOBS@" the first pair and the next are not
        // names, and the scan reaches @JOBS@ unchanged.
        const qsizetype open = text.indexOf(u'@', at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'@', open + 1);
        if (close < 0)
            break;
        const QString name = text.mid(open + 1, close - open - 1);
        const auto value = std::find_if(values.begin(), values.end(),
                                        [&name](const auto& v) { return v.first == name; });
        if (value == values.end()) {
            filled += text.mid(at, close - at);
            at = close;
            continue;
        }
        filled += text.mid(at, open - at) + value->second;
        at = close + 1;
    }
    return filled + text.mid(at);
}

// One run: the output goes to a temporary file beside it, and takes its name only when the
// run succeeded and no file has that name (ln refuses one that exists).
const QString RunFunction =
    QStringLiteral("run_one() {\n"
                   "    local output=$2 tmp status\n"
                   "    mkdir -p -- \"$(dirname -- \"$output\")\" || return 125\n"
                   "    tmp=$(mktemp -- \"$output.XXXXXX\") || return 125\n"
                   "    (cd -- @DIR@ && exec timeout -k 2 @LIMIT@ @COMMAND@) </dev/null >\"$tmp\"\n"
                   "    status=$?\n"
                   "    if [ \"$status\" -eq 0 ] && ! ln -- \"$tmp\" \"$output\"; then\n"
                   "        status=125\n"
                   "    fi\n"
                   "    rm -f -- \"$tmp\"\n"
                   "    return \"$status\"\n"
                   "}\n");

// -0 and -N2 read the list as NUL-separated pairs, input then output, which become {1} and {2}.
// export -f makes run_one visible to the shells that parallel starts.
const QString ParallelScript = QStringLiteral(
    "#!/usr/bin/env bash\n"
    "# Runs @PROGRAM@ over @COUNT@ files with GNU parallel, @JOBS@ at once; the job log is\n"
    "# @LOG@.\n"
    "set -u\n"
    "list=@LIST@\n"
    "@RUN@"
    "export -f run_one\n"
    "# For other hosts, add for example:\n"
    "#   --sshlogin 4/user@host1,4/user@host2 --transferfile {1} --return {2} --cleanup\n"
    "# (the interpreter, the script and its folder must be there as well).\n"
    "exec parallel --will-cite -0 -N2 --jobs @JOBS@ --joblog @LOG@ run_one {1} {2} :::: "
    "\"$list\"\n");

// %@JOBS@ caps how many array tasks run at once. Example: task 3 reads files[4] and files[5]. The
// log line follows parallel's job-log columns, with the run time in milliseconds printed as
// seconds.
const QString SlurmScript = QStringLiteral(
    "#!/usr/bin/env bash\n"
    "#SBATCH --job-name=korvex\n"
    "#SBATCH --array=1-@COUNT@%@JOBS@\n"
    "# Runs @PROGRAM@ over @COUNT@ files as a Slurm job array, @JOBS@ tasks at once; task i\n"
    "# processes file i. The job log is @LOG@.\n"
    "set -u\n"
    "list=@LIST@\n"
    "log=@LOG@\n"
    "@RUN@"
    "mapfile -d '' -t files <\"$list\"\n"
    "i=$(( (SLURM_ARRAY_TASK_ID - 1) * 2 ))\n"
    "input=${files[i]}\n"
    "output=${files[i + 1]}\n"
    "start=$(date +%s%N)\n"
    "run_one \"$input\" \"$output\"\n"
    "status=$?\n"
    "took=$(( ($(date +%s%N) - start) / 1000000 ))\n"
    "received=$(stat -c %s -- \"$output\" 2>/dev/null || echo 0)\n"
    "[ -s \"$log\" ] || printf 'Seq\\tHost\\tStarttime\\tJobRuntime\\tSend\\tReceive\\tExitval\\t"
    "Signal\\tCommand\\n' >>\"$log\"\n"
    "printf '%d\\t%s\\t%d.%03d\\t%6d.%03d\\t0\\t%s\\t%d\\t0\\t%s\\n' \"$SLURM_ARRAY_TASK_ID\" "
    "\"$(hostname)\" $((start / 1000000000)) $((start / 1000000 % 1000)) $((took / 1000)) "
    "$((took % 1000)) \"$received\" \"$status\" \"run_one ${input@Q} ${output@Q}\" >>\"$log\"\n"
    "exit \"$status\"\n");

} // namespace

QString InputMarker() { return QStringLiteral("\u0001input\u0001"); }

Expected<void> ExportBatch(ExportEngine engine, const QString& path, const BatchExport& batch)
{
    // The list is written before the script, so a script is never left pointing at a list that
    // could not be saved.
    const QString list = path + QStringLiteral(".files");
    QByteArray names;
    for (qsizetype i = 0; i < batch.inputs.size(); ++i) {
        // A missing output path is written as an empty name, which keeps every pair aligned.
        names += EncodeBytes(batch.inputs[i]) + '\0';
        names += EncodeBytes(batch.outputPaths.value(i)) + '\0';
    }
    if (const Expected<void> saved = SaveFileWhole(list, names); !saved)
        return saved;
    const QString run =
        Fill(RunFunction,
             {{QStringLiteral("DIR"),
               ShellWord(batch.workingDir.isEmpty() ? QStringLiteral(".") : batch.workingDir)},
              {QStringLiteral("LIMIT"), QString::number(batch.timeLimitSeconds)},
              {QStringLiteral("COMMAND"), CommandWords(batch.command)}});
    const QString script = Fill(engine == ExportEngine::Parallel ? ParallelScript : SlurmScript,
                                {{QStringLiteral("PROGRAM"), ShellWord(batch.command.program)},
                                 {QStringLiteral("COUNT"), QString::number(batch.inputs.size())},
                                 {QStringLiteral("JOBS"), QString::number(batch.jobs)},
                                 {QStringLiteral("LOG"), ShellWord(batch.jobLog)},
                                 {QStringLiteral("LIST"), ShellWord(list)},
                                 {QStringLiteral("RUN"), run}});
    if (const Expected<void> saved = SaveFileWhole(path, EncodeBytes(script)); !saved)
        return saved;
    // Execute bits are added to whatever permissions the saved file already has.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup |
                                    QFile::ExeOther);
    return {};
}

} // namespace korvex
