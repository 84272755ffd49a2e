// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/ScriptRunner.h"

#include "exec/ByteCommand.h"
#include "exec/OutputDecoder.h"
#include "i18n/Translate.h"
#include "platform/ChildWatch.h"
#include "platform/ProcessTree.h"
#include "text/StringUtils.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <span>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace korvex {

namespace {

// Output is handed on in batches: after this long, or at this many bytes.
constexpr int BatchMilliseconds = 40;
constexpr qsizetype BatchBytes = 256 * 1024;
// One wake-up reads at most this much, so the window keeps getting its turn.
constexpr qsizetype MaxReadPerWake = 256 * 1024;
// After a small read on a large pipe, waiting a little lets the next read take more at once.
constexpr int PauseMilliseconds = 5;
constexpr int LargePipe = 256 * 1024;
// Error output comes in small amounts; it is read in pieces of this size.
constexpr qsizetype ErrorChunkBytes = 16 * 1024;

} // namespace

QString ReportLine(const RunResult& result)
{
    switch (result.outcome) {
    case RunResult::Outcome::Exited:
        if (result.exitCode == 0)
            return gettext("Script was successfully processed!");
        return FormatText(gettext("Error processing script - return code = %u!"),
                          {QString::number(static_cast<uint>(result.exitCode))});
    case RunResult::Outcome::TimedOut:
        return FormatText(
            gettext("Error processing script - stopped after the time limit of %u s!"),
            {QString::number(result.timeLimitSeconds)});
    case RunResult::Outcome::Stopped:
        return gettext("Error processing script - stopped by the user!");
    case RunResult::Outcome::FailedToStart:
        break;
    }
    return FormatText(gettext("Error: %s"), {result.error});
}

QString NotStarted(const QString& program, const QString& reason)
{
    return FormatText(gettext("Program cannot be started: %s"), {program}) + QStringLiteral(" (") +
           reason + u')';
}

// One run: the child, its output pipe, the decoders and the timers. It lives from start()
// until finished() and is deleted later, so a handler that starts the next run is safe.
struct ScriptRunner::Run : QObject {
    Run(ScriptRunner& owner, const RunRequest& request);
    ~Run() override;

    void begin();
    void endGroup(RunResult::Outcome reason);
    void abandon();

private:
    bool openPipe();
    void readStandardOutput();
    qsizetype drain(qsizetype limit);
    struct PipeRead {
        qsizetype bytes = 0;
        bool ended = false; // the writers closed the pipe, or it failed
    };
    // Reads what the pipe fd holds through room, up to limit bytes, handing it on as stream.
    PipeRead readPipe(int fd, OutputStream stream, std::span<char> room, qsizetype limit);
    void closePipe();
    void readErrorOutput();
    void closeErrorPipe();
    void batchFor(OutputStream stream);
    void append(OutputStream stream, QByteArrayView bytes);
    void finishStream(OutputStream stream);
    void flush();
    void signalGroup(int sig);
    void killAll();
    void failLater(const QString& reason);
    void processFinished(int status);
    void complete(const RunResult& result);

    ScriptRunner& m_owner;
    RunRequest m_request;
    ChildWatch* m_watch = nullptr;
    int m_readFd = -1;
    int m_writeFd = -1;
    int m_pipeCapacity = 0;
    QByteArray m_buffer;
    QSocketNotifier* m_notifier = nullptr;
    int m_errorFd = -1;
    QSocketNotifier* m_errorNotifier = nullptr;
    OutputDecoder m_outDecoder;
    OutputDecoder m_errDecoder;
    QByteArray m_batch;
    OutputStream m_batchStream = OutputStream::Standard;
    QByteArray m_verbatim;      // the bytes of standard output decoded since the last batch
    bool m_textAltered = false; // a batch of standard output differed from its bytes
    QTimer m_flushTimer;
    QTimer m_limitTimer;
    QTimer m_killTimer;
    QTimer m_resumeTimer;
    pid_t m_pid = 0;
    QByteArray m_marker = NewRunMarker();
    bool m_ending = false;
    RunResult::Outcome m_endReason = RunResult::Outcome::Exited;
};

ScriptRunner::Run::Run(ScriptRunner& owner, const RunRequest& request)
    : m_owner(owner), m_request(request)
{
    for (QTimer* t : {&m_flushTimer, &m_limitTimer, &m_killTimer, &m_resumeTimer})
        t->setSingleShot(true);
    m_flushTimer.setInterval(BatchMilliseconds);
    // A coarse timer may fire up to 5 % early; the limit must never end a script too soon.
    m_limitTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_flushTimer, &QTimer::timeout, this, &Run::flush);
    connect(&m_limitTimer, &QTimer::timeout, this,
            [this] { endGroup(RunResult::Outcome::TimedOut); });
    connect(&m_killTimer, &QTimer::timeout, this, [this] { signalGroup(SIGKILL); });
    connect(&m_resumeTimer, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
    });
}

