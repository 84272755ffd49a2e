// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/RunRecord.h"

#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "platform/ProgramPaths.h"
#include "text/ByteText.h"
#include "text/StringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <climits>
#include <set>
#include <tuple>
#include <utility>

namespace korvex {

namespace {

// Written as "format" on save; a file with any other value is read as damaged.
constexpr int Format = 1;
// 16 << 20 is 16,777,216 bytes; the message shows it as 16 MB.
constexpr qint64 MaxFileBytes = qint64(16) << 20;

// Stored names of the outcomes: RunToJson looks a name up by outcome, and RunFromJson rejects an
// entry whose name is not in this table, so renaming one makes older files unreadable.
const std::array<std::pair<RunResult::Outcome, QLatin1StringView>, 4> Outcomes{{
    {RunResult::Outcome::Exited, QLatin1StringView("exited")},
    {RunResult::Outcome::TimedOut, QLatin1StringView("timeLimit")},
    {RunResult::Outcome::Stopped, QLatin1StringView("stopped")},
    {RunResult::Outcome::FailedToStart, QLatin1StringView("failedToStart")},
}};

// A file name is bytes; one that is not UTF-8 is kept as its bytes, as JSON text cannot hold
// the characters that stand for them.
QJsonValue PathToJson(const QString& path)
{
    // A path without kept bytes is stored as a plain string; otherwise as an object whose "bytes"
    // holds the base64 of the raw bytes.
    if (!HasKeptBytes(path))
        return path;
    return QJsonObject{
        {QStringLiteral("bytes"), QString::fromLatin1(EncodeBytes(path).toBase64())}};
}

// Accepts a string, or an object whose "bytes" is a string of valid base64; anything else rejects
// the run that holds it.
std::optional<QString> PathFromJson(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    const QJsonValue bytes = value.toObject().value(QStringLiteral("bytes"));
    if (!bytes.isString())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(bytes.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return DecodeBytes(*decoded);
}

// Only a whole, non-negative JSON number passes: 3 and 3.0 give 3, while 3.5, -1, "3" or a missing
// key give nullopt.
std::optional<qint64> Integer(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    const auto integer = static_cast<qint64>(number);
    if (static_cast<double>(integer) != number || integer < 0)
        return std::nullopt;
    return integer;
}

// Example: runs.json becomes runs.json.damaged-<stamp>, and if that is taken,
// runs.json.damaged-<stamp>-2, -3 and so on. A dangling link counts as taken, since exists()
// follows links.
QString DamagedName(const QString& path)
{
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString name = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
    return name;
}

// A failure names why the file is no record of runs; a missing file is an empty one.
Expected<QList<RunSummary>> ReadRuns(const QString& path)
{
    // Every failure reads as the same sentence naming the file, with its own reason.
    const auto damaged = [&path](const QString& reason) {
        return std::unexpected(
            Failure{gettext("The record of runs %s cannot be read."), path, reason});
    };
    const QFileInfo info(path);
    // Only a path that is neither a file nor a dangling link is an empty record; a dangling link
    // goes on, fails to open and is set aside.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (info.isDir())
        return damaged(gettext("it is a folder"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return damaged(file.errorString());
    // 200 runs take well below this; a larger file is not ours, and is not read whole.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    // At most MaxFileBytes + 1 bytes are read, so a larger file shows up as one byte too many.
    if (bytes.size() > MaxFileBytes)
        return damaged(
            FormatText(gettext("larger than %u MB"), {QString::number(MaxFileBytes >> 20)}));
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError)
        return damaged(
            FormatText(gettext("not valid JSON at byte %u"), {QString::number(parsed.offset)}));
    // A root that is not an object gives an empty object here, and with it no "runs".
    const QJsonObject root = document.object();
    const QJsonValue runs = root.value(QStringLiteral("runs"));
    // A missing "format" reads as 0, which is not Format.
    if (root.value(QStringLiteral("format")).toInt() != Format || !runs.isArray())
        return damaged(gettext("not a record of runs"));
    QList<RunSummary> read;
    // One bad entry rejects the whole file; entries are counted from 1, so a failing third entry
    // is reported as "entry 3".
    for (const QJsonValue& entry : runs.toArray()) {
        const auto run = entry.isObject() ? RunFromJson(entry.toObject()) : std::nullopt;
        if (!run)
            return damaged(
                FormatText(gettext("entry %u is not a run"), {QString::number(read.size() + 1)}));
        read.append(*run);
    }
    // The list may hold more than Limit runs; load trims it through append.
    return read;
}

} // namespace

// Every path field, each argument included, goes through PathToJson, so names that are not UTF-8
// survive the round trip.
QJsonObject RunToJson(const RunSummary& run)
{
    QJsonArray arguments;
    for (const QString& a : run.command.arguments)
        arguments.append(PathToJson(a));
    QString outcome;
    for (const auto& [value, name] : Outcomes)
        if (value == run.result.outcome)
            outcome = name;
    return {
        // With the offset from UTC, so that the moment stays the same when the zone changes.
        {QStringLiteral("started"),
         run.started.toOffsetFromUtc(run.started.offsetFromUtc()).toString(Qt::ISODateWithMs)},
        {QStringLiteral("application"), run.application},
        {QStringLiteral("script"), PathToJson(run.script)},
        {QStringLiteral("input"), PathToJson(run.input)},
        {QStringLiteral("program"), PathToJson(run.command.program)},
        {QStringLiteral("arguments"), arguments},
        {QStringLiteral("outcome"), outcome},
        {QStringLiteral("exitCode"), run.result.exitCode},
        {QStringLiteral("signal"), run.result.signal},
        {QStringLiteral("error"), run.result.error},
        {QStringLiteral("timeLimitSeconds"), run.result.timeLimitSeconds},
        {QStringLiteral("elapsedMs"), run.elapsedMs},
        {QStringLiteral("outputBytes"), run.outputBytes},
        {QStringLiteral("errorBytes"), run.errorBytes},
    };
}

// Any missing or mistyped field rejects the whole run; no field gets a default. The start time is
// read back with its offset and shown in local time.
std::optional<RunSummary> RunFromJson(const QJsonObject& object)
{
    RunSummary run;
    const QJsonValue started = object.value(QStringLiteral("started"));
    run.started = QDateTime::fromString(started.toString(), Qt::ISODateWithMs).toLocalTime();
    if (!run.started.isValid())
        return std::nullopt;
    const QJsonValue application = object.value(QStringLiteral("application"));
    const QJsonValue error = object.value(QStringLiteral("error"));
    // "error" must be present as a string even when it is empty.
    if (!application.isString() || !error.isString())
        return std::nullopt;
    run.application = application.toString();
    run.result.error = error.toString();

    const auto script = PathFromJson(object.value(QStringLiteral("script")));
    const auto input = PathFromJson(object.value(QStringLiteral("input")));
    const auto program = PathFromJson(object.value(QStringLiteral("program")));
    if (!script || !input || !program)
        return std::nullopt;
    run.script = *script;
    run.input = *input;
    run.command.program = *program;
    const QJsonValue arguments = object.value(QStringLiteral("arguments"));
    if (!arguments.isArray())
        return std::nullopt;
    for (const QJsonValue& a : arguments.toArray()) {
        const auto argument = PathFromJson(a);
        if (!argument)
            return std::nullopt;
        run.command.arguments.append(*argument);
    }

    const QString outcome = object.value(QStringLiteral("outcome")).toString();
    const auto known = std::find_if(Outcomes.begin(), Outcomes.end(),
                                    [&outcome](const auto& o) { return o.second == outcome; });
    if (known == Outcomes.end())
        return std::nullopt;
    run.result.outcome = known->first;

    const auto exitCode = Integer(object, QStringLiteral("exitCode"));
    const auto signal = Integer(object, QStringLiteral("signal"));
    const auto limit = Integer(object, QStringLiteral("timeLimitSeconds"));
    const auto elapsed = Integer(object, QStringLiteral("elapsedMs"));
    const auto outputBytes = Integer(object, QStringLiteral("outputBytes"));
    const auto errorBytes = Integer(object, QStringLiteral("errorBytes"));
    // The bounds keep the int conversions below from wrapping: exit code and signal at most 255 (a
    // signal's exit code is 128 plus its number), and the time limit within int. An exit code of
    // 256 rejects the run.
    if (!exitCode || !signal || !limit || !elapsed || !outputBytes || !errorBytes ||
        *exitCode > 255 || *signal > 255 || *limit > INT_MAX)
        return std::nullopt;
    run.result.exitCode = int(*exitCode);
    run.result.signal = int(*signal);
    run.result.timeLimitSeconds = int(*limit);
    run.elapsedMs = *elapsed;
    run.outputBytes = *outputBytes;
    run.errorBytes = *errorBytes;
    return run;
}

RunRecord::RunRecord(const QString& filePath) : m_path(filePath) {}

// State is cleared first, so a damaged file leaves an empty record. Runs go in through append, so
// a file of more than Limit runs keeps only the newest Limit.
Expected<void> RunRecord::load()
{
    m_runs.clear();
    m_kept = false;
    const Expected<QList<RunSummary>> read = ReadRuns(m_path);
    if (!read)
        return std::unexpected(setAside(read.error()));
    for (const RunSummary& run : *read)
        append(run);
    return {};
}

// A file that fails to read, or holds no runs, leaves this record as it is. Otherwise the file's
// runs come first, then this record's runs whose key the file lacks.
void RunRecord::mergeFile()
{
    const Expected<QList<RunSummary>> read = ReadRuns(m_path);
    if (!read || read->isEmpty())
        return;
    // Two runs alike in start, script, input and program count as one.
    const auto key = [](const RunSummary& run) {
        return std::tuple(run.started, run.script, run.input, run.command.program);
    };
    // Merged once a second while a series runs: a lookup, not a walk of the file's runs per run.
    std::set<decltype(key(RunSummary{}))> known;
    for (const RunSummary& run : *read)
        known.insert(key(run));
    QList<RunSummary> all = *read;
    for (const RunSummary& run : std::as_const(m_runs)) {
        if (!known.contains(key(run)))
            all.append(run);
    }
    // Stable, so runs with equal start times keep their order; append then keeps the newest Limit.
    std::stable_sort(all.begin(), all.end(), [](const RunSummary& a, const RunSummary& b) {
        return a.started < b.started;
    });
    m_runs.clear();
    for (const RunSummary& run : std::as_const(all))
        append(run);
}

// When the rename fails, m_kept is set and save refuses from then on; the reason gains a second
// line that says which case happened.
Failure RunRecord::setAside(Failure damaged)
{
    m_runs.clear();
    const QString aside = DamagedName(m_path);
    // A folder moves as a file does.
    m_kept = !QDir().rename(m_path, aside);
    damaged.reason += u'\n';
    damaged.reason +=
        m_kept ? gettext("It cannot be renamed either; runs are not recorded until it is removed.")
               : FormatText(gettext("It was renamed to %s, and a new record begins."), {aside});
    return damaged;
}

// Example: with 200 runs, a new one makes 201, and the oldest one is removed.
void RunRecord::append(const RunSummary& run)
{
    m_runs.append(run);
    if (m_runs.size() > Limit)
        m_runs.remove(0, m_runs.size() - Limit);
}

// The whole list is written again, with the format number, into a file private to the user; the
// folder is created first when missing.
Expected<void> RunRecord::save() const
{
    // What could not be set aside is the user's to look at, not ours to overwrite.
    if (m_kept)
        return std::unexpected(Failure::cannotWrite(m_path));
    QJsonArray runs;
    for (const RunSummary& run : m_runs)
        runs.append(RunToJson(run));
    const QJsonObject root{{QStringLiteral("format"), Format}, {QStringLiteral("runs"), runs}};
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // What ran on which files is the user's business alone.
    return SaveFileWhole(m_path, QJsonDocument(root).toJson(QJsonDocument::Indented),
                         FileAccess::Private);
}

QString RunRecordPath() { return StateFolder() + QStringLiteral("runs.json"); }

} // namespace korvex
