// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FirstPaint.h"

#include "BenchUtil.h"

#include "core/ScriptApp.h"
#include "core/Settings.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace korvex::bench {

namespace {

constexpr int PaintTimeoutMs = 10000;

// Qt logs the first flush of a top-level window's backing store to the screen with this text.
const QByteArray FlushMark = "Flushing top level";

// One launch; -1 when no paint was seen in time.
double OneFirstPaint(const QString& program, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray log;
    double ms = -1;
    while (clock.elapsed() < PaintTimeoutMs && process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(PaintTimeoutMs))
            continue;
        log += process.readAllStandardError();
        if (log.contains(FlushMark)) {
            ms = ElapsedMs(clock);
            break;
        }
    }
    // Killed, so the next launch finds the settings file as it was, or again none.
    process.kill();
    process.waitForFinished();
    return ms;
}

} // namespace

QList<double> FirstPaintTimes(const QString& program, const QString& display, StartKind kind,
                              int runs)
{
    QTemporaryDir home;
    if (kind == StartKind::WithSettings) {
        Settings settings;
        ScriptApp awk = DefaultApp();
        awk.ScriptDir = home.path();
        settings.ScriptApps = {awk};
        settings.Editor = QStringLiteral("/bin/true");
        settings.DocRoot = home.path();
        WriteSettingsFile(SettingsFilePath(home.path() + QStringLiteral("/.config/")), settings);
    }
    const QProcessEnvironment env = ProgramEnvironment(home.path(), display);
    OneFirstPaint(program, env); // warms the file cache
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = OneFirstPaint(program, env);
        if (ms >= 0)
            times.append(ms);
    }
    return times;
}

XvfbServer::XvfbServer()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    m_server = std::make_unique<QProcess>();
    m_server->setStandardErrorFile(QProcess::nullDevice());
    // -displayfd: the server picks a free display and writes its number once it takes clients.
    m_server->start(xvfb,
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1280x1024x24")});
    QByteArray number;
    while (!number.contains('\n') && m_server->waitForReadyRead(PaintTimeoutMs))
        number += m_server->readAllStandardOutput();
    if (number.contains('\n'))
        m_display = u':' + QString::fromLatin1(number.trimmed());
}

XvfbServer::~XvfbServer()
{
    if (m_server) {
        m_server->terminate();
        m_server->waitForFinished();
    }
}

} // namespace korvex::bench
