// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ScriptApp.h"
#include "exec/ScriptRunner.h"
#include "testutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

using namespace korvex;

namespace {

// Copies its input file to standard output byte for byte.
const QByteArray CatScript = "BEGIN { RS = \"^$\"; ORS = \"\" } { print }\n";

// Everything one run delivered.
struct Capture {
    // Text from every chunk not tagged Error, each chunk decoded from UTF-8 on its own and
    // appended in arrival order.
    QString out;
    // Text from chunks tagged OutputStream::Error, decoded and appended the same way as out.
    QString err;
    // Stream tag of each chunk in arrival order; tests only check that an Error chunk appeared.
    QList<OutputStream> streams;
    // Counts finished() signals; one run must raise it exactly once, and a reused runner with the
    // same Capture must reach 2 after two runs.
    int finishedCount = 0;
    // Holds the RunResult of the latest finished(), so after a second run it describes that run
    // only.
    RunResult result;
    // Starts true so that a false value proves the finished handler ran and saw the runner already
    // idle.
    bool runningWhenFinished = true;

    // Connect at most once per runner, or every chunk and every finished() would be counted twice.
    // The lambdas capture this, so the Capture must stay alive while the runner can still emit;
    // the runner as context drops the connections when the runner is destroyed.
    void attach(ScriptRunner& runner)
    {
        // Each chunk is decoded on its own, so a multi-byte character split across two chunks
        // would turn into replacement characters here; the UTF-8 border rows in decodesOutput
        // depend on the runner never emitting such a split.
        QObject::connect(&runner, &ScriptRunner::output, &runner,
                         [this](const QByteArray& text, OutputStream stream) {
                             (stream == OutputStream::Error ? err : out) += QString::fromUtf8(text);
                             streams.append(stream);
                         });
        QObject::connect(&runner, &ScriptRunner::finished, &runner,
                         [this, &runner](const RunResult& r) {
                             result = r;
                             // Read inside the handler, so a test can require the runner to report
                             // idle already at the moment finished() is emitted.
                             runningWhenFinished = runner.isRunning();
                             ++finishedCount;
                         });
    }
};

// True while the process exists and is not a zombie waiting for its parent.
bool ProcessAlive(qint64 pid)
{
    // Reads the Linux /proc entry; once the process is gone and reaped the open fails and the
    // result is false.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name sits in parentheses and may itself hold ')' or blanks, so the last ')' is
    // used; the state letter follows ") ", e.g. "812 (sleep) S 1 ..." gives 'S' at close + 2.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) != "Z";
}

} // namespace

// Each test builds its own ScriptRunner, while all tests share one temporary folder whose files
// are overwritten from test to test.
class TestScriptRunner : public QObject {
    Q_OBJECT

private:
    // Removed with all its contents when the test object is destroyed.
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Returns the full path, which is what gets handed to the interpreter.
    QString writeScript(const QString& name, const QByteArray& text)
    {
        korvex::test::WriteFile(path(name), text);
        return path(name);
    }

    // Every call writes the same script.awk, so a later call replaces the earlier script file. -b
    // makes gawk treat input as bytes, so CatScript passes bytes through unchanged whatever the
    // locale; extraArgs follow the script file and so become gawk's input operands.
    RunRequest gawkRequest(const QByteArray& script, const QStringList& extraArgs = {})
    {
        RunRequest request;
        request.command = {test::Gawk(),
                           QStringList{QStringLiteral("-b"), QStringLiteral("-f"),
                                       writeScript(QStringLiteral("script.awk"), script)} +
                               extraArgs};
        return request;
    }

    // Runs to the end; fails the test when finished() does not come within timeoutMs.
    void runToEnd(ScriptRunner& runner, Capture& capture, const RunRequest& request,
                  int timeoutMs = 60000)
    {
        // Connect before start() so that no signal of the run can be missed.
        capture.attach(runner);
        QVERIFY(runner.start(request));
        // QTRY spins the event loop while polling, which is how queued output and finished()
        // signals get delivered here.
        QTRY_COMPARE_WITH_TIMEOUT(capture.finishedCount, 1, timeoutMs);
        QVERIFY(!capture.runningWhenFinished);
        QVERIFY(!runner.isRunning());
    }

