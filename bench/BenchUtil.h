// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace korvex {
struct Settings;
}

namespace korvex::bench {

/// Wall-clock and CPU time of a finished child, in milliseconds.
struct ChildTimes {
    double wallMs = 0;
    double cpuMs = 0;
    qint64 bytes = 0; // read from its standard output (RunToPipe)
};

/// Runs the program with standard input and output on /dev/null and waits for it; the CPU
/// time includes the children it waited for.
ChildTimes RunToDevNull(const QStringList& argv);

/// The same with standard output on a pipe that this process reads (1 MB reads) and throws away;
/// the pipe holds pipeSize bytes, or the system's default for 0.
ChildTimes RunToPipe(const QStringList& argv, int pipeSize = 0);

/// CPU time used so far by this process and by its waited-for children, in milliseconds.
struct CpuTimes {
    double ownMs = 0;
    double childrenMs = 0;
};
CpuTimes CpuNow();

/// Resident memory of this process now, in bytes.
qint64 ResidentBytes();

/// Peak resident memory since the last ResetPeakMemory(), in bytes.
qint64 PeakResidentBytes();

/// Gives freed memory back to the system and starts a new peak.
void ResetPeakMemory();

/// The system's load average over the last minute, as a rough sign of noise.
QString LoadAverage();

/// The middle value (mean of the two middle ones for an even count); 0 for none.
double Median(QList<double> values);

/// The value that p percent of the values do not exceed; 0 for none.
double Percentile(QList<double> values, double p);

/// Milliseconds since the clock started, to the nanosecond.
inline double ElapsedMs(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

/// "median …, p95 …, worst … (n samples)" of values in milliseconds.
QString Figures(const QList<double>& values);

/// Measures the longest time the event loop left a short timer waiting.
class GapMeter : public QObject {
public:
    explicit GapMeter(QObject* parent = nullptr);
    void start();
    void stop();
    /// Longest interval between two ticks, in milliseconds.
    double worstMs() const { return double(m_worstNs) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_worstNs = 0;
};

/// Runs the event loop until done() holds, looking after every event, or until timeoutMs have
/// passed; false then. It blocks in the loop as the program does: a spinning wait would take the
/// processor the figures are about.
bool WaitInEventLoop(const std::function<bool()>& done, int timeoutMs);

/// Runs the event loop for ms milliseconds, blocking in it meanwhile.
void RunEventLoopFor(int ms);

/// Prints a line of figures at once, so that a long run shows how far it got.
void Print(const QString& text);

/// Writes bytes to the file, saying so when that fails.
void WriteFile(const QString& path, const QByteArray& bytes);

/// Writes the program's settings file, saying so when that fails.
void WriteSettingsFile(const QString& path, const Settings& settings);

/// The environment of a launched program: its own home below home, the paint log on, and the
/// offscreen platform, or X on display when one is given.
QProcessEnvironment ProgramEnvironment(const QString& home, const QString& display);

} // namespace korvex::bench
