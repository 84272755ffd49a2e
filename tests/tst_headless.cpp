// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "exec/JobLog.h"
#include "platform/IniFile.h"
#include "testutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <memory>

using namespace korvex;

namespace {

QString Program(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// A process that is gone, or a zombie that its new parent has not yet reaped.
bool ProcessEnded(const QByteArray& pid)
{
    // Reads the kernel's status line for the process; when the file can't be opened, the process
    // no longer exists and counts as ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The command name sits in parentheses and may itself hold ')' or spaces, so the last ')' is
    // used and the state letter is two bytes after it. For "1234 (sleep) S 1 ...", close is 11 and
    // mid(13, 1) is "S", so the result is false.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// Result of run(). When the child outlives the 60 s limit, the defaults stay as they are: exit
// code -1 and zero milliseconds. Any check on the exit code then fails.
struct Finished {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QByteArray out;
    QByteArray err;
    qint64 milliseconds = 0;
};

} // namespace

// korvex started as a child without any display: no DISPLAY, no WAYLAND_DISPLAY, no
// QT_QPA_PLATFORM. QT_DEBUG_PLUGINS makes any plugin Qt loads show on the error stream, which
// the tests compare byte for byte with what the interpreter wrote.
class TestHeadless : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function, so every test starts with a fresh folder and
    // fresh settings.
    void init();
    void runsThroughItsApplication_data();
    void runsThroughItsApplication();
    void failsClearly_data();
    void failsClearly();
    void largeOutputPassesUnchanged();
    void timeLimitEndsEveryProcess_timed_data();
    void timeLimitEndsEveryProcess_timed();
    void signalToKorvexEndsTheRun();
    void seriesPassesOutputsWholeInOrder();
    void resumeAfterKillRepeatsNoSuccess();
    void helpListsTheOptions_data();
    void helpListsTheOptions();
    void loadsNoWindowLibrary_data();
    void loadsNoWindowLibrary();

private:
    // Every file a test touches lies under the temporary folder, and this gives its absolute path.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString scriptDir() const { return path(QStringLiteral("scripts")); }
    void writeSettings(const QString& awkPath, int waitSeconds);
    // The extra environment is inserted last, so its keys override the ones start() sets itself.
    std::unique_ptr<QProcess> start(const QStringList& arguments,
                                    const QProcessEnvironment& extra = {});
    Finished run(const QStringList& arguments);

    // Replaced in each init(). Destroying the previous QTemporaryDir removes the previous test's
    // folder with it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHeadless::init()
{
    // The XXXXXX is replaced by a unique suffix, so each test gets a folder of its own below
    // test::HomePath().
    m_dir = std::make_unique<QTemporaryDir>(test::HomePath() + QStringLiteral("/run-XXXXXX"));
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(scriptDir()));
    // Skipping here skips the test function that init() was called for.
    if (Program("gawk").isEmpty() || Program("perl").isEmpty())
        QSKIP("gawk and perl are needed");
    // Default settings carry no WaitTime key. Tests that need another interpreter path or a time
    // limit call writeSettings again.
    writeSettings(Program("gawk"), 0);
}

// The applications AWK and Perl with the script folder; waitSeconds 0 leaves the key out.
void TestHeadless::writeSettings(const QString& awkPath, int waitSeconds)
{
    Settings settings;
    // Starts from DefaultApp() and changes only the interpreter path and the script folder; name,
    // extensions and command line stay as DefaultApp() gives them.
    ScriptApp awk = DefaultApp();
    awk.Path = awkPath;
    awk.ScriptDir = scriptDir();
    ScriptApp perl;
    perl.Name = QStringLiteral("Perl");
    perl.Path = Program("perl");
    perl.Extensions = QStringLiteral("pl,pm");
    // Placeholders that the run fills in with the script and the input file.
    perl.CmdLine = QStringLiteral("%scriptfile% %inputfile%");
    perl.ScriptDir = scriptDir();
    // This order is the order the failsClearly row for an unknown application expects in its
    // message: "AWK, Perl".
    settings.ScriptApps = {awk, perl};
    // Lies below the folder that start() sets as XDG_CONFIG_HOME for the child. The help test
    // expects this relative path in its text.
    const QString ini = path(QStringLiteral("config/korvex.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
    test::StoreSettings(ini, settings);
    // The key is written after StoreSettings so that it overrides whatever StoreSettings wrote.
    // The timed test reads it back as "time limit of 1 s".
    if (waitSeconds > 0) {
        IniFile file(ini);
        file.writeInteger(QStringLiteral("Config"), QStringLiteral("WaitTime"), waitSeconds);
        QVERIFY(file.save());
    }
}

std::unique_ptr<QProcess> TestHeadless::start(const QStringList& arguments,
                                              const QProcessEnvironment& extra)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display variable and no platform chosen, a build that needed a window system would
    // fail or load a platform plugin. QT_DEBUG_PLUGINS would then show that plugin on the error
    // stream.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    // English messages by default. The help test's German row switches language with -lang:de
    // instead.
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    environment.insert(extra);
    process->setProcessEnvironment(environment);
    // Relative arguments such as "scripts/ok.awk" resolve against the temporary folder's root.
    process->setWorkingDirectory(m_dir->path());
    // Standard input stays an open pipe: a script that read it would wait for ever.
    process->start(test::KorvexBinary(), arguments);
    // Returns without waiting, so callers can signal or kill the child while it runs.
    return process;
}

Finished TestHeadless::run(const QStringList& arguments)
{
    // Timing starts before the child is launched, so milliseconds includes start-up.
    QElapsedTimer clock;
    clock.start();
    const auto process = start(arguments);
    Finished finished;
    // Sixty seconds, then the child is killed. The returned Finished keeps its defaults, which
    // makes the caller's comparisons fail instead of hanging.
    if (!process->waitForFinished(60000)) {
        process->kill();
        process->waitForFinished();
        return finished;
    }
    finished.milliseconds = clock.elapsed();
    finished.exitCode = process->exitCode();
    finished.status = process->exitStatus();
    // QProcess keeps reading while waitForFinished waits, so even 16 MB of output is available
    // here in full.
    finished.out = process->readAllStandardOutput();
    finished.err = process->readAllStandardError();
    return finished;
}

void TestHeadless::runsThroughItsApplication_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    // With input "x\ny\n" this prints "line:x\nline:y\n", writes "done" to standard error and
    // exits with 3.
    const QByteArray awkEcho = "{ print \"line:\" $0 } END { print \"done\" > \"/dev/stderr\"; "
                               "exit 3 }\n";
    // An input name with a space checks that it reaches the interpreter as one argument.
    const QStringList withInput{QStringLiteral("--input"), QStringLiteral("in file.txt")};
    QTest::newRow("awk by extension, exit code passed on")
        << "scripts/echo.awk" << awkEcho << withInput << 3 << QByteArray("line:x\nline:y\n")
        << QByteArray("done\n");
    QTest::newRow("perl by extension")
        << "scripts/upper.pl"
        << QByteArray("while (<>) { print uc } print STDERR \"warned\\n\"; exit 7;\n") << withInput
        << 7 << QByteArray("X\nY\n") << QByteArray("warned\n");
    // The .awk extension would pick AWK, so getting "perl\n" shows that --app overrides it. The
    // space in the name is also passed through intact.
    QTest::newRow("--app chooses another application")
        << "scripts/really perl.awk" << QByteArray("print \"perl\\n\";\n")
        << QStringList{QStringLiteral("--app"), QStringLiteral("Perl")} << 0 << QByteArray("perl\n")
        << QByteArray();
    // Lower-case "perl" still selects "Perl". Perl's print adds no newline, so the expected output
    // has none.
    QTest::newRow("--app=name in any case")
        << "scripts/p.awk" << QByteArray("print 'perl';\n")
        << QStringList{QStringLiteral("--app=perl")} << 0 << QByteArray("perl") << QByteArray();
    // AWK reads its input up to the end before END runs, so printing 0 requires the interpreter's
    // input to be empty and closed.
    QTest::newRow("no input: the placeholder is left out, standard input is empty")
        << "scripts/count.awk" << QByteArray("END { print NR }\n") << QStringList() << 0
        << QByteArray("0\n") << QByteArray();
    // Because --run is already given, runsThroughItsApplication prepends nothing, and only the
    // bare name reaches korvex.
    QTest::newRow("a bare name is looked for in the script folder")
        << "scripts/only-there.awk" << QByteArray("BEGIN { print \"found\" }\n")
        << QStringList{QStringLiteral("--run"), QStringLiteral("only-there.awk")} << 0
        << QByteArray("found\n") << QByteArray();
    // The placeholder is replaced by the canonical script folder, because getcwd reports the
    // resolved path with no symbolic links.
    QTest::newRow("working folder is the script folder")
        << "scripts/where.pl" << QByteArray("use Cwd; print getcwd();\n") << QStringList() << 0
        << QByteArray("%scripts%") << QByteArray();
    // $| = 1 flushes "before" ahead of the signal. SIGTERM is 15, so korvex must exit with 143.
    QTest::newRow("a signal that ends the interpreter gives 128 + N")
        << "scripts/killed.pl"
        << QByteArray("$| = 1; print \"before\\n\"; kill 'TERM', $$; sleep 5;\n") << QStringList()
        << 128 + SIGTERM << QByteArray("before\n") << QByteArray();
    // gawk's exact message text varies, so "%syntax%" asks only that the output contains "syntax
    // error".
    QTest::newRow("awk error goes to standard error")
        << "scripts/broken.awk" << QByteArray("BEGIN { print \"ok\"; x = }\n") << QStringList() << 1
        << QByteArray() << QByteArray("%syntax%");
}

// The command line, working folder and exit code of the execute page; output and errors on
// our own streams, each byte as the interpreter wrote it.
void TestHeadless::runsThroughItsApplication()
{
    QFETCH(QString, script);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    test::WriteFile(path(script), text);
    test::WriteFile(path(QStringLiteral("in file.txt")), "x\ny\n");
    // Rows without --run get "--run <script>" in front of their options.
    if (!options.contains(QStringLiteral("--run")))
        options = QStringList{QStringLiteral("--run"), script} + options;
    out.replace("%scripts%", QFileInfo(scriptDir()).canonicalFilePath().toUtf8());

    const Finished finished = run(options);
    // Even when the interpreter dies by a signal, korvex itself must exit normally and pass the
    // result on as a code.
    QCOMPARE(finished.status, QProcess::NormalExit);
    QCOMPARE(finished.out, out);
    if (err == "%syntax%")
        QVERIFY2(finished.err.contains("syntax error"), finished.err.constData());
    else
        QCOMPARE(finished.err, err);
    QCOMPARE(finished.exitCode, exitCode);
}

void TestHeadless::failsClearly_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("awkPath");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("message");