    // The pid a script's child wrote to the file, once it is there.
    void waitForPid(const QString& pidFile, qint64& pid)
    {
        // Waits because the background shell writes the file on its own schedule; trimmed() drops
        // the newline that echo adds.
        QTRY_VERIFY(!korvex::test::ReadFile(pidFile).trimmed().isEmpty());
        pid = korvex::test::ReadFile(pidFile).trimmed().toLongLong();
        // A partly written or unparsable file gives 0 from toLongLong, which this check rejects.
        QVERIFY(pid > 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Most tests run gawk, so the whole run stops here if it cannot be found.
        QVERIFY2(!test::Gawk().isEmpty(), "gawk is needed");
    }

    void reportLine_data()
    {
        // The outcome is stored as an int and cast back to RunResult::Outcome in reportLine.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        using O = RunResult::Outcome;
        QTest::newRow("success") << int(O::Exited) << 0
                                 << QStringLiteral("Script was successfully processed!");
        QTest::newRow("return code")
            << int(O::Exited) << 2 << QStringLiteral("Error processing script - return code = 2!");
        QTest::newRow("time limit")
            << int(O::TimedOut) << 0
            << QStringLiteral("Error processing script - stopped after the time limit of 7 s!");
        QTest::newRow("stopped") << int(O::Stopped) << 0
                                 << QStringLiteral(
                                        "Error processing script - stopped by the user!");
        QTest::newRow("failed start") << int(O::FailedToStart) << 0
                                      << QStringLiteral("Error: The program x is not installed.");
    }

    void reportLine()
    {
        QFETCH(int, outcome);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        RunResult result;
        result.outcome = RunResult::Outcome(outcome);
        result.exitCode = exitCode;
        // Every row gets the same time limit and error text; rows whose expected line omits them
        // show that ReportLine reads each field only for its own outcome.
        result.timeLimitSeconds = 7;
        result.error = QStringLiteral("The program x is not installed.");
        QCOMPARE(ReportLine(result), expected);
    }

    void deliversOutputWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pipeSize");
        QTest::newRow("nothing") << 0 << 16384;
        QTest::newRow("one chunk") << 4096 << 16384;
        // 10000 bytes ends partway into a read, so the last partial piece must be delivered too.
        QTest::newRow("chunks and a rest") << 10000 << 16384;
        // 10 MB through a 16 KiB pipe fills the pipe hundreds of times, so the runner must keep
        // draining it while the child runs.
        QTest::newRow("10 MB through a small pipe") << 10 * 1024 * 1024 << 16384;
        QTest::newRow("10 MB through a large pipe") << 10 * 1024 * 1024 << 1024 * 1024;
    }

    // More than the pipe holds neither blocks nor gets cut: all arrives, in order.
    void deliversOutputWhole()
    {
        QFETCH(int, size);
        QFETCH(int, pipeSize);
        QByteArray content;
        content.reserve(size);
        for (int line = 0; content.size() < size; ++line)
            content += QByteArray::number(line).rightJustified(9, '0') + '\n';
        content.truncate(size);
        korvex::test::WriteFile(path(QStringLiteral("input.txt")), content);

        ScriptRunner runner;
        Capture capture;
        RunRequest request = gawkRequest(CatScript, {path(QStringLiteral("input.txt"))});
        request.pipeSize = pipeSize;
        runToEnd(runner, capture, request, 30000);
        QCOMPARE(capture.result.outcome, RunResult::Outcome::Exited);
        QCOMPARE(capture.result.exitCode, 0);
        // Sizes are compared first, and the content with QVERIFY, so that a failure does not print
        // megabytes of text.
        QCOMPARE(capture.out.size(), content.size());
        // The content is ASCII digits and newlines, so Latin-1 decoding gives the exact expected
        // text.
        QVERIFY(capture.out == QString::fromLatin1(content));
        QVERIFY(capture.err.isEmpty());
    }