ScriptRunner::Run::~Run()
{
    closePipe();
    closeErrorPipe();
}

void ScriptRunner::Run::begin()
{
    const Expected<QString> startable = StartableProgram(m_request.command, m_request.workingDir);
    if (!startable) {
        failLater(startable.error().message());
        return;
    }
    int errorFds[2];
    if (!openPipe() || ::pipe2(errorFds, O_CLOEXEC) != 0) {
        failLater(
            FormatText(gettext("Cannot create the output pipe: %s"), {qt_error_string(errno)}));
        return;
    }
    // Not forked: a fork copies the page tables of this large process for every run, and each
    // page this process writes afterwards costs a fault.
    const ByteCommand command(*startable, m_request.command.arguments, m_marker);
    pid_t pid = 0;
    const int failed = command.spawn(
        {.output = m_writeFd, .error = errorFds[1], .workingDir = m_request.workingDir}, pid);
    ::close(std::exchange(m_writeFd, -1));
    ::close(errorFds[1]);
    if (failed) {
        ::close(errorFds[0]);
        failLater(NotStarted(m_request.command.program, qt_error_string(failed)));
        return;
    }
    m_pid = pid;
    m_errorFd = errorFds[0];
    ::fcntl(m_errorFd, F_SETFL, ::fcntl(m_errorFd, F_GETFL) | O_NONBLOCK);
    m_errorNotifier = new QSocketNotifier(m_errorFd, QSocketNotifier::Read, this);
    connect(m_errorNotifier, &QSocketNotifier::activated, this, &Run::readErrorOutput);
    m_watch = new ChildWatch(pid, this);
    connect(m_watch, &ChildWatch::ended, this, &Run::processFinished);
    m_limitTimer.start(std::chrono::seconds(m_request.timeLimitSeconds));
}

bool ScriptRunner::Run::openPipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    m_readFd = fds[0];
    m_writeFd = fds[1];
    ::fcntl(m_readFd, F_SETFL, ::fcntl(m_readFd, F_GETFL) | O_NONBLOCK);
    // The kernel may round the size up or refuse it; the pipe works either way.
    ::fcntl(m_readFd, F_SETPIPE_SZ, m_request.pipeSize);
    m_pipeCapacity = std::max(::fcntl(m_readFd, F_GETPIPE_SZ), 4096);
    m_buffer.resize(std::min<qsizetype>(m_pipeCapacity, MaxReadPerWake));
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Run::readStandardOutput);
    return true;
}

void ScriptRunner::Run::readStandardOutput()
{
    const qsizetype got = drain(MaxReadPerWake);
    if (m_notifier && m_pipeCapacity >= LargePipe &&
        got < std::min<qsizetype>(m_pipeCapacity / 4, MaxReadPerWake)) {
        m_notifier->setEnabled(false);
        m_resumeTimer.start(PauseMilliseconds);
    }
}

// Reads what the pipe holds, up to limit bytes; closes the pipe at its end.
qsizetype ScriptRunner::Run::drain(qsizetype limit)
{
    const PipeRead got = readPipe(m_readFd, OutputStream::Standard, m_buffer, limit);
    if (got.ended)
        closePipe();
    return got.bytes;
}

ScriptRunner::Run::PipeRead ScriptRunner::Run::readPipe(int fd, OutputStream stream,
                                                        std::span<char> room, qsizetype limit)
{
    PipeRead got;
    while (fd >= 0 && got.bytes < limit) {
        const ssize_t n = ::read(fd, room.data(), room.size());
        if (n > 0) {
            append(stream, QByteArrayView(room.data(), n));
            got.bytes += n;
            // A read that did not fill the room emptied the pipe: asking again would only
            // cost a call that finds nothing.
            if (std::size_t(n) < room.size())
                break;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            got.ended = n == 0 || errno != EAGAIN;
            break;
        }
    }
    return got;
}

void ScriptRunner::Run::closePipe()
{
    delete std::exchange(m_notifier, nullptr);
    m_resumeTimer.stop();
    for (int* fd : {&m_readFd, &m_writeFd}) {
        if (*fd >= 0)
            ::close(std::exchange(*fd, -1));
    }
}

// Reads what the error pipe holds, as much as one wake-up may; closes the pipe at its end.
void ScriptRunner::Run::readErrorOutput()
{
    char chunk[ErrorChunkBytes];
    if (readPipe(m_errorFd, OutputStream::Error, chunk, MaxReadPerWake).ended)
        closeErrorPipe();
}