    const QString gawk = Program("gawk");
    const QString run = QStringLiteral("--run");
    const QString script = QStringLiteral("scripts/ok.awk");
    QTest::newRow("missing script")
        << QStringList{run, QStringLiteral("scripts/missing.awk")} << gawk << 125
        << QStringList{QStringLiteral("missing.awk"), QStringLiteral("not found")};
    QTest::newRow("missing input")
        << QStringList{run, script, QStringLiteral("--input"), QStringLiteral("gone.txt")} << gawk
        << 125 << QStringList{QStringLiteral("gone.txt"), QStringLiteral("not found")};
    QTest::newRow("input is a folder")
        << QStringList{run, script, QStringLiteral("--input"), QStringLiteral("scripts")} << gawk
        << 125 << QStringList{QStringLiteral("scripts"), QStringLiteral("is a folder")};
    QTest::newRow("unknown application")
        << QStringList{run, script, QStringLiteral("--app"), QStringLiteral("Ruby")} << gawk << 125
        << QStringList{QStringLiteral("Ruby"), QStringLiteral("AWK, Perl")};
    QTest::newRow("no application for the extension")
        << QStringList{run, QStringLiteral("scripts/notes.txt")} << gawk << 125
        << QStringList{QStringLiteral("notes.txt"), QStringLiteral("--app")};
    QTest::newRow("unknown option") << QStringList{run, script, QStringLiteral("--fast")} << gawk
                                    << 125 << QStringList{QStringLiteral("--fast")};
    // --run with no value after it; the message must name the option.
    QTest::newRow("option without its value")
        << QStringList{run} << gawk << 125 << QStringList{QStringLiteral("--run")};
    QTest::newRow("input without a script")
        << QStringList{QStringLiteral("--input"), QStringLiteral("scripts/ok.awk")} << gawk << 125
        << QStringList{QStringLiteral("--run")};
    // The settings point AWK at a path that doesn't exist, and this case expects 127 rather than
    // the 125 of the other rows.
    QTest::newRow("interpreter missing")
        << QStringList{run, script} << QStringLiteral("/nonexistent/gawk") << 127
        << QStringList{QStringLiteral("/nonexistent/gawk")};
}

