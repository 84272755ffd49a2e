// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ChildWatch.h"

#include "platform/ProcessTree.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace korvex {

namespace {

// Without a pidfd nothing wakes us when the child ends; asking this often costs next to
// nothing and keeps the end of a short run prompt.
constexpr int PollMilliseconds = 10;

} // namespace

ChildWatch::ChildWatch(pid_t pid, QObject* parent) : QObject(parent), m_pid(pid)
{
    m_pidfd = OpenPidfd(pid);
    if (m_pidfd >= 0) {
        m_notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ChildWatch::check);
    } else {
        connect(&m_poll, &QTimer::timeout, this, &ChildWatch::check);
        m_poll.start(PollMilliseconds);
    }
}

ChildWatch::~ChildWatch() { stopWatching(); }

bool ChildWatch::waitForEnd(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    int status = 0;
    while (!reap(status)) {
        const int left = static_cast<int>(deadline.remainingTime());
        if (left <= 0)
            return false;
        if (m_pidfd >= 0) {
            pollfd ended{m_pidfd, POLLIN, 0};
            ::poll(&ended, 1, left);
        } else {
            ::usleep(static_cast<useconds_t>(std::min(left, PollMilliseconds)) * 1000);
        }
    }
    return true;
}

// True once the child has ended, status then holding how (when this call reaped it).
bool ChildWatch::reap(int& status)
{
    if (m_done)
        return true;
    pid_t got = 0;
    do {
        got = ::waitpid(m_pid, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0)
        return false;
    // ECHILD: the system reaped it, as whoever started us had SIGCHLD ignored; how it ended
    // is lost.
    if (got < 0)
        status = 0;
    m_done = true;
    stopWatching();
    return true;
}

void ChildWatch::check()
{
    int status = 0;
    if (!m_done && reap(status))
        Q_EMIT ended(status);
}

void ChildWatch::stopWatching()
{
    m_poll.stop();
    // Disabled rather than deleted: this may run inside its signal.
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_pidfd >= 0)
        ::close(std::exchange(m_pidfd, -1));
}

} // namespace korvex
