// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ScriptApp.h"
#include "exec/RunRecord.h"
#include "platform/ProgramPaths.h"
#include "testutil.h"
#include "text/ByteText.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace korvex;

namespace {

// Two runs are the same record when every stored field agrees.
bool SameRun(const RunSummary& a, const RunSummary& b)
{
    // Compares field by field. A field left out here goes unchecked by every round-trip test below
    // that relies on SameRun.
    return a.started == b.started && a.application == b.application && a.script == b.script &&
           a.input == b.input && a.command == b.command && a.result.outcome == b.result.outcome &&
           a.result.exitCode == b.result.exitCode && a.result.signal == b.result.signal &&
           a.result.error == b.result.error &&
           a.result.timeLimitSeconds == b.result.timeLimitSeconds && a.elapsedMs == b.elapsedMs &&
           a.outputBytes == b.outputBytes && a.errorBytes == b.errorBytes;
}

// Builds a run that depends only on n, so a test can rebuild the expected run later and compare it
// with what was stored. Runs with a higher n start later, which lets keepsTheLast200 tell which
// runs were dropped.
RunSummary NumberedRun(int n)
{
    RunSummary run;
    // Each run starts n seconds after a fixed moment, so starts are distinct and rise with n.
    run.started = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(n);
    run.application = QStringLiteral("AWK");
    run.script = QStringLiteral("/s/run%1.awk").arg(n);
    run.command = {QStringLiteral("/usr/bin/gawk"), {QStringLiteral("-f"), run.script}};
    // Keeps the exit code in 0..255. For example, 250 stays 250 and 256 becomes 0.
    run.result.exitCode = n % 256;
    return run;
}

// The files in folder, by name.
QStringList Entries(const QString& folder)
{
    // Hidden is included so that a dot-named file left beside the record would also be listed.
    // Name sorting makes the list comparable. NoDotAndDotDot leaves out "." and "..", so an
    // untouched folder gives an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// init() gives every test function, and every data row, a fresh temporary folder. The record file
// and any script or input files live inside that folder.
class TestRunRecord : public QObject {
    Q_OBJECT

private:
    // A real gawk run through the runner, summarised as the execute page does.
    RunSummary realRun(const QByteArray& script, const QString& input)
    {
        // The script goes into the temporary folder and overwrites any earlier run.awk there.
        const QString scriptPath = m_dir->filePath(QStringLiteral("run.awk"));
        test::WriteFile(scriptPath, script);
        // The command is built from the default application, the script and the input, as the
        // stored summary keeps it. The reload check later relies on this, because the input or the
        // script is the last argument.
        ScriptApp app = DefaultApp();
        RunSummary run;
        run.application = app.Name;
        run.script = scriptPath;
        run.input = input;
        run.command = BuildCommand(app, scriptPath, input);
        // Taken before the start, so elapsedMs covers starting, running and the wait for the
        // finished signal.
        run.started = QDateTime::currentDateTime();
        ScriptRunner runner;
        // Output arrives as raw bytes and is added to the count for its stream. Both counts are
        // then saved and compared after reloading.
        connect(&runner, &ScriptRunner::output, this,
                [&run](const QByteArray& text, OutputStream stream) {
                    (stream == OutputStream::Error ? run.errorBytes : run.outputBytes) +=
                        text.size();
                });
        // The spy records each finished emission with its arguments. wait() runs the event loop
        // until the signal comes or the time runs out.
        QSignalSpy finished(&runner, &ScriptRunner::finished);
        // qFatal is used instead of QVERIFY because QVERIFY returns from the function on failure,
        // which cannot compile in a helper that returns a RunSummary. qFatal ends the whole test
        // program instead.
        if (!runner.start({run.command, m_dir->path(), 16384, 10}))
            qFatal("the runner did not start");
        if (!finished.wait(20000))
            qFatal("the run did not finish");
        // The first emission, then its first argument: the RunResult carried inside a QVariant.
        run.result = finished.first().first().value<RunResult>();
        run.elapsedMs = run.started.msecsTo(QDateTime::currentDateTime());
        return run;
    }

    // Points into a "state" subfolder that does not exist after init. The first save must create
    // it; the test with the real run checks afterwards that the folder holds only runs.json.
    QString recordPath() const { return m_dir->filePath(QStringLiteral("state/runs.json")); }

    // Held by pointer so that init can replace it before each test. Replacing it destroys the
    // previous QTemporaryDir, which by default removes its folder.
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    // Runs before every test function and data row, so no test sees another test's record.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void theFileIsInTheStateFolder()
    {
        // The expected path is $XDG_STATE_HOME, then the program's base name, then runs.json. The
        // next check ensures the test environment points that variable under the tests' home, not
        // elsewhere.
        QCOMPARE(RunRecordPath(), qEnvironmentVariable("XDG_STATE_HOME") + u'/' +
                                      ProgramBaseName() + QStringLiteral("/runs.json"));
        QVERIFY(RunRecordPath().startsWith(test::HomePath()));
    }

    // Both rows use real gawk runs. The stored exit code of a killed run follows the shell
    // convention of 128 plus the signal, so SIGKILL gives 137 with signal 9.
    void realRunsSurviveSaveAndLoad_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("signal");
        // Prints each input line and writes "x" to standard error, then exits with 3. Both byte
        // counts therefore end up above zero. The input name mixes a space, quotes, an ampersand
        // and a non-ASCII letter.
        QTest::newRow("exit code, both streams, odd input name")
            << QByteArray("{ print } END { print \"x\" > \"/dev/stderr\"; exit 3 }\n")
            << QStringLiteral("in put \"&\" ü.txt") << 3 << 0;
        // fflush() pushes "a" out before the awk process kills itself, so outputBytes is above
        // zero even though the run ends by signal.
        QTest::newRow("signal")
            << QByteArray(
                   "BEGIN { print \"a\"; fflush(); system(\"kill -9 \" PROCINFO[\"pid\"]) }\n")
            << QString() << 128 + 9 << 9;
    }

    void realRunsSurviveSaveAndLoad()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, input);
        QFETCH(int, exitCode);
        QFETCH(int, signal);
        // An empty input means the run gets no input file. Otherwise the name is placed in the
        // temporary folder and given two lines to read.
        if (!input.isEmpty()) {
            input = m_dir->filePath(input);
            test::WriteFile(input, "one\ntwo\n");
        }
        const RunSummary run = realRun(script, input);
        QCOMPARE(run.result.exitCode, exitCode);
        QCOMPARE(run.result.signal, signal);
        QVERIFY(run.outputBytes > 0);

