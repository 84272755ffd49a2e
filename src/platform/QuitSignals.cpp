// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace korvex {

namespace {

// Self-pipe: the handler may only write a byte; the event loop does the rest.
int signalPipe[2] = {-1, -1};

// Only write() runs here, which is async-signal-safe; because the pipe is non-blocking, a full
// pipe drops the byte instead of blocking, and the bytes already pending still wake the notifier.
extern "C" void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

constexpr int QuitSignalNumbers[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    // If the pipe cannot be made, no handler is installed and the signals keep their default
    // action.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : QuitSignalNumbers)
        ::sigaction(sig, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    // Defaults are restored before the pipe closes, so no handler writes to a closed descriptor.
    for (int sig : QuitSignalNumbers)
        ::signal(sig, SIG_DFL);
    for (int& fd : signalPipe) {
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
    }
}

void QuitSignals::readSignal()
{
    char buffer[16];
    // Signals whose bytes are pending together emit quitRequested once.
    while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    Q_EMIT quitRequested();
}

} // namespace korvex
