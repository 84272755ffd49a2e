// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/BatchRun.h"

#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "text/ByteText.h"
#include "text/StringUtils.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <cerrno>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace korvex {

namespace {

bool Succeeded(const RunResult& result)
{
    return result.outcome == RunResult::Outcome::Exited && result.exitCode == 0 &&
           result.signal == 0;
}

// Also a name that is not UTF-8 stays as it is.
QString FolderOf(const QString& path) { return path.left(path.lastIndexOf(u'/')); }

// A dangling link is a name taken as well.
bool Exists(const QString& path)
{
    struct stat st {};
    return ::lstat(EncodeBytes(path).constData(), &st) == 0;
}

} // namespace

struct BatchRun::Slot {
    ScriptRunner runner;
    bool busy = false; // from the launch of a run to its report
    int index = -1;
    RunSummary summary;
    QElapsedTimer clock;
    std::unique_ptr<WholeFileWriter> out;
    std::unique_ptr<WholeFileWriter> err;
    qint64 received = 0;
    QString note; // a write that failed while the run went on
};

// A run's files, kept on a thread of the pool once the run ended: the disk may take its time to
// have them, and the window goes on meanwhile.
struct BatchRun::Keeping {
    BatchRunEnd end;
    std::unique_ptr<WholeFileWriter> out;
    std::unique_ptr<WholeFileWriter> err;
    QString path;      // of the output
    QString errorPath; // empty: error output is not written
    QString note;
    bool inPlace = false;
    bool replaceExisting = false;
    bool replaceErrors = false;

    void keep();
    void keepErrorOutput();
};

BatchRun::BatchRun(QObject* parent) : QObject(parent) { m_keepers.setMaxThreadCount(1); }

BatchRun::~BatchRun()
{
    // Files being kept finish; their reports have nobody to go to.
    m_keepers.waitForDone();
}

Expected<void> BatchRun::start(BatchSetup setup)
{
    m_setup = std::move(setup);
    m_order = m_setup.runs;
    if (m_order.isEmpty()) {
        m_order.resize(m_setup.inputs.size());
        std::iota(m_order.begin(), m_order.end(), 0);
    }
    m_log.close();
    if (!m_setup.jobLog.isEmpty()) {
        MakeFolders(FolderOf(m_setup.jobLog));
        if (const Expected<void> opened = m_log.open(m_setup.jobLog, m_setup.resume); !opened)
            return opened;
    }
    m_next = 0;
    m_stopping = false;
    m_running = true;
    fill();
    return {};
}

int BatchRun::runningCount() const
{
    return int(
        std::count_if(m_slots.begin(), m_slots.end(), [](const auto& slot) { return slot->busy; }));
}

void BatchRun::stop()
{
    if (!m_running)
        return;
    m_stopping = true;
    for (const auto& slot : m_slots)
        slot->runner.stop();
    checkDone();
}

void BatchRun::end()
{
    m_running = false;
    // A runner ends its child as it goes.
    m_slots.clear();
    // Files being kept are written all the same; the log says so, for a later Resume.
    m_keepers.waitForDone();
    takeKept(false);
    m_log.close();
}

void BatchRun::fill()
{
    while (m_running && !m_stopping && m_next < m_order.size() &&
           runningCount() < std::max(m_setup.jobs, 1))
        launch(m_order[m_next++]);
    checkDone();
}

