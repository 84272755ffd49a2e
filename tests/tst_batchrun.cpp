// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "exec/BatchExport.h"
#include "exec/BatchRun.h"
#include "exec/JobLog.h"
#include "exec/OrderedOutput.h"
#include "exec/OutputNames.h"
#include "platform/FileUtils.h"
#include "testutil.h"
#include "text/ByteText.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace korvex;

namespace {

// A file name with bytes that are not UTF-8.
const QString OddName = DecodeBytes("caf\xe9 \xff.txt");

// Records what a BatchRun reports: mostRunning is the largest runningCount seen on any runStarted,
// ends collects each BatchRunEnd in the order runs finish, and done is set on finished. The
// connections use the run as context, so they go away with it.
struct Batch {
    BatchRun run;
    QList<BatchRunEnd> ends;
    int mostRunning = 0;
    bool done = false;

    Batch()
    {
        QObject::connect(&run, &BatchRun::runStarted, &run,
                         [this] { mostRunning = std::max(mostRunning, run.runningCount()); });
        QObject::connect(&run, &BatchRun::runFinished, &run,
                         [this](const BatchRunEnd& end) { ends.append(end); });
        QObject::connect(&run, &BatchRun::finished, &run, [this] { done = true; });
    }
    // Runs can finish out of input order, so an end is found by its input index; the index must
    // already be in ends, because the result of find_if is dereferenced without a check.
    const BatchRunEnd& of(int index) const
    {
        return *std::find_if(ends.begin(), ends.end(),
                             [index](const BatchRunEnd& e) { return e.index == index; });
    }
};

} // namespace

class TestBatchRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void outputNames_data();
    void outputNames();
    void twoInputsForOneNameAreRefused();
    void shellWordsRunAsWritten_data();
    void shellWordsRunAsWritten();
    void jobLogReadsBackWholeLines();
    void jobLogOfGnuParallelIsRead();
    void runsGoSideBySide();
    void outputsAreWrittenByteForByte();
    void existingFilesStayUnlessReplaceIsTicked();
    void inputsAreReplacedOnlyAfterSuccess();
    void linkedInputKeepsItsOriginal();
    void earlierErrorFileGoesWithAQuietRun_data();
    void earlierErrorFileGoesWithAQuietRun();
    void stopEndsEveryRun();
    void heldOutputPassesOnInOrder_data();
    void heldOutputPassesOnInOrder();
    void exportedScriptsWriteWhatApplyToAllWrites();

private:
    QString file(const QString& name, const QByteArray& content = "line\n");
    BatchSetup setup(const QByteArray& script, const QStringList& inputs, int jobs = 2);

    std::unique_ptr<QTemporaryDir> m_dir;
    Settings m_settings;
};

// Each test gets a fresh temporary folder and one AWK app that runs gawk as "-f %scriptfile%
// %inputfile%", with the temporary folder as the app's working folder.
void TestBatchRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString gawk = test::Gawk();
    QVERIFY2(!gawk.isEmpty(), "gawk is needed");
    m_settings = Settings();
    m_settings.ScriptApps = {{QStringLiteral("AWK"),
                              gawk,
                              QStringLiteral("awk"),
                              QStringLiteral("awk"),
                              {},
                              m_dir->path(),
                              {},
                              QStringLiteral("-f %scriptfile% %inputfile%")}};
    m_settings.WaitSeconds = 20;
}

// Names that are not UTF-8 are beyond QDir; rm takes them.
void TestBatchRun::cleanup()
{
    // "--" keeps the path from being read as an option of rm.
    QProcess::execute(QStringLiteral("rm"),
                      {QStringLiteral("-rf"), QStringLiteral("--"), m_dir->path()});
    m_dir.reset();
}

QString TestBatchRun::file(const QString& name, const QByteArray& content)
{
    const QString path = m_dir->filePath(name);
    test::WriteFile(path, content);
    return path;
}

