// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "exec/PrepareRun.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

using namespace korvex;

namespace {

// Stands in the kind column where PrepareRun must succeed. problems reads kind as a
// RunProblem::Kind only when it differs from this.
constexpr int Ready = -1; // the kind column of a run that can start

} // namespace

// Every way of starting a run asks PrepareRun, so what it says is what Apply, Apply to all,
// Recent runs and --run say.
class TestPrepareRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // emplace destroys the previous QTemporaryDir, which removes its folder, so every row
        // starts with fresh files. s.awk has an extension, notes.txt has one no application
        // serves, and wc has none.
        m_dir.emplace();
        test::WriteFile(path(QStringLiteral("s.awk")), "{ print }\n");
        test::WriteFile(path(QStringLiteral("notes.txt")), "{ print }\n");
        test::WriteFile(path(QStringLiteral("wc")), "{ print }\n");
        test::WriteFile(path(QStringLiteral("in.txt")), "x\n");
        QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));
    }

    void problems_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("input");
        // An index into ScriptApps. settingsWith builds exactly one application, so only 0 names
        // an entry; 1 lies past the end and -1 before it.
        QTest::addColumn<int>("app");
        QTest::addColumn<QString>("interpreter");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        using K = RunProblem::Kind;
        const QString gawk = QStringLiteral("gawk");
        // filled turns %1 into the test folder, giving an absolute interpreter path that does not
        // exist there.
        const QString none = QStringLiteral("%1/bin/none");
        QTest::newRow("ready") << "s.awk"
                               << "in.txt" << 0 << gawk << Ready << "";
        QTest::newRow("ready without input") << "s.awk"
                                             << "" << 0 << gawk << Ready << "";
        QTest::newRow("script gone")
            << "gone.awk"
            << "in.txt" << 0 << gawk << int(K::File) << "File not found: %1/gone.awk";
        QTest::newRow("input gone")
            << "s.awk"
            << "gone.txt" << 0 << gawk << int(K::File) << "File not found: %1/gone.txt";
        QTest::newRow("input is a folder")
            << "s.awk"
            << "folder" << 0 << gawk << int(K::File) << "%1/folder is a folder, not a file.";
        QTest::newRow("no application for the extension")
            << "notes.txt"
            << "in.txt" << -1 << gawk << int(K::Application)
            << "Application for selected script not found!\nNo application is set up for the "
               "extension \".txt\": the extension of a script chooses the application that runs "
               "it.";
        QTest::newRow("no extension") << "wc"
                                      << "" << -1 << gawk << int(K::Application)
                                      << "Application for selected script not found!\nThe "
                                         "script has no extension, and the extension of a script "
                                         "chooses the application that runs it.";
        QTest::newRow("application gone from the list")
            << "s.awk"
            << "" << 1 << gawk << int(K::Application)
            << "Application for selected script not found!\nNo application is set up for the "
               "extension \".awk\": the extension of a script chooses the application that runs "
               "it.";
        QTest::newRow("interpreter gone") << "s.awk"
                                          << "in.txt" << 0 << none << int(K::Interpreter)
                                          << "The program %1/bin/none does not exist.";
        // A bare name, not a path, so the message says it is not installed rather than that it
        // does not exist.
        QTest::newRow("interpreter not installed")
            << "s.awk"
            << "" << 0 << "no-such-interpreter-xyz" << int(K::Interpreter)
            << "The program no-such-interpreter-xyz is not installed.";
        // The files come first: a file gone is named whatever else is wrong.
        QTest::newRow("file before application")
            << "gone.txt"
            << "" << -1 << gawk << int(K::File) << "File not found: %1/gone.txt";
        // Both the input and the interpreter are wrong, yet only the missing file is reported.
        QTest::newRow("file before interpreter")
            << "s.awk"
            << "gone.txt" << 0 << none << int(K::File) << "File not found: %1/gone.txt";
    }

    void problems()
    {
        QFETCH(QString, script);
        QFETCH(QString, input);
        QFETCH(int, app);
        QFETCH(QString, interpreter);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The interpreter column is filled as well, so "%1/bin/none" becomes a path inside the
        // test folder.
        const Settings settings = settingsWith(filled(interpreter));
        const QString scriptPath = path(script);
        // An empty input column becomes a null QString, which is how a run without input is asked
        // for.
        const QString inputPath = input.isEmpty() ? QString() : path(input);

        const auto run = PrepareRun(settings, app, scriptPath, inputPath);
        if (kind != Ready) {
            QVERIFY(!run);
            QCOMPARE(int(run.error().kind), kind);
            // The expected text is filled the same way, so %1 matches the real folder path.
            QCOMPARE(run.error().failure.message(), filled(message));
            return;
        }
        // On failure, PrepareRun's own message is printed.
        QVERIFY2(run, qPrintable(run ? QString() : run.error().failure.message()));
        const ScriptApp& application = settings.ScriptApps[app];
        // The command must match BuildCommand exactly for the same application, script and input.
        // The pipe size and time limit must be the 65536 and 7 that settingsWith sets.
        QCOMPARE(run->request.command, BuildCommand(application, scriptPath, inputPath));
        QCOMPARE(run->request.workingDir, application.ScriptDir);
        QCOMPARE(run->request.pipeSize, settings.PipeSize);
        QCOMPARE(run->request.timeLimitSeconds, settings.WaitSeconds);
        QCOMPARE(run->summary.application, application.Name);
        QCOMPARE(run->summary.script, scriptPath);
        QCOMPARE(run->summary.input, inputPath);
    }

    // An input the user may not read is refused before anything starts.
    void unreadableInput()
    {
        test::PermissionsEnforced enforced;
        if (!enforced.enforced())
            QSKIP("file permissions are not enforced here");
        const QString locked = path(QStringLiteral("locked.txt"));
        test::WriteFile(locked, "secret\n");
        // Only owner write is left, so the owner can no longer read the file.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        const auto run = PrepareRun(settingsWith(QStringLiteral("gawk")), 0,
                                    path(QStringLiteral("s.awk")), locked);
        QVERIFY(!run);
        QCOMPARE(run.error().kind, RunProblem::Kind::File);
        // Only the first line of the message is compared; the reason field just has to be
        // non-empty.
        QCOMPARE(run.error().failure.message().section(u'\n', 0, 0),
                 QStringLiteral("Cannot read ") + locked);
        QVERIFY(!run.error().failure.reason.isEmpty());
    }

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // %1 stands for the test's folder.
    QString filled(QString text) const { return text.replace(QStringLiteral("%1"), m_dir->path()); }

    // A single application from DefaultApp, with the interpreter replaced and the script folder
    // set to the test folder.
    Settings settingsWith(const QString& interpreter) const
    {
        Settings settings;
        ScriptApp awk = DefaultApp();
        awk.Path = interpreter;
        awk.ScriptDir = m_dir->path();
        settings.ScriptApps = {awk};
        settings.PipeSize = 65536;
        settings.WaitSeconds = 7;
        return settings;
    }

    // Held in an optional so init can build a new folder for each row with emplace.
    std::optional<QTemporaryDir> m_dir;
};

KORVEX_TEST_MAIN(TestPrepareRun)
#include "tst_preparerun.moc"