        RunRecord record(recordPath());
        // Loading when no file exists yet succeeds and leaves the record empty.
        QVERIFY(record.load());
        record.append(run);
        const Expected<void> saved = record.save();
        QVERIFY2(saved, qPrintable(test::FailureText(saved)));
        // After saving, the folder holds runs.json alone, with no temporary or backup file left
        // beside it.
        QCOMPARE(Entries(QFileInfo(recordPath()).absolutePath()),
                 QStringList{QStringLiteral("runs.json")});

        RunRecord again(recordPath());
        QVERIFY(again.load());
        QCOMPARE(again.runs().size(), 1);
        QVERIFY(SameRun(again.runs().first(), run));
        // When there is no input, the script is the last argument instead.
        QCOMPARE(again.runs().first().command.arguments.last(),
                 input.isEmpty() ? run.script : input);
    }

    // Names that are not UTF-8 come back as the same bytes.
    void fileNamesThatAreNotUtf8()
    {
        RunSummary run = NumberedRun(1);
        // DecodeBytes turns bytes that are not valid UTF-8 into a QString. The last check of this
        // test shows that EncodeBytes gives the same bytes back after the save and load.
        run.script = DecodeBytes("/s/caf\xe9.awk");
        run.input = DecodeBytes("/f/\xff\xfe data");
        run.command.arguments = {QStringLiteral("-f"), run.script, run.input};
        RunRecord record(recordPath());
        record.append(run);
        QVERIFY(record.save());
        // The stored file is still a JSON object even though the names it holds are not UTF-8.
        QVERIFY(QJsonDocument::fromJson(test::ReadFile(recordPath())).isObject());
        RunRecord again(recordPath());
        QVERIFY(again.load());
        QVERIFY(SameRun(again.runs().first(), run));
        QCOMPARE(EncodeBytes(again.runs().first().input), QByteArray("/f/\xff\xfe data"));
    }

    // The start is stored with its offset from UTC and read back as local time.
    void startTimeKeepsItsMoment()
    {
        const QByteArray zone = qgetenv("TZ");
        // A POSIX zone five and a half hours ahead of UTC. The scope guard puts the earlier value
        // back even if a check fails.
        qputenv("TZ", "IST-5:30");
        const auto restore = qScopeGuard([&zone] { qputenv("TZ", zone); });
        RunSummary run = NumberedRun(1);
        run.started = QDateTime(QDate(2026, 3, 5), QTime(15, 30, 0, 250));
        // Kept as milliseconds since the epoch, a value that does not depend on the zone.
        const qint64 moment = run.started.toMSecsSinceEpoch();
        const QJsonObject stored = RunToJson(run);
        QCOMPARE(stored.value(QStringLiteral("started")).toString(),
                 QStringLiteral("2026-03-05T15:30:00.250+05:30"));
        // The zone is changed before reading, so the local time read back differs from the one
        // written. 15:30:00.250 at +05:30 becomes 10:00:00.250 in UTC.
        qputenv("TZ", "UTC");
        const auto back = RunFromJson(stored);
        QVERIFY(back);
        QCOMPARE(back->started.toMSecsSinceEpoch(), moment);
        QCOMPARE(back->started.timeSpec(), Qt::LocalTime);
        QCOMPARE(back->started.time(), QTime(10, 0, 0, 250));
    }

    // Appends 250 runs. append itself drops the oldest ones, so only runs 51 to 250 remain (250 −
    // 200 + 1 = 51). After reloading, appending run 251 drops run 51, and run 52 becomes the
    // first.
    void keepsTheLast200()
    {
        RunRecord record(recordPath());
        for (int n = 1; n <= 250; ++n)
            record.append(NumberedRun(n));
        QCOMPARE(record.runs().size(), RunRecord::Limit);
        QVERIFY(record.save());
        RunRecord again(recordPath());
        QVERIFY(again.load());
        QCOMPARE(again.runs().size(), 200);
        QVERIFY(SameRun(again.runs().first(), NumberedRun(51)));
        QVERIFY(SameRun(again.runs().last(), NumberedRun(250)));
        again.append(NumberedRun(251));
        QCOMPARE(again.runs().size(), 200);
        QVERIFY(SameRun(again.runs().first(), NumberedRun(52)));
    }

    // Two windows that both record: neither loses the other's runs.
    void runsOfAnotherWindowAreKept()
    {
        // Two records over one file stand for two windows. first holds runs 1 and 3, and second
        // holds run 2.
        RunRecord first(recordPath());
        RunRecord second(recordPath());
        QVERIFY(first.load());
        QVERIFY(second.load());
        first.append(NumberedRun(1));
        second.append(NumberedRun(2));
        first.append(NumberedRun(3));
        // Merging before each save picks up what the other window has saved since this one loaded.
        first.mergeFile();
        QVERIFY(first.save());
        // The expected order 1, 2, 3 interleaves the two windows' runs. It matches their start
        // times, not the order in which either window appended them.
        second.mergeFile();
        QVERIFY(second.save());
        // Merging again right after its own save must not add the same runs twice, so the count
        // stays at 3.
        second.mergeFile();
        QCOMPARE(second.runs().size(), 3);

        RunRecord again(recordPath());
        QVERIFY(again.load());
        QCOMPARE(again.runs().size(), 3);
        for (int n = 1; n <= 3; ++n)
            QVERIFY(SameRun(again.runs()[n - 1], NumberedRun(n)));
    }

    // What cannot be read is left for load() to set aside, not merged.
    void mergeIgnoresADamagedFile()
    {
        test::WriteFile(recordPath(), "garbage");
        RunRecord record(recordPath());
        record.append(NumberedRun(1));
        // The unreadable file adds nothing to the record, and merging leaves the file itself
        // untouched.
        record.mergeFile();
        QCOMPARE(record.runs().size(), 1);
        QCOMPARE(test::ReadFile(recordPath()), QByteArray("garbage"));
    }

    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QByteArray good;
        {
            // A valid file of two runs in format 1. Each row built with withField changes only the
            // second entry, so the error names entry 2: entries are counted from 1.
            QJsonArray runs{RunToJson(NumberedRun(1)), RunToJson(NumberedRun(2))};
            good = QJsonDocument(
                       QJsonObject{{QStringLiteral("format"), 1}, {QStringLiteral("runs"), runs}})
                       .toJson();
        }
        const auto withField = [&good](const char* field, const QJsonValue& value) {
            QJsonObject root = QJsonDocument::fromJson(good).object();
            QJsonArray runs = root.value(QStringLiteral("runs")).toArray();
            QJsonObject second = runs[1].toObject();
            second.insert(QString::fromLatin1(field), value);
            runs[1] = second;
            root.insert(QStringLiteral("runs"), runs);
            return QJsonDocument(root).toJson();
        };
        // The explicit length keeps the zero bytes in the array; a plain literal would end at the
        // first zero.
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16)
                                 << QStringLiteral("not valid JSON at byte");
        QTest::newRow("truncated")
            << good.left(good.size() / 2) << QStringLiteral("not valid JSON at byte");
        // An empty file counts as invalid JSON, not as a record with no runs.
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("not valid JSON at byte");
        // Valid JSON is not enough: the root must be an object with a list of runs in a known
        // format.
        QTest::newRow("an array") << QByteArray("[1, 2]") << QStringLiteral("not a record of runs");
        QTest::newRow("runs not a list") << QByteArray("{\"format\": 1, \"runs\": {}}")
                                         << QStringLiteral("not a record of runs");
        QTest::newRow("another format") << QByteArray("{\"format\": 7, \"runs\": []}")
                                        << QStringLiteral("not a record of runs");
        QTest::newRow("entry not an object") << QByteArray("{\"format\": 1, \"runs\": [\"x\"]}")
                                             << QStringLiteral("entry 1 is not a run");
        // The rows from here on check each field's type and range. A number must not arrive as
        // text, sizes must not be negative, times must be whole, outcomes must be known, start
        // times must parse, and arguments must be strings.
        QTest::newRow("exit code as text")
            << withField("exitCode", QStringLiteral("3")) << QStringLiteral("entry 2 is not a run");
        QTest::newRow("negative size")
            << withField("outputBytes", -5) << QStringLiteral("entry 2 is not a run");
        QTest::newRow("fractional time")
            << withField("elapsedMs", 1.5) << QStringLiteral("entry 2 is not a run");
        QTest::newRow("script as number")
            << withField("script", 12) << QStringLiteral("entry 2 is not a run");
        QTest::newRow("unknown outcome") << withField("outcome", QStringLiteral("exploded"))
                                         << QStringLiteral("entry 2 is not a run");
        QTest::newRow("bad start time") << withField("started", QStringLiteral("yesterday"))
                                        << QStringLiteral("entry 2 is not a run");
        QTest::newRow("argument list of numbers")
            << withField("arguments", QJsonArray{1, 2}) << QStringLiteral("entry 2 is not a run");
        QTest::newRow("bytes not base64")
            << withField("input", QJsonObject{{QStringLiteral("bytes"), QStringLiteral("!!")}})
            << QStringLiteral("entry 2 is not a run");
        // A valid record, but of a size no record of 200 runs reaches: not read whole.
        QTest::newRow("over 16 MB")
            << good + QByteArray(17 << 20, ' ') << QStringLiteral("larger than 16 MB");
    }

    // A file that fails to load is renamed to runs.json.damaged- plus a suffix, with its content
    // untouched. The error message names both the old path and the new name, and a fresh record is
    // then saved beside it.
    void damagedFileIsSetAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        test::WriteFile(recordPath(), content);
        RunRecord record(recordPath());
        const Expected<void> loaded = record.load();
        QVERIFY(!loaded);
        const QString message = loaded.error().message();
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY(message.contains(recordPath()));
        // Nothing is taken from a damaged file, not even entry 1 in the rows where only entry 2 is
        // bad.
        QVERIFY(record.runs().isEmpty());

        const QStringList names = Entries(QFileInfo(recordPath()).absolutePath());
        // The original name is gone, so the folder holds only the copy that was set aside.
        QCOMPARE(names.size(), 1);
        QVERIFY(names.first().startsWith(QStringLiteral("runs.json.damaged-")));
        QVERIFY(message.contains(names.first()));
        // Kept as it was, for the user to look at.
        QCOMPARE(test::ReadFile(QFileInfo(recordPath()).absolutePath() + u'/' + names.first()),
                 content);

        // The new record begins beside it.
        record.append(NumberedRun(9));
        // The new save creates runs.json again, holding only the run appended after the failed
        // load.
        QVERIFY(record.save());
        RunRecord again(recordPath());
        QVERIFY(again.load());
        QCOMPARE(again.runs().size(), 1);
    }

    void folderInPlaceOfTheFile()
    {
        // A folder with content stands where the file should be.
        QVERIFY(QDir().mkpath(recordPath() + QStringLiteral("/inside")));
        RunRecord record(recordPath());
        const Expected<void> loaded = record.load();
        QVERIFY(!loaded);
        const QString message = loaded.error().message();
        QVERIFY2(message.contains(QStringLiteral("it is a folder")), qPrintable(message));
        const QString folder = QFileInfo(recordPath()).absolutePath();
        const QStringList aside = QDir(folder).entryList({QStringLiteral("runs.json.damaged-*")});
        QCOMPARE(aside.size(), 1);
        // The folder is renamed as a whole, so its content is still inside it.
        QVERIFY(QFileInfo(folder + u'/' + aside.first() + QStringLiteral("/inside")).isDir());
        record.append(NumberedRun(1));
        QVERIFY(record.save());
        QVERIFY(QFileInfo(recordPath()).isFile());
    }

    // A damaged file that cannot be renamed is neither overwritten nor a reason to stop.
    void damagedFileThatCannotBeRenamed()
    {
        test::PermissionsEnforced enforced;
        if (!enforced.enforced())
            QSKIP("file permissions are not enforced here");
        test::WriteFile(recordPath(), "garbage");
        const QString folder = QFileInfo(recordPath()).absolutePath();
        // Read and search only: nothing in the folder can be renamed or created.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        RunRecord record(recordPath());
        const Expected<void> loaded = record.load();
        QVERIFY(!loaded);
        const QString message = loaded.error().message();
        // Permissions are restored before any check, so a failed check does not leave a folder the
        // temporary folder cannot remove.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QVERIFY2(message.contains(QStringLiteral("cannot be renamed either")), qPrintable(message));
        record.append(NumberedRun(1));
        // The folder is writable again by now, so this failure comes from the record itself.
        // Having been unable to set the damaged file aside, save does not overwrite it.
        const Expected<void> saved = record.save();
        QVERIFY(!saved);
        QVERIFY(saved.error().message().contains(recordPath()));
        QCOMPARE(test::ReadFile(recordPath()), QByteArray("garbage"));
    }

    // What ran on which files is for the user alone, whoever could read the file before.
    void savedRecordIsPrivate()
    {
        // Starts from a file that group and others may read.
        test::WriteFile(recordPath(), "{\"format\": 1, \"runs\": []}");
        QVERIFY(QFile::setPermissions(recordPath(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther));
        RunRecord record(recordPath());
        QVERIFY(record.load());
        record.append(NumberedRun(1));
        QVERIFY(record.save());
        // Qt's permission flags use one hex digit per class, so 0x7777 keeps every class. Only
        // read and write for the owner (and for the current user, who is the owner here) may
        // remain.
        QCOMPARE(QFileInfo(recordPath()).permissions() & QFileDevice::Permissions(0x7777),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);
        // Saving after the file is removed checks that a newly created file gets the same mode,
        // not only an existing file whose mode is tightened.
        QFile::remove(recordPath());
        QVERIFY(record.save());
        QCOMPARE(QFileInfo(recordPath()).permissions() & QFileDevice::Permissions(0x7777),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);
    }

    void failedSaveKeepsTheOldFile()
    {
        // The first save succeeds, so there is an old file that the failed second save must leave
        // as it was.
        RunRecord record(recordPath());
        record.append(NumberedRun(1));
        QVERIFY(record.save());
        const QByteArray before = test::ReadFile(recordPath());
        test::PermissionsEnforced enforced;
        if (!enforced.enforced())
            QSKIP("file permissions are not enforced here");
        const QString folder = QFileInfo(recordPath()).absolutePath();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        record.append(NumberedRun(2));
        const Expected<void> saved = record.save();
        // Restored before the checks for the same reason as above.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QVERIFY(!saved);
        const QString error = saved.error().message();
        // The first line of the message names the path; any details follow after the line break.
        QVERIFY2(error.startsWith(QStringLiteral("Unable to write to ") + recordPath() + u'\n'),
                 qPrintable(error));
        QCOMPARE(test::ReadFile(recordPath()), before);
    }
};

KORVEX_TEST_MAIN(TestRunRecord)
#include "tst_runrecord.moc"