// Nothing runs; the message names what is wrong and the exit code is not the script's.
void TestHeadless::failsClearly()
{
    QFETCH(QStringList, options);
    QFETCH(QString, awkPath);
    QFETCH(int, exitCode);
    QFETCH(QStringList, message);
    // Each row may use its own interpreter path, so the settings from init() are rewritten.
    writeSettings(awkPath, 0);
    test::WriteFile(path(QStringLiteral("scripts/ok.awk")), "BEGIN { print \"ran\" }\n");
    // Contains valid AWK but has an extension that neither application lists.
    test::WriteFile(path(QStringLiteral("scripts/notes.txt")), "BEGIN { print \"ran\" }\n");

    const Finished finished = run(options);
    QCOMPARE(finished.status, QProcess::NormalExit);
    QCOMPARE(finished.exitCode, exitCode);
    // Both scripts would print "ran", so empty output shows that no interpreter ran.
    QCOMPARE(finished.out, QByteArray());
    const QString err = QString::fromUtf8(finished.err);
    QVERIFY2(err.startsWith(QStringLiteral("korvex: ")), qPrintable(err));
    for (const QString& part : message)
        QVERIFY2(err.contains(part), qPrintable(err));
}

// The interpreter writes to our standard output itself: 16 MB arrive whole and in order.
void TestHeadless::largeOutputPassesUnchanged()
{
    // Prints 200000 lines of 79 zero-padded digits plus a newline: 200000 × 80 = 16,000,000 bytes.
    test::WriteFile(path(QStringLiteral("scripts/big.awk")),
                    "BEGIN { for (i = 0; i < 200000; i++) printf \"%079d\\n\", i; "
                    "print \"end\" > \"/dev/stderr\" }\n");
    const Finished finished =
        run({QStringLiteral("--run"), path(QStringLiteral("scripts/big.awk"))});
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.err, QByteArray("end\n"));
    QCOMPARE(finished.out.size(), 200000 * 80);
    QCOMPARE(finished.out.left(80), QByteArray(79, '0') + '\n');
    // The last line holds 199999 padded with zeros to 79 digits.
    QCOMPARE(finished.out.right(80), QByteArray::number(199999).rightJustified(79, '0') + '\n');
}