// Writes the script to script.awk in the temporary folder; it replaces the script of any earlier
// call. The prepare closure reads m_settings through this when it is called, so it uses app 0 with
// whatever the settings are at that time.
BatchSetup TestBatchRun::setup(const QByteArray& script, const QStringList& inputs, int jobs)
{
    const QString scriptPath = file(QStringLiteral("script.awk"), script);
    BatchSetup s;
    s.inputs = inputs;
    s.jobs = jobs;
    s.prepare = [this, scriptPath](const QString& input) {
        return PrepareRun(m_settings, 0, scriptPath, input);
    };
    return s;
}

// Each row gives a name template, an input path and the output name expected relative to the
// output folder. {dir} is the input's folder below the common folder "/d", so "/d/x/y/a.b.csv"
// gives dir "x/y", stem "a.b", ext "csv" and name "a.b.csv".
void TestBatchRun::outputNames_data()
{
    QTest::addColumn<QString>("nameTemplate");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("name");
    QTest::newRow("default") << QStringLiteral("{stem}.out") << QStringLiteral("/d/a.csv")
                             << QStringLiteral("a.out");
    QTest::newRow("all parts") << QStringLiteral("{dir}/{stem}-{ext}/{name}")
                               << QStringLiteral("/d/x/y/a.b.csv")
                               << QStringLiteral("x/y/a.b-csv/a.b.csv");
    // An input directly in "/d" has an empty {dir}, and the slash after it goes too, leaving
    // "a.out".
    QTest::newRow("top folder drops dir and its slash")
        << QStringLiteral("{dir}/{stem}.out") << QStringLiteral("/d/a.csv")
        << QStringLiteral("a.out");
    // For a name that starts with a dot, the whole name is the stem and {ext} is empty.
    QTest::newRow("hidden file has no extension")
        << QStringLiteral("{stem}[{ext}]") << QStringLiteral("/d/.profile")
        << QStringLiteral(".profile[]");
    // Braces that are part of the input's own path are kept as they are and are not expanded
    // again.
    QTest::newRow("names holding a placeholder are taken as they are")
        << QStringLiteral("{dir}/{stem}.{ext}") << QStringLiteral("/d/{name}/{ext}.x")
        << QStringLiteral("{name}/{ext}.x");
    QTest::newRow("bytes that are not UTF-8 stay")
        << QStringLiteral("{stem}.out") << QStringLiteral("/d/") + OddName
        << DecodeBytes("caf\xe9 \xff.out");
}

void TestBatchRun::outputNames()
{
    QFETCH(QString, nameTemplate);
    QFETCH(QString, input);
    QFETCH(QString, name);
    // The second input makes "/d" the common folder for every row.
    const QStringList inputs{input, QStringLiteral("/d/other")};
    QCOMPARE(CommonFolder(inputs), QStringLiteral("/d"));
    QCOMPARE(OutputName(nameTemplate, input, CommonFolder(inputs)), name);
    // Compared as bytes as well, so the row that is not UTF-8 checks the raw bytes of the name.
    QCOMPARE(EncodeBytes(OutputName(nameTemplate, input, QStringLiteral("/d"))), EncodeBytes(name));
}

void TestBatchRun::twoInputsForOneNameAreRefused()
{
    // "/d/a.csv" and "/d/a.txt" both map to "/out/a.out", so OutputPaths fails and its message
    // names the clashing path and both inputs.
    const QStringList inputs{QStringLiteral("/d/a.csv"), QStringLiteral("/d/b.csv"),
                             QStringLiteral("/d/a.txt")};
    const Expected<QStringList> paths =
        OutputPaths(QStringLiteral("/out"), QStringLiteral("{stem}.out"), inputs);
    QVERIFY(!paths);
    QVERIFY(paths.error().message().contains(QStringLiteral("/out/a.out")));
    QVERIFY(paths.error().message().contains(inputs[0]));
    QVERIFY(paths.error().message().contains(inputs[2]));
    // A template that leads out of the output folder is refused as well.
    QVERIFY(!OutputPaths(QStringLiteral("/out"), QStringLiteral("../{name}"), inputs));
    // With {name} the extension stays, so all three names differ and the last is "/out/a.txt.out".
    const auto kept = OutputPaths(QStringLiteral("/out"), QStringLiteral("{name}.out"), inputs);
    QVERIFY(kept);
    QCOMPARE(kept->last(), QStringLiteral("/out/a.txt.out"));
}

