// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/DirectRun.h"

#include "exec/ByteCommand.h"
#include "platform/ProcessTree.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace korvex {

namespace {

using Clock = std::chrono::steady_clock;

// These signals, sent to this process during a run, are passed on to the run's processes instead
// of ending this process directly.
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

timespec TimeUntil(Clock::time_point until)
{
    // A deadline already past gives a zero wait, so sigtimedwait only polls. For example, 2.5 s
    // left gives {2, 500000000}.
    const auto left = std::max(until - Clock::now(), Clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
    return {static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

// The watched signals blocked and SIGCHLD at its default (an inherited "ignore" would reap the
// child before its status is read), both given back at the end of the run.
class SignalGuard {
public:
    SignalGuard()
    {
        sigemptyset(&m_watched);
        sigaddset(&m_watched, SIGCHLD);
        for (int sig : StopSignals)
            sigaddset(&m_watched, sig);
        // The signals are blocked so that they stay pending for sigtimedwait instead of acting on
        // this process. The old mask is kept for the child and the destructor.
        pthread_sigmask(SIG_BLOCK, &m_watched, &m_before);
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &fallback, &m_childAction);
    }
    ~SignalGuard()
    {
        // The SIGCHLD action is restored before the mask. A signal still pending is then delivered
        // under the old action once it is unblocked.
        sigaction(SIGCHLD, &m_childAction, nullptr);
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

    const sigset_t& watched() const { return m_watched; }
    const sigset_t& before() const { return m_before; }

private:
    sigset_t m_watched;
    sigset_t m_before;
    struct sigaction m_childAction {};
};

} // namespace

RunResult RunWithOwnOutput(const RunRequest& request)
{
    RunResult result;
    // The program is checked before the guard and the spawn, so an unstartable program changes no
    // signal state.
    const Expected<QString> program = StartableProgram(request.command, request.workingDir);
    if (!program) {
        result.outcome = RunResult::Outcome::FailedToStart;
        result.error = program.error().message();
        return result;
    }

    // The marker identifies the run's processes when signals are later sent to all of them.
    const QByteArray marker = NewRunMarker();
    const ByteCommand command(*program, request.command.arguments, marker);
    const SignalGuard guard;
    pid_t pid = 0;
    // The guard exists before the spawn, so a SIGCHLD from a child that ends at once stays
    // pending. The child gets the mask from before the run.
    if (const int failed =
            command.spawn({.workingDir = request.workingDir, .mask = &guard.before()}, pid)) {
        result.outcome = RunResult::Outcome::FailedToStart;
        result.error = NotStarted(request.command.program, qt_error_string(failed));
        return result;
    }

    // Until the time limit, then until the KILL that follows the TERM.
    Clock::time_point next = Clock::now() + std::chrono::seconds(request.timeLimitSeconds);
    bool ending = false;
    int stopSignal = 0;
    int status = 0;
    // Signals every process of the run, then allows KillDelayMilliseconds before the next
    // deadline.
    const auto endRun = [&](int sig) {
        SignalRunProcesses(pid, marker, sig);
        ending = true;
        next = Clock::now() + std::chrono::milliseconds(KillDelayMilliseconds);
    };
    for (;;) {
        const timespec wait = TimeUntil(next);
        // This returns the signal taken, or -1 on timeout or interruption. waitpid is checked
        // after every wake, so the child's end stops the loop whatever woke it.
        const int sig = sigtimedwait(&guard.watched(), nullptr, &wait);
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
        if (sig == SIGCHLD || (sig < 0 && errno == EINTR))
            continue;
        // Only the first stop signal is passed on; later ones are taken and dropped. After it, the
        // kill deadline applies and SIGKILL follows if the run lingers.
        if (sig > 0) {
            // Asked to end: the run ends first, and the signal is reported.
            if (stopSignal == 0) {
                stopSignal = sig;
                endRun(sig);
            }
        } else if (Clock::now() >= next) {
            if (!ending)
                result.outcome = RunResult::Outcome::TimedOut;
            // The first deadline sends TERM and marks the timeout. The kill deadline sends KILL
            // and keeps waiting, so the loop always ends through waitpid.
            endRun(ending ? SIGKILL : SIGTERM);
        }
    }
    if (ending)
        KillRunProcesses(pid, marker); // whatever ignored TERM
    // A stop signal takes precedence over a timeout when both happened.
    if (stopSignal != 0) {
        result.outcome = RunResult::Outcome::Stopped;
        result.exitCode = 128 + stopSignal;
    } else if (result.outcome == RunResult::Outcome::TimedOut) {
        result.timeLimitSeconds = request.timeLimitSeconds;
    } else {
        // A child ended by signal N gives 128 + N; for example, SIGSEGV (11) gives 139.
        result.exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    return result;
}

} // namespace korvex