void TestHeadless::timeLimitEndsEveryProcess_timed_data()
{
    QTest::addColumn<QByteArray>("command");
    // The shell stays in the run's process group.
    QTest::newRow("in the run's process group") << QByteArray("sh -c");
    // setsid moves the shell into a new session, so a kill aimed only at the run's process group
    // would miss it.
    QTest::newRow("left the group with setsid") << QByteArray("setsid sh -c");
}

// WaitTime 1 in the settings file: the interpreter and what it started end after about 1 s,
// and the exit code is 124.
void TestHeadless::timeLimitEndsEveryProcess_timed()
{
    QFETCH(QByteArray, command);
    // A limit of 1 s instead of the default.
    writeSettings(Program("gawk"), 1);
    const QString pidFile = path(QStringLiteral("sleeper.pid"));
    // fflush gets "started" out before the limit strikes. $$ is the shell's pid, and exec keeps
    // that pid for sleep, so the pid file names the sleeping process.
    test::WriteFile(path(QStringLiteral("scripts/sleep.awk")),
                    "BEGIN { print \"started\"; fflush(); system(\"" + command + " 'echo $$ > " +
                        pidFile.toUtf8() + "; exec sleep 30'\") }\n");
    const Finished finished =
        run({QStringLiteral("--run"), path(QStringLiteral("scripts/sleep.awk"))});
    QCOMPARE(finished.status, QProcess::NormalExit);
    // The run ends through the limit with 124, long before sleep 30 would end on its own.
    QCOMPARE(finished.exitCode, 124);
    QCOMPARE(finished.out, QByteArray("started\n"));
    QVERIFY2(finished.err.contains("time limit of 1 s"), finished.err.constData());
    // Wide margins: a loaded machine may be slow to start and to end the child.
    QVERIFY2(finished.milliseconds >= 1000 && finished.milliseconds < 8000,
             qPrintable(QString::number(finished.milliseconds)));
    const QByteArray pid = test::ReadFile(pidFile).trimmed();
    QVERIFY(!pid.isEmpty());
    // Polls until the sleeper is gone or only a zombie, which shows the limit also reached the
    // process outside the group.
    QTRY_VERIFY(ProcessEnded(pid));
}