void TestBatchRun::shellWordsRunAsWritten_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/gawk");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks and quotes") << QStringLiteral("a b 'c' \"d\"");
    QTest::newRow("shell signs") << QStringLiteral("$(touch x) `id` ; | & > < * ~ = !");
    QTest::newRow("leading dash") << QStringLiteral("-rf");
    QTest::newRow("line break and tab") << QStringLiteral("one\ntwo\tthree\\");
    QTest::newRow("not UTF-8") << DecodeBytes("caf\xe9 \xff'\x01");
    // A byte followed by letters that are hex digits; the quoting must keep those letters apart
    // from the byte.
    QTest::newRow("hex digit after a byte") << DecodeBytes("\xff"
                                                           "ab");
}

// bash gets the word back byte for byte, and the log line it makes stays one line.
void TestBatchRun::shellWordsRunAsWritten()
{
    QFETCH(QString, word);
    const QString quoted = ShellWord(word);
    // A quoted word without a raw line break keeps a job-log line that holds it on one line.
    QVERIFY(!quoted.contains(u'\n'));
    QVERIFY(!HasKeptBytes(quoted));
    QProcess bash;
    // printf %s prints its argument unchanged and adds no newline, so the output must equal the
    // word's bytes exactly.
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), QStringLiteral("printf %s ") + quoted});
    QVERIFY(bash.waitForFinished(10000));
    QCOMPARE(bash.readAllStandardOutput(), EncodeBytes(word));
}

void TestBatchRun::jobLogReadsBackWholeLines()
{
    const QString path = m_dir->filePath(QStringLiteral("log"));
    JobLog log;
    QVERIFY(log.open(path, false));
    JobLogEntry ok;
    ok.seq = 1;
    ok.startTime = 1700000000.5;
    ok.runtime = 0.25;
    ok.received = 12;
    // The argument holds a tab and a newline; the expected log text shows it quoted as $'a\tb\nc',
    // which keeps the entry on one line.
    ok.command = ShellCommand({QStringLiteral("/bin/x"), {QStringLiteral("a\tb\nc")}});
    JobLogEntry failed = ok;
    failed.seq = 2;
    failed.exitValue = 3;
    failed.command = QStringLiteral("/bin/x other");
    QVERIFY(log.write(ok));
    QVERIFY(log.write(failed));
    log.close();
    // A writer cut off in its line.
    QFile cut(path);
    QVERIFY(cut.open(QIODevice::Append));
    // A partial third entry with no line end; it must be skipped when read back, so two entries
    // are read.
    cut.write("3\t:\t1700000001.000\t");
    cut.close();

    const QByteArray text = test::ReadFile(path);
    // The header comes first. The start time is written with three decimals, the runtime padded to
    // ten characters with three decimals, and the host is ":".
    QVERIFY(text.startsWith(
        "Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand\n"
        "1\t:\t1700000000.500\t     0.250\t0\t12\t0\t0\t/bin/x $'a\\tb\\nc'\n"));
    const Expected<QList<JobLogEntry>> read = ReadJobLog(path);
    QVERIFY2(read, qPrintable(test::FailureText(read)));
    QCOMPARE(read->size(), 2);
    QCOMPARE(read->at(0).command, ok.command);
    QCOMPARE(read->at(0).received, 12);
    QCOMPARE(read->at(1).exitValue, 3);
    // Only the entry with exit value 0 counts as succeeded; the failed entry, with exit value 3,
    // is left out.
    QCOMPARE(SucceededCommands(*read), QSet<QString>{ok.command});

    // Continued: no second header.
    QVERIFY(log.open(path, true));
    QVERIFY(log.write(failed));
    log.close();
    QCOMPARE(test::ReadFile(path).count("Seq\t"), 1);
    // A file without the log header is not read as a job log.
    QVERIFY(!ReadJobLog(file(QStringLiteral("notalog"), "hello\n")));
}

