// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BenchUtil.h"

#include "core/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp, so children inherit this process's environment, including the HOME the
// benchmarks set.
extern char** environ;

namespace korvex::bench {

namespace {

// The GapMeter's timer interval; a worst gap well above 5 ms shows the event loop was kept busy.
constexpr int GapTickMs = 5;

// Reads a field of /proc/self/status by name. "VmRSS:   12345 kB" gives 12345 * 1024 bytes.
// Returns 0 when the file cannot be opened or the field is missing.
qint64 StatusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

double Milliseconds(const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; }

ChildTimes RunChild(const QStringList& argv, bool toPipe, int pipeSize = 0)
{
    // bytes keeps the encoded strings alive, and args points into them, so both must outlive the
    // spawn call.
    std::vector<QByteArray> bytes;
    for (const QString& a : argv)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> args;
    for (QByteArray& b : bytes)
        args.push_back(b.data());
    args.push_back(nullptr);

    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the child; only the dup2 copy on descriptor 1 reaches
    // it.
    if (toPipe && pipe2(fds, O_CLOEXEC) != 0)
        return {};
    if (toPipe && pipeSize > 0)
        fcntl(fds[0], F_SETPIPE_SZ, pipeSize);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null either way, so a child that reads it gets end of file at
    // once.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (toPipe)
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so the wall time includes starting the process.
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ChildTimes times;
    if (toPipe) {
        // The parent closes its write end, so read returns 0 once every process holding the pipe
        // has closed it.
        close(fds[1]);
        if (failed == 0) {
            std::vector<char> buffer(1 << 20);
            ssize_t n = 0;
            // Reads until end of file, retrying on EINTR; a negative n adds nothing to the byte
            // count.
            while ((n = read(fds[0], buffer.data(), buffer.size())) > 0 ||
                   (n < 0 && errno == EINTR))
                times.bytes += std::max<ssize_t>(n, 0);
        }
        close(fds[0]);
    }
    // When the spawn fails, the times stay at zero and nothing is waited for.
    if (failed != 0)
        return times;
    int status = 0;
    rusage usage{};
    // wait4 is retried on EINTR. Its rusage covers the child and the descendants it waited for.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // The clock stops only after the child is reaped, so the wall time includes draining the pipe.
    times.wallMs = ElapsedMs(clock);
    times.cpuMs = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
    return times;
}

} // namespace

ChildTimes RunToDevNull(const QStringList& argv) { return RunChild(argv, false); }

ChildTimes RunToPipe(const QStringList& argv, int pipeSize)
{
    return RunChild(argv, true, pipeSize);
}

CpuTimes CpuNow()
{
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return {Milliseconds(self.ru_utime) + Milliseconds(self.ru_stime),
            Milliseconds(children.ru_utime) + Milliseconds(children.ru_stime)};
}

QString LoadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // The first field of /proc/loadavg; "?" when the file cannot be read.
    return QString::fromLatin1(load.readAll().split(' ').value(0));
}

qint64 ResidentBytes() { return StatusField("VmRSS"); }

qint64 PeakResidentBytes() { return StatusField("VmHWM"); }

void ResetPeakMemory()
{
    // Hands free heap memory back to the system, so the resident size can drop before the new peak
    // starts.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // "5" resets the peak resident size to the current one.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double Median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // An even count averages the middle pair, so {1, 2, 3, 4} gives (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: for 20 values and p 95, ceil(19) - 1 = 18, the 19th smallest value. p 100
    // gives the largest, and p 0 gives -1, which the clamp turns into the smallest.
    const auto at = qsizetype(std::ceil(p / 100.0 * double(values.size()))) - 1;
    return values[std::clamp<qsizetype>(at, 0, values.size() - 1)];
}

QString Figures(const QList<double>& values)
{
    return QStringLiteral("median %1 ms, p95 %2 ms, worst %3 ms (%4 samples)")
        .arg(Median(values), 0, 'f', 1)
        .arg(Percentile(values, 95), 0, 'f', 1)
        .arg(Percentile(values, 100), 0, 'f', 1)
        .arg(values.size());
}

GapMeter::GapMeter(QObject* parent) : QObject(parent)
{
    // A precise timer keeps the ticks near 5 ms, so the gaps measure the event loop rather than
    // the timer's coarseness.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(GapTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 now = m_clock.nsecsElapsed();
        // The first tick is measured from start(), where the last tick time is set to 0.
        m_worstNs = std::max(m_worstNs, now - m_lastNs);
        m_lastNs = now;
    });
}

void GapMeter::start()
{
    // The worst gap and the clock are reset before the timer starts, so the first tick measures
    // from a fresh clock.
    m_worstNs = 0;
    m_clock.start();
    m_lastNs = 0;
    m_timer.start();
}

void GapMeter::stop() { m_timer.stop(); }

void Print(const QString& text)
{
    // Flushed at once, so progress shows even when the output goes to a pipe or a file.
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        Print(QStringLiteral("cannot write %1").arg(path));
}

bool WaitInEventLoop(const std::function<bool()>& done, int timeoutMs)
{
    // Wakes the loop to look at the clock when nothing else happens.
    QTimer wake;
    // The 5 ms ticks wake WaitForMoreEvents, so the timeout is checked even when no other event
    // comes.
    wake.start(5);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        // Blocks until an event arrives instead of spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void RunEventLoopFor(int ms)
{
    // done never holds, so this always runs the full ms and returns false.
    WaitInEventLoop([] { return false; }, ms);
}

void WriteSettingsFile(const QString& path, const Settings& settings)
{
    if (const Expected<void> saved = SaveSettings(path, settings); !saved)
        Print(saved.error().message());
}

QProcessEnvironment ProgramEnvironment(const QString& home, const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    // Turns Qt's widget paint logging on in the launched program.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    if (display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    return env;
}

} // namespace korvex::bench
