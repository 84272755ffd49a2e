// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/ScriptRunner.h"
#include "nopidfd.h"
#include "platform/ProcessTree.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using namespace korvex;

namespace {

// Every child of this test carries this variable, so /proc tells which processes came from it.
const QByteArray TestTag =
    "KORVEX_CLEANUP_TEST=" + QByteArray::number(QCoreApplication::applicationPid());

QList<pid_t> ProcessesOfTheTest() { return FindRunProcesses(0, TestTag); }

// Parent shell with two background children, a child that started its own session and forked
// twice, and one that calls setsid and whose parent ends at once, so that it becomes init's:
// seven processes once all have started.
const QString Family = QStringLiteral("sleep 300 & sleep 300 & "
                                      "setsid sh -c 'sleep 300 & sleep 300' & "
                                      "sh -c 'setsid sleep 300 &'; "
                                      "echo ready; wait");

int Count(const QString& path, const QByteArray& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toInt();
    }
    return -1;
}

struct Usage {
    int fds = 0;
    int threads = 0;
    int rssKiB = 0;
};

Usage CurrentUsage()
{
    Usage u;
    u.fds = static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    u.threads = Count(QStringLiteral("/proc/self/status"), "Threads:");
    u.rssKiB = Count(QStringLiteral("/proc/self/status"), "VmRSS:");
    return u;
}

int EnvironmentCount(const char* name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}

} // namespace

class TestRunCleanup : public QObject {
    Q_OBJECT

    enum class End { Stop, TimeLimit, DestroyRunner };