void TestBatchRun::jobLogOfGnuParallelIsRead()
{
    const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
    QVERIFY2(!parallel.isEmpty(), "GNU parallel is needed (test.sh installs it)");
    const QString path = m_dir->filePath(QStringLiteral("parallel.log"));
    QProcess run;
    run.setWorkingDirectory(m_dir->path());
    // GNU parallel runs "exit 0" and "exit 3" and writes its own job log, which ReadJobLog must
    // read the same way as the app's log.
    run.start(parallel, {QStringLiteral("--will-cite"), QStringLiteral("--joblog"), path,
                         QStringLiteral("-j2"), QStringLiteral("exit {}"), QStringLiteral(":::"),
                         QStringLiteral("0"), QStringLiteral("3")});
    QVERIFY(run.waitForFinished(60000));
    const Expected<QList<JobLogEntry>> read = ReadJobLog(path);
    QVERIFY2(read, qPrintable(test::FailureText(read)));
    QCOMPARE(read->size(), 2);
    QCOMPARE(SucceededCommands(*read), QSet<QString>{QStringLiteral("exit 0")});
}

// Each run waits until another runs beside it: with two jobs both end well before the limit.
void TestBatchRun::runsGoSideBySide()
{
    const QString marks = m_dir->filePath(QStringLiteral("marks"));
    QVERIFY(QDir().mkpath(marks));
    QStringList inputs;
    for (int i = 0; i < 4; ++i)
        inputs.append(file(QStringLiteral("in/%1.txt").arg(i)));
    m_settings.WaitSeconds = 30;
    Batch batch;
    BatchSetup s =
        setup("END { system(\"touch '" + marks.toUtf8() + "/'$$; while [ $(ls '" + marks.toUtf8() +
                  "' | wc -l) -lt 2 ]; do sleep 0.05; done\"); print FILENAME }\n",
              inputs.mid(0, 2));
    QVERIFY(batch.run.start(s));
    QTRY_VERIFY_WITH_TIMEOUT(batch.done, 25000);
    QCOMPARE(batch.ends.size(), 2);
    for (const BatchRunEnd& end : batch.ends) {
        QCOMPARE(end.summary.result.outcome, RunResult::Outcome::Exited);
        QCOMPARE(end.summary.result.exitCode, 0);
    }
    QCOMPARE(batch.mostRunning, 2);

    // No more than the jobs go at once.
    Batch three;
    // Four inputs with three jobs: the peak must reach three and never go past it.
    BatchSetup all = setup("{ print }\n", inputs, 3);
    QVERIFY(three.run.start(all));
    QTRY_VERIFY(three.done);
    QCOMPARE(three.ends.size(), 4);
    QCOMPARE(three.mostRunning, 3);
}