// SIGTERM to korvex ends the whole run, and korvex ends by the same signal.
void TestHeadless::signalToKorvexEndsTheRun()
{
    const QString pidFile = path(QStringLiteral("sleeper.pid"));
    test::WriteFile(path(QStringLiteral("scripts/wait.awk")),
                    "BEGIN { system(\"setsid sh -c 'echo $$ > " + pidFile.toUtf8() +
                        "; exec sleep 30'\") }\n");
    // start() instead of run(), because the test must signal korvex while it is still running.
    const auto process = start({QStringLiteral("--run"), QStringLiteral("scripts/wait.awk")});
    // Waits up to 20 s for the shell to write its pid.
    QTRY_VERIFY_WITH_TIMEOUT(!test::ReadFile(pidFile).trimmed().isEmpty(), 20000);
    const QByteArray pid = test::ReadFile(pidFile).trimmed();
    // The sleeper must be alive before the signal, so that its end afterwards is due to the
    // signal.
    QVERIFY(!ProcessEnded(pid));
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    QVERIFY(process->waitForFinished(20000));
    // A crash exit with the signal's number shows that korvex ended by SIGTERM itself rather than
    // exiting with a code.
    QCOMPARE(process->exitStatus(), QProcess::CrashExit);
    QCOMPARE(process->exitCode(), SIGTERM);
    QTRY_VERIFY(ProcessEnded(pid));
}

// Several inputs run side by side; each run's output, then its errors, arrive whole and in the
// order of the inputs, however the runs end; the exit code counts the failed runs.
void TestHeadless::seriesPassesOutputsWholeInOrder()
{
    // The first input takes longest, so that the later ones end before it.
    test::WriteFile(path(QStringLiteral("scripts/lines.awk")),
                    "{ n = $1 } END { for (i = 0; i < 3; i++) { print FILENAME, i; fflush(); "
                    "system(\"sleep 0.\" n) } print \"err \" FILENAME > \"/dev/stderr\"; "
                    "if (n == 1) exit 4 }\n");
    // Three runs at once, so later inputs finish while the first is still sleeping.
    QStringList options{QStringLiteral("--run"), QStringLiteral("scripts/lines.awk"),
                        QStringLiteral("--jobs"), QStringLiteral("3")};
    QByteArray out;
    QByteArray err;
    // A delay of 5 makes three pauses of 0.5 s; 0 gives "sleep 0.0". The two inputs with 1 exit
    // with 4.
    const int delays[] = {5, 1, 0, 1, 0};
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("in %1.txt").arg(i);
        test::WriteFile(path(name), QByteArray::number(delays[i]) + '\n');
        options << QStringLiteral("--input") << name;
        // The expected lines use the absolute path, so FILENAME in awk must be the absolute input
        // path.
        const QByteArray full = path(name).toUtf8();
        for (int line = 0; line < 3; ++line)
            out += full + ' ' + QByteArray::number(line) + '\n';
        err += "err " + full + '\n';
    }
    // A missing input is placed last. Its message must follow all the runs' errors.
    options << QStringLiteral("--input") << QStringLiteral("gone.txt");
    const Finished finished = run(options);
    QCOMPARE(finished.status, QProcess::NormalExit);
    QCOMPARE(finished.out, out);
    QVERIFY2(finished.err.startsWith(err), finished.err.constData());
    QVERIFY2(
        finished.err.mid(err.size())
            .startsWith("korvex: File not found: " + path(QStringLiteral("gone.txt")).toUtf8()),
        finished.err.constData());
    // Three failures: the two inputs with delay 1 and gone.txt.
    QCOMPARE(finished.exitCode, 3);
}

