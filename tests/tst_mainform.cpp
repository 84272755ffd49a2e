// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "mainwin/ExecutePage.h"
#include "mainwin/MainForm.h"
#include "platform/ProgramPaths.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

using namespace korvex;

namespace {

// The test's ini lies directly in XDG_CONFIG_HOME, named after the program's base name unless
// another is given, as the separately started binary needs.
QString IniPath(const QString& baseName = ProgramBaseName())
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + u'/' + baseName + QStringLiteral(".ini");
}

// True once the process has installed a handler for sig (its SigCgt mask has the bit).
bool CatchesSignal(qint64 pid, int sig)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // SigCgt is a hex mask in which bit sig-1 stands for signal sig; for SIGTERM (15) the
        // shift leaves bit 14, mask value 0x4000.
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
    }
    return false;
}

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Removing the ini before each test makes every MainForm start as on a first run.
    void init() { QFile::remove(IniPath()); }
    // Every test must leave no top-level widget behind, message boxes included.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void firstStartCreatesDefaultAppAndSettingsFile()
    {
        {
            MainForm form;
            QCOMPARE(form.windowTitle(), QStringLiteral("Korvex (Version 2.6.0)"));
            ScriptApp withFilter = DefaultApp();
            // In memory the default app carries the filter built from it, and the combined
            // ScriptFilter adds "all|*.*".
            withFilter.Filter = QStringLiteral("AWK scripts|*.awk");
            QCOMPARE(form.settings().ScriptApps, ScriptAppList{withFilter});
            QCOMPARE(form.settings().ScriptFilter, QStringLiteral("AWK scripts|*.awk|all|*.*"));
            QCOMPARE(form.settings().Ininame, IniPath());
            // Constructing the form writes nothing; the file exists only once the form has closed
            // and the block has ended.
            QVERIFY(!QFile::exists(IniPath()));
            form.show();
            QVERIFY(form.close());
        }
        QVERIFY(QFile::exists(IniPath()));
        const Settings saved = LoadSettings(IniPath(), QDir::homePath(), {});
        // The saved app has no filter, so it equals the plain default.
        QCOMPARE(saved.ScriptApps, ScriptAppList{DefaultApp()});
    }

    void stateSurvivesRestart()
    {
        ScriptApp perl{QStringLiteral("Perl"),
                       QStringLiteral("/usr/bin/perl"),
                       QStringLiteral("pl,pm"),
                       QStringLiteral("pl"),
                       {},
                       {},
                       {},
                       QStringLiteral("%scriptfile% %inputfile%")};
        {
            MainForm form;
            form.settings().ScriptApps.append(perl);
            // A setting outside the app list, to see that other values survive as well.
            form.settings().PipeSize = 65536;
            form.show();
            // Moved and resized after show, so the stored geometry is the one the window really
            // had.
            form.move(40, 30);
            form.resize(700, 520);
            QVERIFY(form.close());
        }
        MainForm again;
        // The filters are built when the settings are read, and never stored.
        ScriptAppList expected{DefaultApp(), perl};
        for (ScriptApp& app : expected)
            BuildAppFilter(app);
        // Only the filter differs between what was stored and what is read back.
        QCOMPARE(again.settings().ScriptApps, expected);
        QCOMPARE(again.settings().PipeSize, 65536);
        QCOMPARE(again.size(), QSize(700, 520));
        QCOMPARE(again.pos(), QPoint(40, 30));
    }

    void endOfSessionWritesSettingsAndKeepsTheWindow_data()
    {
        QTest::addColumn<bool>("mayAsk");
        QTest::newRow("interaction allowed") << true;
        QTest::newRow("no interaction") << false;
    }

    void endOfSessionWritesSettingsAndKeepsTheWindow()
    {
        QFETCH(bool, mayAsk);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data.txt"));
        test::WriteFile(data, "x\n");
        MainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A file in the list gives the saved Files something to compare.
        form.executePage()->AddFileEntry(data);
        {
            test::ModalAnswer box(QMessageBox::Ok);
            // A successful write must bring up no box, whether or not the session lets the program
            // ask.
            form.commitData(mayAsk);
            // Lets a queued box come up before acted() is checked.
            QCoreApplication::processEvents();
            QVERIFY(!box.acted());
        }
        // Committing session data must not close the window.
        QVERIFY(form.isVisible());
        QCOMPARE(LoadSettings(IniPath(), QDir::homePath(), {}).Files, QStringList{data});

        // A failed write is shown only when the session manager lets the program ask.
        QTemporaryDir blocked;
        // A plain file named "file" makes the directory part of the new ini path a file, so the
        // write fails.
        test::WriteFile(blocked.filePath(QStringLiteral("file")), "");
        form.settings().Ininame = blocked.filePath(QStringLiteral("file/korvex.ini"));
        {
            test::ModalAnswer box(QMessageBox::Ok);
            form.commitData(mayAsk);
            QCoreApplication::processEvents();
            QCOMPARE(box.acted(), mayAsk);
            if (mayAsk)
                QVERIFY(box.text().startsWith(QStringLiteral("Unable to write to ")));
        }
        QVERIFY(form.isVisible());
        // Pointing back at the writable path keeps the final close from failing.
        form.settings().Ininame = IniPath();
        QVERIFY(form.close());
    }

    void endFromOutsideCancelsAnOpenQuestion()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data.txt"));
        test::WriteFile(data, "x\n");
        MainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.executePage()->AddFileEntry(data);
        // The end arrives while the question whether to clear the list is open.
        test::ModalAnswer endArrives([&form](QWidget*) { form.closeWithoutQuestions(); });
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("bbClearFileList")),
                          Qt::LeftButton);
        QVERIFY(endArrives.acted());
        // The form and every other top-level window must end up hidden.
        QVERIFY(!form.isVisible());
        const auto windows = QApplication::topLevelWidgets();
        for (const QWidget* w : windows)
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        // The file list is saved although the question was never answered.
        QCOMPARE(LoadSettings(IniPath(), QDir::homePath(), {}).Files, QStringList{data});
    }

    void destroyingTheWindowAsksNothing()
    {
        QTemporaryDir blocked;
        test::WriteFile(blocked.filePath(QStringLiteral("file")), "");
        auto form = std::make_unique<MainForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The unwritable path would make any save report an error box.
        form->settings().Ininame = blocked.filePath(QStringLiteral("file/korvex.ini"));
        test::ModalAnswer box(QMessageBox::Ok);
        // Destroying the form must save or fail without bringing up any box.
        form.reset();
        QCoreApplication::processEvents();
        QVERIFY(!box.acted());
    }

    void terminationSignalSavesSettings_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("TERM") << SIGTERM;
        QTest::newRow("INT") << SIGINT;
        QTest::newRow("HUP") << SIGHUP;
    }

    void terminationSignalSavesSettings()
    {
        QFETCH(int, sig);
        // The started binary reads and writes "korvex.ini", not the test's own base name.
        const QString programIni = IniPath(QStringLiteral("korvex"));
        QFile::remove(programIni);
        QProcess korvex;
        korvex.start(test::KorvexBinary(), {});
        QVERIFY(korvex.waitForStarted());
        // A signal sent before the handler is installed would end the process by its default
        // action, so the test waits up to 10 s for the SigCgt bit.
        QTRY_VERIFY_WITH_TIMEOUT(CatchesSignal(korvex.processId(), sig), 10000);
        ::kill(static_cast<pid_t>(korvex.processId()), sig);
        QVERIFY(korvex.waitForFinished(10000));
        // A normal exit with code 0 and a written ini show that the signal was handled as an
        // orderly end.
        QCOMPARE(korvex.exitStatus(), QProcess::NormalExit);
        QCOMPARE(korvex.exitCode(), 0);
        QVERIFY(QFile::exists(programIni));
    }
};

KORVEX_TEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