void ScriptRunner::Run::closeErrorPipe()
{
    delete std::exchange(m_errorNotifier, nullptr);
    if (m_errorFd >= 0)
        ::close(std::exchange(m_errorFd, -1));
}

// Text of another stream waits in no batch, so the order of arrival is kept.
void ScriptRunner::Run::batchFor(OutputStream stream)
{
    if (stream != m_batchStream) {
        flush();
        m_batchStream = stream;
    }
}

void ScriptRunner::Run::append(OutputStream stream, QByteArrayView bytes)
{
    batchFor(stream);
    if (stream == OutputStream::Standard)
        m_verbatim += bytes;
    (stream == OutputStream::Standard ? m_outDecoder : m_errDecoder).decode(bytes, m_batch);
    if (m_batch.size() >= BatchBytes)
        flush();
    else if (!m_batch.isEmpty() && !m_flushTimer.isActive())
        m_flushTimer.start();
}

void ScriptRunner::Run::finishStream(OutputStream stream)
{
    batchFor(stream);
    (stream == OutputStream::Standard ? m_outDecoder : m_errDecoder).finish(m_batch);
}

void ScriptRunner::Run::flush()
{
    m_flushTimer.stop();
    if (m_batch.isEmpty())
        return;
    if (m_batchStream == OutputStream::Standard) {
        // What the decoder holds back belongs to the next batch.
        const qsizetype length = m_verbatim.size() - m_outDecoder.pending();
        const QByteArrayView bytes = QByteArrayView(m_verbatim).first(length);
        m_textAltered = m_textAltered || bytes != QByteArrayView(m_batch);
        if (m_textAltered)
            Q_EMIT m_owner.verbatimOutput(bytes.toByteArray());
        m_verbatim.remove(0, length);
    }
    Q_EMIT m_owner.output(m_batch, m_batchStream);
    m_batch.resize(0); // keeps the capacity for the next batch
}

void ScriptRunner::Run::signalGroup(int sig)
{
    if (m_pid > 0)
        SignalRunProcesses(m_pid, m_marker, sig);
}

void ScriptRunner::Run::killAll()
{
    if (m_pid > 0)
        KillRunProcesses(m_pid, m_marker);
}

void ScriptRunner::Run::endGroup(RunResult::Outcome reason)
{
    if (m_ending || m_pid <= 0)
        return;
    m_ending = true;
    m_endReason = reason;
    signalGroup(SIGTERM);
    m_killTimer.start(KillDelayMilliseconds);
}

void ScriptRunner::Run::failLater(const QString& reason)
{
    closePipe();
    closeErrorPipe();
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            RunResult result;
            result.outcome = RunResult::Outcome::FailedToStart;
            result.error = reason;
            complete(result);
        },
        Qt::QueuedConnection);
}

void ScriptRunner::Run::processFinished(int status)
{
    // The child is gone, so all it wrote is in the pipe (one pipe's worth at most); what
    // still runs in its group is not waited for.
    drain(m_pipeCapacity);
    finishStream(OutputStream::Standard);
    readErrorOutput();
    finishStream(OutputStream::Error);
    flush();
    closePipe();
    closeErrorPipe();

    RunResult result;
    if (m_ending) {
        killAll(); // whatever ignored TERM
        result.outcome = m_endReason;
        result.timeLimitSeconds = m_request.timeLimitSeconds;
    } else {
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        result.exitCode = result.signal != 0 ? 128 + result.signal : WEXITSTATUS(status);
    }
    complete(result);
}

void ScriptRunner::Run::complete(const RunResult& result)
{
    m_flushTimer.stop();
    m_limitTimer.stop();
    m_killTimer.stop();
    Run* self = m_owner.m_run.release();
    self->setParent(&m_owner);
    self->deleteLater();
    Q_EMIT m_owner.finished(result);
}

void ScriptRunner::Run::abandon()
{
    killAll();
    if (m_watch) {
        m_watch->disconnect(this);
        m_watch->waitForEnd(KillDelayMilliseconds);
    }
}

ScriptRunner::ScriptRunner(QObject* parent) : QObject(parent) {}

ScriptRunner::~ScriptRunner()
{
    if (m_run)
        m_run->abandon();
}

bool ScriptRunner::start(const RunRequest& request)
{
    if (m_run)
        return false;
    m_run = std::make_unique<Run>(*this, request);
    m_run->begin();
    return true;
}

void ScriptRunner::stop()
{
    if (m_run)
        m_run->endGroup(RunResult::Outcome::Stopped);
}

bool ScriptRunner::isRunning() const { return m_run != nullptr; }

} // namespace korvex