// Killed halfway, the series goes on with --resume: every file ends up written once, no file
// whose run had succeeded runs again, and nothing else is left in the folder.
void TestHeadless::resumeAfterKillRepeatsNoSuccess()
{
    const QString side = path(QStringLiteral("ran.txt"));
    // Each run appends its FILENAME to ran.txt and closes it so the line is on disk, then sleeps
    // 0.3 s. This makes the kill land in the middle of the series.
    test::WriteFile(path(QStringLiteral("scripts/slow.awk")),
                    "{ print toupper($0) } END { printf \"%s\\n\", FILENAME >> \"" + side.toUtf8() +
                        "\"; close(\"" + side.toUtf8() + "\"); system(\"sleep 0.3\") }\n");
    QStringList inputs;
    for (int i = 0; i < 12; ++i) {
        // Names f00 to f11, zero-padded so that they sort in numeric order.
        const QString name = QStringLiteral("in/f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        test::WriteFile(path(name), "text " + QByteArray::number(i) + '\n');
        inputs << QStringLiteral("--input") << name;
    }
    const QString log = path(QStringLiteral("log.tsv"));
    const QStringList options =
        QStringList{QStringLiteral("--run"),        QStringLiteral("scripts/slow.awk"),
                    QStringLiteral("--jobs"),       QStringLiteral("2"),
                    QStringLiteral("--output-dir"), QStringLiteral("out"),
                    QStringLiteral("--joblog"),     log} +
        inputs;
    const auto first = start(options);
    // Polls the job log until it has five line ends. The check below then accepts four or more
    // entries read from it.
    QTRY_VERIFY_WITH_TIMEOUT(test::ReadFile(log).count('\n') >= 5, 30000);
    // QProcess::kill sends SIGKILL, so korvex gets no chance to clean up.
    first->kill();
    QVERIFY(first->waitForFinished(10000));
    const Expected<QList<JobLogEntry>> before = ReadJobLog(log);
    QVERIFY(before);
    // Fewer than 12 entries shows that the kill came before the series ended.
    QVERIFY2(before->size() >= 4 && before->size() < 12,
             qPrintable(QString::number(before->size())));
    QStringList succeeded;
    for (const JobLogEntry& entry : *before) {
        QVERIFY(entry.succeeded());
        // seq counts from 1, so entry seq 3 stands for in/f02.txt.
        succeeded.append(
            path(QStringLiteral("in/f%1.txt").arg(entry.seq - 1, 2, 10, QLatin1Char('0'))));
    }

    const Finished resumed = run(options + QStringList{QStringLiteral("--resume")});
    QCOMPARE(resumed.exitCode, 0);
    QCOMPARE(resumed.err, QByteArray());
    const QList<QByteArray> ran = test::ReadFile(side).split('\n');
    for (const QString& done : succeeded)
        QCOMPARE(ran.count(done.toUtf8()), 1);
    QStringList written;
    for (int i = 0; i < 12; ++i) {
        written.append(QStringLiteral("f%1.out").arg(i, 2, 10, QLatin1Char('0')));
        QCOMPARE(test::ReadFile(path(QStringLiteral("out/") + written.last())),
                 "TEXT " + QByteArray::number(i) + '\n');
    }
    // The runs the kill cut short left no half-written file.
    QCOMPARE(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), written);
    const Expected<QList<JobLogEntry>> after = ReadJobLog(log);
    QVERIFY(after);
    QSet<int> seqs;
    for (const JobLogEntry& entry : *after)
        if (entry.succeeded())
            seqs.insert(entry.seq);
    // Across both runs, all twelve sequence numbers appear as succeeded.
    QCOMPARE(seqs.size(), 12);
    // Nothing is left to resume.
    const Finished again = run(options + QStringList{QStringLiteral("--resume")});
    QCOMPARE(again.exitCode, 0);
    // The same number of lines as before shows that the second --resume ran nothing.
    QCOMPARE(test::ReadFile(side).split('\n').size(), ran.size());
}