    void decodesOutput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("LF") << QByteArray("one\ntwo\n") << QStringLiteral("one\ntwo\n");
        // CR LF pairs become LF, while a CR not followed by LF is kept as it is.
        QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\n") << QStringLiteral("one\ntwo\n");
        QTest::newRow("lone CR") << QByteArray("one\rtwo\n") << QStringLiteral("one\rtwo\n");
        // These bytes are not valid UTF-8; the row fixes which characters the runner's fallback
        // decoding must give for them.
        QTest::newRow("console bytes")
            << QByteArray("\x84 \x94 \x15\n") << QStringLiteral("ä ö §\n");
        QTest::newRow("UTF-8") << QByteArray("Grüße ✓ 😀\n") << QStringLiteral("Grüße ✓ 😀\n");
        // Each zero byte comes out as U+2400, the visible symbol for NUL, instead of ending or
        // dropping the text.
        QTest::newRow("zero bytes")
            << QByteArray("a\0b\0\n", 5) << QStringLiteral("a\u2400b\u2400\n");
        // 30000 three-byte characters make 90000 bytes, so reads of any size not a multiple of
        // three cut some character in two.
        QTest::newRow("UTF-8 across chunk borders")
            << QByteArray("✓").repeated(30000) << QStringLiteral("✓").repeated(30000);
        // A read ending between a CR and its LF must not leave a lone CR in the decoded text.
        QTest::newRow("CR LF across chunk borders")
            << QByteArray("x\r\n").repeated(30000) << QStringLiteral("x\n").repeated(30000);
    }

    void decodesOutput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        korvex::test::WriteFile(path(QStringLiteral("bytes.bin")), bytes);
        ScriptRunner runner;
        Capture capture;
        runToEnd(runner, capture, gawkRequest(CatScript, {path(QStringLiteral("bytes.bin"))}));
        QCOMPARE(capture.out, expected);
    }

    void reportsHowTheScriptEnded_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("report");
        QTest::newRow("success") << QByteArray("BEGIN { print \"out\" }") << 0
                                 << QStringLiteral("Script was successfully processed!");
        QTest::newRow("exit code 2")
            << QByteArray("BEGIN { print \"out\"; exit 2 }") << 2
            << QStringLiteral("Error processing script - return code = 2!");
        // fflush() pushes "out" into the pipe before the process signals itself, so the output is
        // not lost with its buffer.
        QTest::newRow("killed") << QByteArray("BEGIN { print \"out\"; fflush(); "
                                              "system(\"kill -KILL \" PROCINFO[\"pid\"]) }")
                                << 137
                                << QStringLiteral("Error processing script - return code = 137!");
        QTest::newRow("terminated")
            << QByteArray("BEGIN { print \"out\"; fflush(); "
                          "system(\"kill -TERM \" PROCINFO[\"pid\"]) }")
            << 143 << QStringLiteral("Error processing script - return code = 143!");
    }

    void reportsHowTheScriptEnded()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, exitCode);
        QFETCH(QString, report);
        ScriptRunner runner;
        Capture capture;
        runToEnd(runner, capture, gawkRequest(script));
        QCOMPARE(capture.out, QStringLiteral("out\n"));
        // A run ended by a signal still counts as Exited, with the shell-style code in exitCode.
        QCOMPARE(capture.result.outcome, RunResult::Outcome::Exited);
        QCOMPARE(capture.result.exitCode, exitCode);
        QCOMPARE(ReportLine(capture.result), report);
    }

    void deliversErrorOutputApart()
    {
        ScriptRunner runner;
        Capture capture;
        // stdout is flushed before the stderr write, so both chunks surely reach their streams
        // before exit 1.
        runToEnd(runner, capture,
                 gawkRequest("BEGIN { print \"to out\"; fflush(); "
                             "print \"to err\" > \"/dev/stderr\"; exit 1 }"));
        QCOMPARE(capture.out, QStringLiteral("to out\n"));
        QCOMPARE(capture.err, QStringLiteral("to err\n"));
        // The stream tag, not just the text, must mark the chunk as error output.
        QVERIFY(capture.streams.contains(OutputStream::Error));
        QCOMPARE(capture.result.exitCode, 1);
    }

    // The child has no input stream: a script reading standard input ends at once.
    void childHasNoInput()
    {
        ScriptRunner runner;
        Capture capture;
        // Only "0" comes out: the main rule never runs because standard input gives no records,
        // and with an open input gawk would wait until the 60 s timeout.
        runToEnd(runner, capture, gawkRequest("{ print \"read:\" $0 } END { print NR }"));
        QCOMPARE(capture.out, QStringLiteral("0\n"));
    }

    // Whatever this process blocks, the script starts with no signal blocked, and with SIGPIPE
    // at its default even where this process ignores it: a script writing into a closed pipe
    // ends by SIGPIPE, as in a shell.
    void childStartsWithSignalsAtTheirDefaults()
    {
        // SIGPIPE is ignored and SIGUSR1 blocked in this process just for this test; the old
        // action and mask are kept for the scope guard.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction pipeAction {};
        ::sigaction(SIGPIPE, &ignore, &pipeAction);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        sigset_t mask;
        ::pthread_sigmask(SIG_BLOCK, &blocked, &mask);
        // The guard also restores on early return, which a failing QCOMPARE causes.
        const auto restore = qScopeGuard([&] {
            ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
            ::sigaction(SIGPIPE, &pipeAction, nullptr);
        });
        RunRequest request;
        // exec makes grep replace the shell, so /proc/self/status shows the signal state the
        // script started with; a blocked mask and ignored signals both survive exec.
        request.command = {QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"),
                            QStringLiteral("exec grep -E '^Sig(Blk|Ign)' /proc/self/status")}};
        ScriptRunner runner;
        Capture capture;
        runToEnd(runner, capture, request);
        // grep prints matches in file order, and SigBlk comes before SigIgn in the status file.
        const QStringList lines = capture.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const auto signalSet = [&lines](int i) {
            // Each line looks like "SigBlk:\t0000000000000000"; the hex after the tab is a mask
            // where bit n-1 stands for signal n.
            return lines[i].section(u'\t', 1).toULongLong(nullptr, 16);
        };
        // The C library's own signals (32 and 33) stay out: its spawn leaves them ignored.
        QCOMPARE(signalSet(0) & 0x7fffffff, 0U);
        // SIGPIPE is 13 on Linux, so its bit is 1 << 12.
        QCOMPARE(signalSet(1) & (1U << (SIGPIPE - 1)), 0U);
    }

    void runsInTheWorkingFolder()
    {
        // A folder name with a blank checks that the working folder is passed as one path.
        const QString folder = path(QStringLiteral("work dir"));
        korvex::test::WriteFile(folder + QStringLiteral("/marker.txt"), "found\n");
        // The relative name resolves against the working folder, while the script file itself is
        // given by full path.
        RunRequest request = gawkRequest("BEGIN { getline line < \"marker.txt\"; print line }");
        request.workingDir = folder;
        ScriptRunner runner;
        Capture capture;
        runToEnd(runner, capture, request);
        QCOMPARE(capture.out, QStringLiteral("found\n"));
    }

    void timeLimitEndsTheScriptAndItsChildren_timing_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // Both rows write the pid of the background sleep here; the test removes the file before
        // each run.
        const QString pidFile = path(QStringLiteral("child.pid"));
        // gawk gets the program text as its only argument, without -f.
        QTest::newRow("gawk waiting for a child")
            << test::Gawk()
            << QStringList{QStringLiteral("BEGIN { print \"before\"; fflush(); "
                                          "system(\"sleep 30 & echo $! > '%1'; wait\") }")
                               .arg(pidFile)};
        // Only the KILL that follows the TERM ends these.
        QTest::newRow("shell ignoring TERM")
            << QStringLiteral("/bin/sh")
            << QStringList{QStringLiteral("-c"),
                           QStringLiteral("trap '' TERM; echo before; sleep 30 & echo $! > '%1'; "
                                          "wait; wait")
                               .arg(pidFile)};
    }

    // Timing: the run ends no sooner than the limit.
    void timeLimitEndsTheScriptAndItsChildren_timing()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const QString pidFile = path(QStringLiteral("child.pid"));
        QFile::remove(pidFile);
        RunRequest request;
        request.command = {program, arguments};
        // The 1 s limit is far below the 30 s sleep, so only the runner's stop can end the run in
        // time.
        request.timeLimitSeconds = 1;
        ScriptRunner runner;
        Capture capture;
        QElapsedTimer clock;
        clock.start();
        runToEnd(runner, capture, request);
        QCOMPARE(capture.result.outcome, RunResult::Outcome::TimedOut);
        QCOMPARE(ReportLine(capture.result),
                 QStringLiteral("Error processing script - stopped after the time limit of 1 s!"));
        QCOMPARE(capture.out, QStringLiteral("before\n"));
        // Shows the run did not end before the limit passed.
        QVERIFY(clock.elapsed() >= 1000);
        qint64 child = 0;
        waitForPid(pidFile, child);
        // Retried because the background sleep may die shortly after finished(); the limit must
        // end it too, not only the direct child.
        QTRY_VERIFY(!ProcessAlive(child));
    }

    void stopEndsTheRun()
    {
        const QString pidFile = path(QStringLiteral("stop.pid"));
        ScriptRunner runner;
        Capture capture;
        capture.attach(runner);
        QVERIFY(
            runner.start(gawkRequest(QStringLiteral("BEGIN { print \"first\"; fflush(); "
                                                    "system(\"sleep 30 & echo $! > '%1'; wait\") }")
                                         .arg(pidFile)
                                         .toUtf8())));
        // Output arrives while the script still runs.
        QTRY_COMPARE(capture.out, QStringLiteral("first\n"));
        qint64 child = 0;
        waitForPid(pidFile, child);
        // The pid file exists, so the script is surely inside system() when checked.
        QVERIFY(runner.isRunning());
        // A second start() while running is refused and must not add a finished() signal, as the
        // count of 1 below shows.
        QVERIFY(!runner.start(gawkRequest("BEGIN { print \"second\" }")));
        runner.stop();
        QTRY_COMPARE(capture.finishedCount, 1);
        QCOMPARE(capture.result.outcome, RunResult::Outcome::Stopped);
        QCOMPARE(ReportLine(capture.result),
                 QStringLiteral("Error processing script - stopped by the user!"));
        // Nothing was emitted after "first", so stopping cut the script short.
        QCOMPARE(capture.out, QStringLiteral("first\n"));
        QTRY_VERIFY(!ProcessAlive(child));

        // The runner is free again and reports the next run once.
        QVERIFY(runner.start(gawkRequest("BEGIN { print \"second\" }")));
        QTRY_COMPARE(capture.finishedCount, 2);
        QCOMPARE(capture.out, QStringLiteral("first\nsecond\n"));
        QCOMPARE(capture.result.outcome, RunResult::Outcome::Exited);
    }

    // A child left running in the background keeps the output pipe open; the run still ends
    // with the script, not with the child.
    void endsWithTheScriptNotWithItsBackgroundChild()
    {
        const QString pidFile = path(QStringLiteral("background.pid"));
        ScriptRunner runner;
        Capture capture;
        // The background sleep inherits gawk's stdout, keeping the pipe's write end open after
        // gawk exits.
        runToEnd(runner, capture,
                 gawkRequest(QStringLiteral("BEGIN { system(\"sleep 30 & echo $! > '%1'\"); "
                                            "print \"done\" }")
                                 .arg(pidFile)
                                 .toUtf8()));
        QCOMPARE(capture.out, QStringLiteral("done\n"));
        QCOMPARE(ReportLine(capture.result), QStringLiteral("Script was successfully processed!"));
        qint64 child = 0;
        waitForPid(pidFile, child);
        ::kill(pid_t(child), SIGKILL);
    }

    void destroyingTheRunnerEndsTheChild()
    {
        const QString pidFile = path(QStringLiteral("destroy.pid"));
        // Held by unique_ptr so the runner can be destroyed while its run is still going.
        auto runner = std::make_unique<ScriptRunner>();
        QVERIFY(runner->start(
            gawkRequest(QStringLiteral("BEGIN { system(\"sleep 30 & echo $! > '%1'; wait\") }")
                            .arg(pidFile)
                            .toUtf8())));
        qint64 child = 0;
        waitForPid(pidFile, child);
        // No Capture is attached; what matters is only that destroying the runner ends the sleep.
        runner.reset();
        QTRY_VERIFY(!ProcessAlive(child));
    }

    void failedStartIsReported_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("workingDir");
        QTest::addColumn<QString>("reason");
        // A shell script written as plain text, which the row expects to be refused as not
        // executable.
        const QString notExecutable = path(QStringLiteral("plain.txt"));
        korvex::test::WriteFile(notExecutable, "#!/bin/sh\necho no\n");
        const QString missingDir = path(QStringLiteral("no such folder"));
        QTest::newRow("missing interpreter") << path(QStringLiteral("missing/gawk")) << QString()
                                             << QStringLiteral("The program %1 does not exist.")
                                                    .arg(path(QStringLiteral("missing/gawk")));
        QTest::newRow("interpreter not on the path")
            << QStringLiteral("no-such-interpreter-here") << QString()
            << QStringLiteral("The program no-such-interpreter-here is not installed.");
        QTest::newRow("not executable")
            << notExecutable << QString()
            << QStringLiteral("The program %1 is not executable.").arg(notExecutable);
        QTest::newRow("folder as interpreter")
            << m_dir.path() << QString()
            << QStringLiteral("The program %1 is not executable.").arg(m_dir.path());
        // gawk exists here; only the missing working folder can make the start fail.
        QTest::newRow("missing working folder")
            << test::Gawk() << missingDir
            << QStringLiteral("Working folder not found: ") + missingDir;
    }

    void failedStartIsReported()
    {
        QFETCH(QString, program);
        QFETCH(QString, workingDir);
        QFETCH(QString, reason);
        RunRequest request;
        // The argument never runs in these rows, so out must stay empty.
        request.command = {program, {QStringLiteral("BEGIN { print \"ran\" }")}};
        request.workingDir = workingDir;
        ScriptRunner runner;
        Capture capture;
        capture.attach(runner);
        // start() accepts the request even though the program cannot start; the failure comes only
        // through finished().
        QVERIFY(runner.start(request));
        // Reported later, so that the caller has returned from start() first.
        QCOMPARE(capture.finishedCount, 0);
        // The runner counts as running until the queued failure report is delivered.
        QVERIFY(runner.isRunning());
        QTRY_COMPARE(capture.finishedCount, 1);
        QVERIFY(!runner.isRunning());
        QCOMPARE(capture.result.outcome, RunResult::Outcome::FailedToStart);
        QCOMPARE(capture.result.error, reason);
        QCOMPARE(ReportLine(capture.result), QStringLiteral("Error: ") + reason);
        QVERIFY(capture.out.isEmpty());
        QVERIFY(capture.err.isEmpty());
    }

    void oddFileNamesStayOneArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << QStringLiteral("my input file.txt");
        QTest::newRow("quotes") << QStringLiteral("say \"hi\" 'there'.txt");
        // Through a shell this name would split into two commands and create the file pwned.
        QTest::newRow("semicolon") << QStringLiteral("a;touch pwned;b.txt");
        // Through a shell this name would run touch twice, once by $() and once by backticks.
        QTest::newRow("command substitution") << QStringLiteral("a$(touch pwned)`touch pwned`.txt");
        QTest::newRow("line break") << QStringLiteral("two\nlines.txt");
    }

    void oddFileNamesStayOneArgument()
    {
        QFETCH(QString, name);
        const QString folder = path(QStringLiteral("odd"));
        const QString input = folder + u'/' + name;
        // The script path holds a semicolon and $(x) as well, so it too must stay one argument.
        const QString script = folder + QStringLiteral("/script ; $(x).awk");
        korvex::test::WriteFile(input, "");
        // printf adds no newline, so the output is exactly ARGC, a bar and ARGV[1].
        korvex::test::WriteFile(script, "BEGIN { printf \"%d|%s\", ARGC, ARGV[1] }");
        // Only the interpreter path is changed; BuildCommand turns the app, script and input into
        // the argument list.
        ScriptApp app = DefaultApp();
        app.Path = test::Gawk();
        ScriptRunner runner;
        Capture capture;
        RunRequest request;
        request.command = BuildCommand(app, script, input);
        request.workingDir = folder;
        runToEnd(runner, capture, request);
        // ARGC of 2 means exactly one operand, and ARGV[1] equal to the full input path means the
        // name was not split.
        QCOMPARE(capture.out, QStringLiteral("2|") + input);
        QCOMPARE(capture.result.exitCode, 0);
        // pwned would be made in the working folder if any part of a name had been run by a shell.
        QVERIFY(!QFile::exists(folder + QStringLiteral("/pwned")));
    }
};

// Supplies main() for this test class; the .moc include below is needed because Q_OBJECT is
// declared in a .cpp file.
KORVEX_TEST_MAIN(TestScriptRunner)
#include "tst_scriptrunner.moc"
