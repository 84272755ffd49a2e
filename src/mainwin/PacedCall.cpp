// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/PacedCall.h"

#include <algorithm>

namespace korvex {

PacedCall::PacedCall(std::function<void()> call, QObject* parent)
    : QObject(parent), m_call(std::move(call))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PacedCall::call);
}

void PacedCall::request()
{
    // A request while a call is already due joins that call rather than starting another timer.
    if (m_timer.isActive())
        return;
    // With no earlier call, the elapsed time counts as a full Interval, so the wait is 0 ms; a
    // request 15 ms after a call waits 25 ms.
    const qint64 since = m_since.isValid() ? m_since.elapsed() : Interval;
    m_timer.start(int(std::max<qint64>(0, Interval - since)));
}

void PacedCall::flush()
{
    if (m_timer.isActive())
        call();
}

void PacedCall::call()
{
    m_timer.stop();
    m_since.start();
    m_call();
}

} // namespace korvex
