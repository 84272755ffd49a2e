// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace korvex {

/// A call that the window makes at most once per Interval: runs of a series start and end by
/// the hundred a second, and each showing of them lays out and paints the window again. The
/// first request is served in the next turn of the event loop, later ones gather until the
/// interval since the last call has passed.
class PacedCall : public QObject {
public:
    static constexpr int Interval = 40; // ms; 25 a second is smooth to the eye

    explicit PacedCall(std::function<void()> call, QObject* parent = nullptr);

    void request();
    /// Makes a call that is due at once; nothing when none is.
    void flush();
    /// Forgets a call that is due.
    void cancel() { m_timer.stop(); }

private:
    void call();

    std::function<void()> m_call;
    QTimer m_timer;
    QElapsedTimer m_since; // the last call
};

} // namespace korvex