    // Starts the family, waits until all of it runs, ends the run the given way and checks
    // that the outcome is reported and no process of the run is left.
    void endFamily(End end)
    {
        auto runner = std::make_unique<ScriptRunner>();
        QString out;
        int finished = 0;
        RunResult result;
        connect(runner.get(), &ScriptRunner::output, this,
                [&out](const QString& text, OutputStream) { out += text; });
        connect(runner.get(), &ScriptRunner::finished, this, [&](const RunResult& r) {
            result = r;
            ++finished;
        });
        RunRequest request;
        request.command = {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Family}};
        // Long enough for the whole family to be seen first on a loaded machine.
        request.timeLimitSeconds = end == End::TimeLimit ? 3 : 60;
        QVERIFY(runner->start(request));
        QTRY_COMPARE(out, QStringLiteral("ready\n"));
        QTRY_VERIFY(ProcessesOfTheTest().size() >= 7);
        switch (end) {
        case End::Stop:
            runner->stop();
            break;
        case End::TimeLimit:
            break;
        case End::DestroyRunner:
            runner.reset();
            // Every process has had SIGKILL by now; a busy machine may take a moment to end it.
            QTRY_COMPARE(ProcessesOfTheTest(), QList<pid_t>());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 10000);
        QCOMPARE(result.outcome,
                 end == End::Stop ? RunResult::Outcome::Stopped : RunResult::Outcome::TimedOut);
        QTRY_COMPARE(ProcessesOfTheTest(), QList<pid_t>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        const qsizetype eq = TestTag.indexOf('=');
        qputenv(TestTag.left(eq).constData(), TestTag.mid(eq + 1));
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("setsid")).isEmpty());
        QCOMPARE(ProcessesOfTheTest(), QList<pid_t>());
    }

    void cleanup()
    {
        // A failed check must not leave its sleeps to the next one.
        SignalRunProcesses(0, TestTag, SIGKILL);
    }

    void endsEveryProcessOfTheRun_data()
    {
        QTest::addColumn<int>("end");
        QTest::newRow("stop") << int(End::Stop);
        QTest::newRow("time limit") << int(End::TimeLimit);
        QTest::newRow("program closing") << int(End::DestroyRunner);
    }

    void endsEveryProcessOfTheRun()
    {
        QFETCH(int, end);
        endFamily(End(end));
    }

    // A process that ignores TERM and left the group is ended by the KILL that follows.
    void killsWhatIgnoresTerm()
    {
        ScriptRunner runner;
        int finished = 0;
        QString out;
        connect(&runner, &ScriptRunner::output, this,
                [&out](const QString& text, OutputStream) { out += text; });
        connect(&runner, &ScriptRunner::finished, this, [&finished] { ++finished; });
        RunRequest request;
        request.command = {
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("setsid sh -c \"trap '' TERM; while :; do sleep 1; done\" & "
                            "trap '' TERM; echo ready; while :; do sleep 1; done")}};
        QVERIFY(runner.start(request));
        QTRY_COMPARE(out, QStringLiteral("ready\n"));
        QTRY_VERIFY(ProcessesOfTheTest().size() >= 2);
        runner.stop();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 10000);
        QTRY_COMPARE(ProcessesOfTheTest(), QList<pid_t>());
    }

    // A process that ended and was reaped while its PID was known: the PID given to another
    // process (the kernel's last PID set back, which only root may do) is not signalled.
    void signalNeverReachesAReusedPid()
    {
        QProcess first;
        first.start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
        QVERIFY(first.waitForStarted());
        const ProcessId seen = CurrentProcess(static_cast<pid_t>(first.processId()));
        QVERIFY(seen.started != 0);
        QVERIFY(SignalProcess(seen, 0));
        first.kill();
        QVERIFY(first.waitForFinished());
        QVERIFY(!SignalProcess(seen, 0));
        // Start times count in clock ticks: the PID comes round again only after the tick the
        // first process started in, unless it is set back by hand as here.
        QTest::qWait(50);

        QProcess second;
        // Another process of the machine may take the PID first: a few tries.
        for (int attempt = 0; attempt < 20 && second.processId() != seen.pid; ++attempt) {
            if (second.state() != QProcess::NotRunning) {
                second.kill();
                second.waitForFinished();
            }
            QFile lastPid(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
            if (!lastPid.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
                lastPid.write(QByteArray::number(seen.pid - 1)) <= 0)
                QSKIP("this process may not choose the next PID");
            lastPid.close();
            second.start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
            QVERIFY(second.waitForStarted());
        }
        if (second.processId() != seen.pid)
            QSKIP("other processes kept taking the PID");
        QVERIFY(!SignalProcess(seen, SIGTERM));
        QVERIFY(!SignalProcess(seen, SIGTERM, true));
        QVERIFY(!second.waitForFinished(300));
        QCOMPARE(second.state(), QProcess::Running);
        QVERIFY(SignalProcess(CurrentProcess(seen.pid), SIGKILL));
        QVERIFY(second.waitForFinished());
    }

    // Where the kernel has no pidfds (their call answered as unknown by a seccomp filter in a
    // child of the test) the signal goes by kill(), after the same check of the start time.
    void signalWithoutPidfds()
    {
        QProcess target;
        target.start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
        QVERIFY(target.waitForStarted());
        const ProcessId seen = CurrentProcess(static_cast<pid_t>(target.processId()));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (!test::DenyPidfds())
                ::_exit(2);
            if (SignalProcess({seen.pid, seen.started + 1}, SIGTERM))
                ::_exit(4);
            ::_exit(SignalProcess(seen, SIGTERM) ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(target.waitForFinished(10000));
        QCOMPARE(target.exitStatus(), QProcess::CrashExit);
    }

    // Runs back to back, each stopped or ended by the time limit: none leaves a process.
    // KORVEX_ORPHAN_RUNS sets the number (default 6; the long test runs 100).
    void noOrphansOverManyRuns()
    {
        const int runs = EnvironmentCount("KORVEX_ORPHAN_RUNS", 6);
        int orphans = 0;
        for (int i = 0; i < runs; ++i) {
            endFamily(i % 2 == 0 ? End::Stop : End::TimeLimit);
            if (QTest::currentTestFailed())
                return;
            orphans += static_cast<int>(ProcessesOfTheTest().size());
        }
        qInfo("%d runs, %d processes left", runs, orphans);
        QCOMPARE(orphans, 0);
    }

    // Runs back to back, every second one stopped while its output streams: open files,
    // threads and memory come back to where they were after the first runs. Tolerance: no
    // file descriptor and no thread more; resident memory at most 8 MiB above (allocator
    // caches, the decoder's and batch's grown buffers). KORVEX_LOAD_RUNS sets the number
    // (default 60; the long test runs 500).
    void nothingGrowsOverManyRuns()
    {
        const int runs = EnvironmentCount("KORVEX_LOAD_RUNS", 60);
        const int warmUp = std::min(20, runs / 3);
        ScriptRunner runner;
        int finished = 0;
        qsizetype received = 0;
        connect(&runner, &ScriptRunner::output, this,
                [&received](const QString& text, OutputStream) { received += text.size(); });
        connect(&runner, &ScriptRunner::finished, this, [&finished] { ++finished; });
        Usage base;
        for (int i = 0; i < runs; ++i) {
            if (i == warmUp)
                base = CurrentUsage();
            const bool stopped = i % 2 == 1;
            RunRequest request;
            request.command = {QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"),
                                stopped ? QStringLiteral("yes 'a line of output that keeps coming'")
                                        : QStringLiteral("seq 1 20000; echo error >&2")}};
            received = 0;
            QVERIFY(runner.start(request));
            if (stopped) {
                QTRY_VERIFY(received > 0);
                runner.stop();
            }
            QTRY_COMPARE_WITH_TIMEOUT(finished, i + 1, 10000);
            if (!stopped)
                QCOMPARE(received, qsizetype(108894 + 6));
        }
        QTRY_COMPARE(ProcessesOfTheTest(), QList<pid_t>());
        // Deferred deletions of the finished runs first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const Usage end = CurrentUsage();
        qInfo("%d runs: fds %d -> %d, threads %d -> %d, resident %d -> %d KiB", runs, base.fds,
              end.fds, base.threads, end.threads, base.rssKiB, end.rssKiB);
        QVERIFY(end.fds <= base.fds);
        QVERIFY(end.threads <= base.threads);
#ifdef KORVEX_SANITIZE
        QSKIP("AddressSanitizer holds freed memory back to catch its use, so it stays resident; "
              "its leak check counts instead");
#endif
        QVERIFY(end.rssKiB <= base.rssKiB + 8 * 1024);
    }
};

KORVEX_TEST_MAIN(TestRunCleanup)
#include "tst_runcleanup.moc"