// The files hold what the script wrote, bytes that are not UTF-8 and CR LF included; error
// output gets a file only where there is some, and a failed run writes no output file.
void TestBatchRun::outputsAreWrittenByteForByte()
{
    // The content holds a byte that is not UTF-8, CR LF line ends and a NUL; building it with an
    // explicit length of sizeof minus 1 keeps the NUL and drops only the closing terminator.
    static const char raw[] = "caf\xe9\r\nline\r\n\x00zero\n";
    const QByteArray odd(raw, sizeof raw - 1);
    const QStringList inputs{file(QStringLiteral("in/sub/") + OddName, odd),
                             file(QStringLiteral("in/quiet.txt"), "x\n"),
                             file(QStringLiteral("in/bad.txt"), "x\n")};
    const QString out = m_dir->filePath(QStringLiteral("out"));
    Batch batch;
    // RS = "^$" makes gawk read the whole file as one record, and an empty ORS makes print write
    // it back unchanged. The file under "sub" also writes "warn" to stderr, and bad.txt exits with
    // 2.
    BatchSetup s = setup("BEGIN { RS = \"^$\"; ORS = \"\" } { print } "
                         "FILENAME ~ /sub/ { print \"warn\\n\" > \"/dev/stderr\" } "
                         "FILENAME ~ /bad/ { exit 2 }\n",
                         inputs);
    s.output = BatchOutput::Folder;
    // {dir} keeps the "sub" folder, so that input's output goes into out/sub.
    s.outputPaths = *OutputPaths(out, QStringLiteral("{dir}/{stem}.out"), inputs);
    s.errorPaths = *OutputPaths(out, QStringLiteral("{dir}/{stem}.err"), inputs);
    s.jobLog = out + QStringLiteral("/korvex.joblog");
    QVERIFY(batch.run.start(s));
    QTRY_VERIFY_WITH_TIMEOUT(batch.done, 20000);
    const QString oddOut = out + QStringLiteral("/sub/") + DecodeBytes("caf\xe9 \xff.out");
    QCOMPARE(batch.of(0).written, oddOut);
    QCOMPARE(test::ReadFile(oddOut), odd);
    QCOMPARE(test::ReadFile(out + QStringLiteral("/sub/") + DecodeBytes("caf\xe9 \xff.err")),
             QByteArray("warn\n"));
    QCOMPARE(test::ReadFile(out + QStringLiteral("/quiet.out")), QByteArray("x\n"));
    QVERIFY(!IsExistingFile(out + QStringLiteral("/quiet.err")));
    QVERIFY(batch.of(2).written.isEmpty());
    QCOMPARE(batch.of(2).note, QStringLiteral("not written: the run failed"));
    QVERIFY(!IsExistingFile(out + QStringLiteral("/bad.out")));
    // No temporary file is left.
    QCOMPARE(QDir(out).entryList(QDir::Files),
             (QStringList{QStringLiteral("korvex.joblog"), QStringLiteral("quiet.out")}));

    const Expected<QList<JobLogEntry>> log = ReadJobLog(s.jobLog);
    QVERIFY(log);
    QCOMPARE(log->size(), 3);
    for (const JobLogEntry& entry : *log) {
        // Seq numbers follow input order, so seq 3 is bad.txt with exit value 2. Received is the
        // bytes written: the whole odd content for seq 1, and the two bytes of "x\n" for the
        // others.
        QCOMPARE(entry.exitValue, entry.seq == 3 ? 2 : 0);
        QCOMPARE(entry.received, entry.seq == 1 ? odd.size() : 2);
        QVERIFY(entry.command.contains(ShellWord(inputs[entry.seq - 1])));
    }
}

void TestBatchRun::existingFilesStayUnlessReplaceIsTicked()
{
    const QStringList inputs{file(QStringLiteral("in/a.txt"), "new\n")};
    const QString out = m_dir->filePath(QStringLiteral("out"));
    const QString target = file(QStringLiteral("out/a.out"), "old\n");
    // The target already holds "old". Without replace the run fails to start with an error that
    // says the file exists, and the old content stays; with replace it becomes "new".
    for (const bool replace : {false, true}) {
        Batch batch;
        BatchSetup s = setup("{ print }\n", inputs);
        s.output = BatchOutput::Folder;
        s.outputPaths = {target};
        s.replaceExisting = replace;
        QVERIFY(batch.run.start(s));
        QTRY_VERIFY_WITH_TIMEOUT(batch.done, 20000);
        QCOMPARE(test::ReadFile(target), replace ? QByteArray("new\n") : QByteArray("old\n"));
        if (!replace) {
            QCOMPARE(batch.of(0).summary.result.outcome, RunResult::Outcome::FailedToStart);
            QVERIFY2(batch.of(0).summary.result.error.contains(QStringLiteral("the file exists")),
                     qPrintable(batch.of(0).summary.result.error));
        }
    }
}

