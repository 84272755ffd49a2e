// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QTimer>

#include <sys/types.h>

class QSocketNotifier;

namespace korvex {

/// Waits for one child of this process to end and reaps it, without blocking the event loop:
/// through a pidfd where the kernel has them (Linux 5.3 on), else by asking every few
/// milliseconds.
class ChildWatch : public QObject {
    Q_OBJECT
public:
    explicit ChildWatch(pid_t pid, QObject* parent = nullptr);
    ~ChildWatch() override;

    /// Blocks until the child has ended, at most milliseconds long; true when it has ended and
    /// was reaped. ended() is not emitted for an end found here.
    bool waitForEnd(int milliseconds);

Q_SIGNALS:
    /// Emitted once when the child has ended; status as waitpid() gives it.
    void ended(int status);

private:
    bool reap(int& status);
    void check();
    void stopWatching();

    pid_t m_pid;
    int m_pidfd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_poll;
    bool m_done = false;
};

} // namespace korvex