void TestHeadless::helpListsTheOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");
    // Every option and the settings file's path must appear in both languages.
    const QStringList common{QStringLiteral("--run"),         QStringLiteral("--input"),
                             QStringLiteral("--app"),         QStringLiteral("--help"),
                             QStringLiteral("--jobs"),        QStringLiteral("--output-dir"),
                             QStringLiteral("--output-name"), QStringLiteral("--joblog"),
                             QStringLiteral("--resume"),      QStringLiteral("config/korvex.ini")};
    QTest::newRow("English") << QStringList{QStringLiteral("--help")}
                             << (common + QStringList{QStringLiteral("Usage:"),
                                                      QStringLiteral("Waiting time: 10 s")});
    // The German row also checks the short -h form.
    QTest::newRow("German") << QStringList{QStringLiteral("-lang:de"), QStringLiteral("-h")}
                            << (common + QStringList{QStringLiteral("Aufruf:"),
                                                     QStringLiteral("Wartezeit: 10 s")});
}

void TestHeadless::helpListsTheOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    const Finished finished = run(options);
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.err, QByteArray());
    const QString help = QString::fromUtf8(finished.out);
    for (const QString& part : expected)
        QVERIFY2(help.contains(part), qPrintable(help));
}

void TestHeadless::loadsNoWindowLibrary_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("--run") << QStringList{QStringLiteral("--run"), QStringLiteral("scripts/ok.awk")}
                           << QByteArray("ran\n");
    QTest::newRow("--help") << QStringList{QStringLiteral("-lang:de"), QStringLiteral("--help")}
                            << QByteArray("Aufruf:");
    QTest::newRow("series") << QStringList{QStringLiteral("--run"),
                                           QStringLiteral("scripts/ok.awk"),
                                           QStringLiteral("--input"),
                                           QStringLiteral("scripts/ok.awk"),
                                           QStringLiteral("--input"),
                                           QStringLiteral("scripts/ok.awk")}
                            << QByteArray("ran\nran\n");
}

// The dynamic loader's own record of what it looked for and mapped: Qt Core and the program's
// library, nothing of the window (its widgets, drawing, printing or editor control).
void TestHeadless::loadsNoWindowLibrary()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, out);
    test::WriteFile(path(QStringLiteral("scripts/ok.awk")), "BEGIN { print \"ran\" }\n");
    QProcessEnvironment loaderLog;
    // The dynamic loader records library lookups and mapping into a file named with this prefix
    // and the child's pid.
    loaderLog.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    loaderLog.insert(QStringLiteral("LD_DEBUG_OUTPUT"), path(QStringLiteral("loader")));
    const auto process = start(options, loaderLog);
    // The pid is only known once the child has started.
    QVERIFY(process->waitForStarted());
    // The loader names its record after the process, which QProcess forgets once it has ended.
    const qint64 pid = process->processId();
    QVERIFY(process->waitForFinished(60000));
    QCOMPARE(process->exitCode(), 0);
    QVERIFY(process->readAllStandardOutput().startsWith(out));
    const QByteArray loaded = test::ReadFile(path(QStringLiteral("loader.%1").arg(pid)));
    // "calling init: " shows the record is real and complete enough to trust the absence checks
    // below.
    QVERIFY2(loaded.contains("calling init: ") && loaded.contains("/libQt6Core.so") &&
                 loaded.contains("/libkorvex-base.so"),
             loaded.constData());
    for (const char* library :
         {"libQt6Gui", "libQt6Widgets", "libQt6PrintSupport", "libqscintilla2", "korvex-window"})
        QVERIFY2(!loaded.contains(library), library);
}

KORVEX_TEST_MAIN(TestHeadless)
#include "tst_headless.moc"