void TestBatchRun::inputsAreReplacedOnlyAfterSuccess()
{
    const QStringList inputs{file(QStringLiteral("ok.txt"), "ok\n"),
                             file(QStringLiteral("fails.txt"), "fails\n"),
                             file(QStringLiteral("empty.txt"), "empty\n")};
    // The owner's execute permission is set so the check below can show that replacing a file
    // keeps its permissions.
    QFile::setPermissions(inputs[0], QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Batch batch;
    // ok.txt gets "done: ok", fails.txt exits with 1, and empty.txt matches neither pattern, so
    // its run prints nothing.
    BatchSetup s = setup("/fails/ { exit 1 } /ok/ { print \"done: \" $0 }\n", inputs);
    s.output = BatchOutput::ReplaceInputs;
    QVERIFY(batch.run.start(s));
    QTRY_VERIFY_WITH_TIMEOUT(batch.done, 20000);
    QCOMPARE(test::ReadFile(inputs[0]), QByteArray("done: ok\n"));
    QCOMPARE(test::ReadFile(inputs[0] + QStringLiteral(".bak")), QByteArray("ok\n"));
    QVERIFY(QFileInfo(inputs[0]).isExecutable());
    QCOMPARE(batch.of(0).written, inputs[0]);
    QCOMPARE(test::ReadFile(inputs[1]), QByteArray("fails\n"));
    QCOMPARE(batch.of(1).note, QStringLiteral("not replaced: the run failed"));
    QCOMPARE(test::ReadFile(inputs[2]), QByteArray("empty\n"));
    QCOMPARE(batch.of(2).note, QStringLiteral("not replaced: the run wrote nothing"));
    QVERIFY(!IsExistingFile(inputs[1] + QStringLiteral(".bak")));

    // A backup is never overwritten: the file stays as it is.
    Batch again;
    // The same setup runs again while ok.txt.bak exists, so ok.txt is left alone and the note
    // names the backup.
    QVERIFY(again.run.start(s));
    QTRY_VERIFY_WITH_TIMEOUT(again.done, 20000);
    QCOMPARE(test::ReadFile(inputs[0]), QByteArray("done: ok\n"));
    QCOMPARE(test::ReadFile(inputs[0] + QStringLiteral(".bak")), QByteArray("ok\n"));
    QVERIFY(again.of(0).note.contains(QStringLiteral(".bak")));
}

// The link stays a link and its file gets the new content; the backup must hold the old one,
// not point where the new one is.
void TestBatchRun::linkedInputKeepsItsOriginal()
{
    const QString real = file(QStringLiteral("real.txt"), "old\n");
    const QString link = m_dir->filePath(QStringLiteral("link.txt"));
    // The input is a symbolic link to real.txt, and the run is given the link path.
    QVERIFY(QFile::link(real, link));
    Batch batch;
    BatchSetup s = setup("{ print \"new\" }\n", {link});
    s.output = BatchOutput::ReplaceInputs;
    QVERIFY(batch.run.start(s));
    QTRY_VERIFY_WITH_TIMEOUT(batch.done, 20000);
    QCOMPARE(batch.of(0).written, link);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(test::ReadFile(real), QByteArray("new\n"));
    const QString backup = link + QStringLiteral(".bak");
    QVERIFY(!QFileInfo(backup).isSymLink());
    QCOMPARE(test::ReadFile(backup), QByteArray("old\n"));
}

// A stale error file lies next to the output before a run that writes nothing to stderr. It is
// kept only when existing files are neither replaced nor the series resumed.
void TestBatchRun::earlierErrorFileGoesWithAQuietRun_data()
{
    QTest::addColumn<bool>("replaceExisting");
    QTest::addColumn<bool>("resume");
    QTest::addColumn<bool>("kept");
    QTest::newRow("existing files stay") << false << false << true;
    QTest::newRow("existing files replaced") << true << false << false;
    QTest::newRow("resumed series") << false << true << false;
}

void TestBatchRun::earlierErrorFileGoesWithAQuietRun()
{
    QFETCH(bool, replaceExisting);
    QFETCH(bool, resume);
    QFETCH(bool, kept);
    const QStringList inputs{file(QStringLiteral("in/a.txt"), "x\n")};
    const QString out = m_dir->filePath(QStringLiteral("out"));
    const QString earlier = file(QStringLiteral("out/a.err"), "earlier failure\n");
    Batch batch;
    BatchSetup s = setup("{ print }\n", inputs);
    s.output = BatchOutput::Folder;
    s.outputPaths = *OutputPaths(out, QStringLiteral("{stem}.out"), inputs);
    s.errorPaths = *OutputPaths(out, QStringLiteral("{stem}.err"), inputs);
    s.replaceExisting = replaceExisting;
    s.resume = resume;
    QVERIFY(batch.run.start(s));
    QTRY_VERIFY_WITH_TIMEOUT(batch.done, 20000);
    QCOMPARE(test::ReadFile(out + QStringLiteral("/a.out")), QByteArray("x\n"));
    QCOMPARE(IsExistingFile(earlier), kept);
}

void TestBatchRun::stopEndsEveryRun()
{
    QStringList inputs;
    for (int i = 0; i < 5; ++i)
        inputs.append(file(QStringLiteral("in/%1.txt").arg(i)));
    // Each of the five runs prints a line, flushes it, then sleeps 60 seconds. The stop comes once
    // two are running, so only those two end, both as Stopped and well before the sleeps would
    // finish. The three that were still waiting never start.
    m_settings.WaitSeconds = 60;
    Batch batch;
    BatchSetup s = setup("{ print; fflush(); system(\"sleep 60\") }\n", inputs);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(batch.run.start(s));
    QTRY_COMPARE(batch.run.runningCount(), 2);
    batch.run.stop();
    QTRY_VERIFY_WITH_TIMEOUT(batch.done, 20000);
    QVERIFY(clock.elapsed() < 30000);
    QCOMPARE(batch.ends.size(), 2);
    for (const BatchRunEnd& end : batch.ends)
        QCOMPARE(end.summary.result.outcome, RunResult::Outcome::Stopped);
}

// 200 files with names a shell would take apart: the script for GNU parallel, run for real, and
// the Slurm task body, run for every task, write the files that the runs of Apply to all write.
void TestBatchRun::heldOutputPassesOnInOrder_data()
{
    // A bound of 1 GiB keeps all held output in memory; 100 bytes forces most of it into the file
    // beyond memory.
    QTest::addColumn<qint64>("memoryBound");
    QTest::newRow("in memory") << (qint64(1) << 30);
    QTest::newRow("beyond memory, in a file") << qint64(100);
}

// Runs that end before the first are held, whether in memory or in the file beyond it, and
// come out whole in the order of the runs once the first ends.
void TestBatchRun::heldOutputPassesOnInOrder()
{
    QFETCH(qint64, memoryBound);
    QFile out(m_dir->filePath(QStringLiteral("out"))), err(m_dir->filePath(QStringLiteral("err")));
    QVERIFY(out.open(QIODevice::WriteOnly) && err.open(QIODevice::WriteOnly));
    QByteArray expectedOut, expectedErr;
    {
        // The order is 2, 0, 1: output of run 2 passes straight through, while runs 0 and 1 are
        // held until every run before them in this order has finished.
        OrderedOutput ordered({2, 0, 1}, out.handle(), err.handle(), memoryBound);
        QByteArray runs[3][2];
        for (int piece = 0; piece < 200; ++piece) {
            for (const int run : {0, 1, 2}) {
                const QByteArray line = QByteArray::number(run) + ':' + QByteArray::number(piece);
                ordered.take(run, line + '\n', OutputStream::Standard);
                runs[run][0] += line + '\n';
                // A run adds an error line when the piece number modulo 7 equals its number, so
                // the error stream is checked for order as well.
                if (piece % 7 == run) {
                    ordered.take(run, "e" + line + '\n', OutputStream::Error);
                    runs[run][1] += "e" + line + '\n';
                }
            }
            if (piece == 100)
                ordered.finish(1);
        }
        // Runs 0 and 1 have finished but wait behind run 2; held memory must stay within the
        // bound, and the output file still holds only run 2's lines.
        ordered.finish(0);
        QVERIFY2(ordered.heldInMemory() <= memoryBound,
                 qPrintable(QString::number(ordered.heldInMemory())));
        QCOMPARE(test::ReadFile(out.fileName()), runs[2][0]);
        // Finishing run 2 releases the held output of run 0 and then run 1, leaving nothing held
        // in memory.
        ordered.finish(2);
        QCOMPARE(ordered.heldInMemory(), 0);
        for (const int run : {2, 0, 1}) {
            expectedOut += runs[run][0];
            expectedErr += runs[run][1];
        }
    }
    // Read once ordered has gone out of scope, so the files are checked after it is destroyed;
    // each stream is expected in the order 2, 0, 1.
    QCOMPARE(test::ReadFile(out.fileName()), expectedOut);
    QCOMPARE(test::ReadFile(err.fileName()), expectedErr);
}

void TestBatchRun::exportedScriptsWriteWhatApplyToAllWrites()
{
    const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
    QVERIFY2(!parallel.isEmpty(), "GNU parallel is needed (test.sh installs it)");
    const QByteArray odd[] = {
        "blank name ", "quote ' single", "quote \" double",  "$(touch pwned)", "-leading",
        "caf\xe9\xff", "new\nline",      "`touch pwned`;&|", "tab\there",      "*?[a]{1}"};
    QStringList inputs;
    // 200 inputs cycle through ten names with blanks, quotes, shell signs, a leading dash, bytes
    // that are not UTF-8, a newline and a tab; every third goes into a folder whose name has a
    // blank.
    for (int i = 0; i < 200; ++i) {
        const QByteArray name = odd[i % 10] + QByteArray::number(i) + ".txt";
        inputs.append(file(DecodeBytes((i % 3 == 0 ? "in/sub dir/" : "in/") + name),
                           "line \xe9 " + QByteArray::number(i) + "\r\n"));
    }
    // The script uppercases each line and adds FILENAME. It also writes to stderr on the first
    // line of files whose name holds a 7.
    const QByteArray script = "{ print toupper($0), FILENAME; if (FNR == 1 && FILENAME ~ /7/) "
                              "print \"err\" > \"/dev/stderr\" }\n";
    const QString nameTemplate = QStringLiteral("{dir}/{stem}.out");
    const auto outputs = [&](const QString& folder) {
        return *OutputPaths(m_dir->filePath(folder), nameTemplate, inputs);
    };

    Batch batch;
    BatchSetup s = setup(script, inputs);
    s.output = BatchOutput::Folder;
    // BatchRun writes the reference outputs into "applied"; each exported script must then write
    // the same bytes into its own folder.
    s.outputPaths = outputs(QStringLiteral("applied"));
    QVERIFY(batch.run.start(s));
    QTRY_VERIFY_WITH_TIMEOUT(batch.done, 60000);

    BatchExport exported;
    // The command is built with InputMarker in place of the input.
    exported.command = BuildCommand(m_settings.ScriptApps[0],
                                    m_dir->filePath(QStringLiteral("script.awk")), InputMarker());
    exported.workingDir = m_settings.ScriptApps[0].ScriptDir;
    exported.inputs = inputs;
    exported.jobs = 2;
    const struct {
        ExportEngine engine;
        QString folder;
        QString runner;
    } engines[] = {
        {ExportEngine::Parallel, QStringLiteral("parallel"), QStringLiteral("bash \"$0\"")},
        {ExportEngine::Slurm, QStringLiteral("slurm"),
         QStringLiteral("for i in $(seq 1 200); do SLURM_ARRAY_TASK_ID=$i bash \"$0\"; done")},
    };
    for (const auto& engine : engines) {
        exported.outputPaths = outputs(engine.folder);
        exported.jobLog = m_dir->filePath(engine.folder + QStringLiteral(".joblog"));
        const QString path = m_dir->filePath(engine.folder + QStringLiteral(" export.sh"));
        const Expected<void> written = ExportBatch(engine.engine, path, exported);
        QVERIFY2(written, qPrintable(test::FailureText(written)));
        QProcess bash;
        bash.setWorkingDirectory(m_dir->path());
        // With bash -c, the argument after the runner text becomes $0, so the runner receives the
        // exported script's path.
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), engine.runner, path});
        QVERIFY(bash.waitForFinished(240000));
        QVERIFY2(bash.exitCode() == 0, bash.readAllStandardError().constData());
        for (int i = 0; i < inputs.size(); ++i) {
            const QByteArray expected = test::ReadFile(s.outputPaths[i]);
            QVERIFY(!expected.isEmpty());
            // Every exported output must match the output of the same input from BatchRun, byte
            // for byte.
            QCOMPARE(test::ReadFile(exported.outputPaths[i]), expected);
        }
        const Expected<QList<JobLogEntry>> log = ReadJobLog(exported.jobLog);
        QVERIFY2(log, qPrintable(test::FailureText(log)));
        QCOMPARE(log->size(), 200);
        QCOMPARE(SucceededCommands(*log).size(), 200);
    }
    // The names hold "$(touch pwned)" and backquoted commands; no "pwned" file may appear, so none
    // of them was run as a command.
    QVERIFY(!IsExistingFile(m_dir->filePath(QStringLiteral("pwned"))));
    QVERIFY(!IsExistingFile(m_dir->filePath(QStringLiteral("scripts/pwned"))));
}

KORVEX_TEST_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
