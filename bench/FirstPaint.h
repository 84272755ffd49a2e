// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

#include <memory>

class QProcess;

namespace korvex::bench {

/// What the program finds when it starts.
enum class StartKind {
    First,        // no settings file: the settings page with its welcome comes first
    WithSettings, // a settings file with which the execute page comes first
};

/// Milliseconds from launching the program until its main window was first painted and
/// flushed to the screen, once per run; empty when the program never painted.
/// display empty: the offscreen platform; otherwise the X display to use.
QList<double> FirstPaintTimes(const QString& program, const QString& display, StartKind kind,
                              int runs);

/// Starts a private Xvfb server for as long as the object lives.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    /// The display name (":N"), empty when Xvfb could not be started.
    const QString& display() const { return m_display; }

private:
    std::unique_ptr<QProcess> m_server;
    QString m_display;
};

} // namespace korvex::bench