void BatchRun::launch(int index)
{
    Slot* slot = nullptr;
    for (const auto& s : m_slots)
        if (!s->busy)
            slot = s.get();
    if (!slot) {
        m_slots.push_back(std::make_unique<Slot>());
        slot = m_slots.back().get();
        ScriptRunner* runner = &slot->runner;
        connect(runner, &ScriptRunner::output, this,
                [this, slot](const QByteArray& text, OutputStream stream) {
                    (stream == OutputStream::Error ? slot->summary.errorBytes
                                                   : slot->summary.outputBytes) += text.size();
                    Q_EMIT output(slot->index, text, stream);
                });
        connect(runner, &ScriptRunner::verbatimOutput, this, [this, slot](const QByteArray& bytes) {
            Q_EMIT verbatimOutput(slot->index, bytes);
        });
        connect(runner, &ScriptRunner::bytesRead, this,
                [this, slot](QByteArrayView bytes, OutputStream stream) {
                    takeBytes(*slot, bytes, stream);
                });
        connect(runner, &ScriptRunner::finished, this,
                [this, slot](const RunResult& result) { runEnded(*slot, result); });
    }
    const QString& input = m_setup.inputs[index];
    slot->busy = true;
    slot->index = index;
    slot->summary = {};
    slot->summary.input = input;
    slot->summary.started = QDateTime::currentDateTime();
    slot->received = 0;
    slot->note.clear();
    slot->out.reset();
    slot->err.reset();
    Q_EMIT runStarted(index);

    auto prepared = m_setup.prepare(input);
    if (prepared) {
        prepared->summary.started = slot->summary.started;
        prepared->summary.command = prepared->request.command;
        slot->summary = prepared->summary;
    }
    if (prepared && openOutput(*slot, input)) {
        RunRequest request = prepared->request;
        request.withBytes = m_setup.withBytes || m_setup.output != BatchOutput::Show;
        slot->clock.start();
        slot->runner.start(request);
        return;
    }
    // Not started: the input is gone, or its output could not be begun.
    BatchRunEnd end;
    end.index = index;
    end.summary = slot->summary;
    end.summary.result.outcome = RunResult::Outcome::FailedToStart;
    end.summary.result.error = prepared ? slot->note : prepared.error().failure.message();
    slot->out.reset();
    slot->busy = false;
    report(end);
}

// The temporary output file is begun before the run, so that a folder that cannot be written
// costs no run.
bool BatchRun::openOutput(Slot& slot, const QString& input)
{
    if (m_setup.output == BatchOutput::Show)
        return true;
    const bool inPlace = m_setup.output == BatchOutput::ReplaceInputs;
    const QString path = inPlace ? input : m_setup.outputPaths.value(slot.index);
    if (!inPlace) {
        MakeFolders(FolderOf(path));
        if (!m_setup.replaceExisting && Exists(path)) {
            slot.note = Failure::cannotWrite(path, gettext("the file exists")).message();
            return false;
        }
    }
    slot.out = std::make_unique<WholeFileWriter>(path);
    if (slot.out->open())
        return true;
    slot.note = slot.out->error().message();
    return false;
}

void BatchRun::takeBytes(Slot& slot, QByteArrayView bytes, OutputStream stream)
{
    if (m_setup.withBytes)
        Q_EMIT bytesRead(slot.index, bytes, stream);
    if (stream == OutputStream::Standard) {
        slot.received += bytes.size();
        if (slot.out && !slot.out->write(bytes) && slot.note.isEmpty())
            slot.note = slot.out->error().message();
        return;
    }
    const QString errorPath = m_setup.errorPaths.value(slot.index);
    if (errorPath.isEmpty())
        return;
    if (!slot.err) {
        slot.err = std::make_unique<WholeFileWriter>(errorPath);
        slot.err->open();
    }
    slot.err->write(bytes);
}

