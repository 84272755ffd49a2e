// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QSocketNotifier;

namespace korvex {

/// Turns SIGTERM, SIGINT and SIGHUP into the signal quitRequested() on the event loop,
/// so the program can end in order when it is ended from outside.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    void quitRequested();

private:
    void readSignal();
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace korvex