void BatchRun::runEnded(Slot& slot, const RunResult& result)
{
    BatchRunEnd end;
    end.index = slot.index;
    end.summary = slot.summary;
    end.summary.result = result;
    end.summary.elapsedMs = slot.clock.elapsed();
    end.received = slot.received;
    slot.busy = false;
    if (m_setup.output == BatchOutput::Show) {
        end.received = m_setup.withBytes ? slot.received : end.summary.outputBytes;
        report(end);
    } else {
        auto keeping = std::make_shared<Keeping>();
        keeping->end = std::move(end);
        keeping->out = std::move(slot.out);
        keeping->err = std::move(slot.err);
        keeping->inPlace = m_setup.output == BatchOutput::ReplaceInputs;
        keeping->path =
            keeping->inPlace ? keeping->end.summary.input : m_setup.outputPaths.value(slot.index);
        keeping->errorPath = m_setup.errorPaths.value(slot.index);
        keeping->note = slot.note;
        keeping->replaceExisting = m_setup.replaceExisting;
        keeping->replaceErrors = m_setup.replaceExisting || m_setup.resume;
        ++m_keeping;
        m_keepers.start([this, keeping] {
            keeping->keep();
            {
                const std::lock_guard lock(m_keptMutex);
                m_kept.push_back(std::move(keeping->end));
            }
            QMetaObject::invokeMethod(
                this, [this] { takeKept(true); }, Qt::QueuedConnection);
        });
    }
    fill();
}

void BatchRun::takeKept(bool announce)
{
    std::vector<BatchRunEnd> kept;
    {
        const std::lock_guard lock(m_keptMutex);
        kept.swap(m_kept);
    }
    m_keeping -= int(kept.size());
    for (BatchRunEnd& end : kept) {
        if (announce)
            report(end);
        else
            logEnd(end);
    }
    if (announce)
        checkDone();
}

void BatchRun::Keeping::keep()
{
    keepErrorOutput();
    const bool success = Succeeded(end.summary.result);
    if (!note.isEmpty()) {
        end.note = note; // a write failed on the way
    } else if (!success) {
        end.note = inPlace ? gettext("not replaced: the run failed")
                           : gettext("not written: the run failed");
    } else if (inPlace && end.received == 0) {
        end.note = gettext("not replaced: the run wrote nothing");
    } else if (inPlace) {
        // The original is kept under a name that no file has yet; linkat() refuses one that
        // exists, so an earlier backup is never lost. Of a link, the file it points to is kept:
        // that is what gets the new content.
        const QString backup = path + QStringLiteral(".bak");
        if (::linkat(AT_FDCWD, EncodeBytes(path).constData(), AT_FDCWD,
                     EncodeBytes(backup).constData(), AT_SYMLINK_FOLLOW) != 0)
            end.note = Failure::cannotWrite(backup, qt_error_string(errno)).message();
        else if (!out->commit())
            end.note = out->error().message();
        else
            end.written = path;
    } else if (!out->commit(replaceExisting)) {
        end.note = out->error().message();
    } else {
        end.written = path;
    }
    out.reset();
}

// Error files of an earlier run may be replaced when existing files may, and in a resumed
// series, whose failed runs left them. One left by an earlier run would tell of errors that
// this run did not have.
void BatchRun::Keeping::keepErrorOutput()
{
    if (err) {
        if (!err->commit(replaceErrors))
            end.note = err->error().message();
        err.reset();
        return;
    }
    const QByteArray errorFile = EncodeBytes(errorPath);
    struct stat st {};
    if (replaceErrors && !errorFile.isEmpty() && ::lstat(errorFile.constData(), &st) == 0 &&
        S_ISREG(st.st_mode))
        ::unlink(errorFile.constData());
}

void BatchRun::report(BatchRunEnd& end)
{
    logEnd(end);
    Q_EMIT runFinished(end);
}

void BatchRun::logEnd(const BatchRunEnd& end)
{
    if (m_log.isOpen()) {
        const bool kept = m_setup.output == BatchOutput::Show || !end.written.isEmpty();
        const Expected<void> logged =
            m_log.write(LogEntry(end.index + 1, end.summary, end.received, kept));
        if (!logged) {
            m_log.close();
            Q_EMIT logFailed(logged.error());
        }
    }
}

void BatchRun::checkDone()
{
    if (!m_running || runningCount() > 0 || m_keeping > 0 ||
        (!m_stopping && m_next < m_order.size()))
        return;
    m_running = false;
    m_log.close();
    Q_EMIT finished();
}

} // namespace korvex
