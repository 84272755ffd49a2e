// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "exec/RunRecord.h"
#include "mainwin/ExecutePage.h"
#include "mainwin/FileListView.h"
#include "mainwin/MainForm.h"
#include "mainwin/RunControl.h"
#include "mainwin/ScriptPicker.h"
#include "output/OutputView.h"
#include "testutil.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>

using namespace korvex;

namespace {

// The line the output pane shows after a finished run; every expected pane text below ends with
// it.
const QString Success = QStringLiteral("Script was successfully processed!");

// Writes a record file holding the runs, as an earlier start of the program left it.
void WriteRecord(const QList<RunSummary>& runs)
{
    // Runs are appended in list order, so the last one given is the newest.
    RunRecord record(RunRecordPath());
    for (const RunSummary& run : runs)
        record.append(run);
    // A QVERIFY in a helper returns only from the helper, but the failure is still recorded for
    // the test.
    QVERIFY(record.save());
}

QList<RunSummary> StoredRuns()
{
    RunRecord record(RunRecordPath());
    // A damaged file only prints a warning; whatever runs() then holds is returned.
    if (!record.load())
        qWarning("the record file is damaged");
    return record.runs();
}

} // namespace

class TestRecentRuns : public QObject {
    Q_OBJECT

private:
    // Writes the bytes below the temporary folder and returns the full path, so tests can compare
    // it with recorded paths.
    QString file(const QString& relative, const QByteArray& bytes = "x\n") const
    {
        test::WriteFile(m_dir->filePath(relative), bytes);
        return m_dir->filePath(relative);
    }

    // Settings with which the execute page comes first: the given applications (the default
    // AWK one when none), scripts and files.
    void writeSettings(const QStringList& scripts, const QStringList& files,
                       ScriptAppList apps = {}) const
    {
        // Every application gets the scripts folder as ScriptDir. ScriptIndex is -1 when there are
        // no scripts and the first script otherwise. Each test calls this before start(), and init
        // has removed any earlier settings file at test::IniPath().
        Settings s;
        if (apps.isEmpty())
            apps = {DefaultApp()};
        for (ScriptApp& app : apps)
            app.ScriptDir = m_dir->filePath(QStringLiteral("scripts"));
        s.ScriptApps = apps;
        s.Editor = m_editor;
        s.DocRoot = m_dir->filePath(QStringLiteral("files"));
        s.Scripts = scripts;
        s.ScriptIndex = scripts.isEmpty() ? -1 : 0;
        s.Files = files;
        test::StoreSettings(test::IniPath(), s);
    }

    // The form is returned owned, so a test can close or drop it; cleanup waits until it is gone.
    std::unique_ptr<MainForm> start() const
    {
        auto form = std::make_unique<MainForm>();
        test::ShowActive(*form);
        return form;
    }

    // Both lookups go by object name and give null when no child has that name.
    static OutputView* pane(MainForm& form)
    {
        return form.findChild<OutputView*>(QStringLiteral("DosWindow"));
    }

    static QToolButton* recentButton(MainForm& form)
    {
        return form.findChild<QToolButton*>(QStringLiteral("bbRecentRuns"));
    }

    // The cells of the list's entries that are shown.
    static QList<QStringList> shownEntries(QWidget* dialog)
    {
        // Rows hidden by the search are skipped, so after typing this gives only the matching
        // entries; without the list the result is empty.
        QList<QStringList> entries;
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("lvRuns"));
        if (!list)
            return entries;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            if (item->isHidden())
                continue;
            QStringList cells;
            for (int column = 0; column < list->columnCount(); ++column)
                cells.append(item->text(column));
            entries.append(cells);
        }
        return entries;
    }

    // The list's entries as they read, opened with Ctrl+H and closed with Escape.
    static QList<QStringList> listEntries(MainForm& form)
    {
        QList<QStringList> entries;
        // The callback runs on the dialog once it is open, and Escape closes it so that Press can
        // return. When no dialog appears, the warning is printed and the result stays empty.
        test::ModalAnswer answer([&entries](QWidget* dialog) {
            entries = shownEntries(dialog);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        test::Press(form, Qt::Key_H, Qt::ControlModifier);
        if (!answer.acted())
            qWarning("Ctrl+H opened no list");
        return entries;
    }

    // Chooses the list's entry at index (0 is the newest) by keyboard or mouse; beforeRun is
    // called just before.
    static void chooseRun(MainForm& form, bool keyboard, int index,
                          const std::function<void()>& beforeRun = {})
    {
        // By keyboard, each Down moves one entry on from the newest and Return runs the chosen
        // one; by mouse, the entry is clicked at its centre and the run button pressed. beforeRun
        // runs while the dialog is still open, so a test can prepare an answer for a message the
        // run raises.
        test::ModalAnswer answer([keyboard, index, &beforeRun](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("RecentRunsDlg"));
            if (beforeRun)
                beforeRun();
            if (keyboard) {
                for (int i = 0; i < index; ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                return;
            }
            auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("lvRuns"));
            QVERIFY(list && list->topLevelItem(index));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->topLevelItem(index)).center());
            test::ClickButton(dialog, QStringLiteral("btRun"));
        });
        // Ctrl+H and the recent-runs tool button are the two ways in, matched to the way of
        // choosing.
        if (keyboard)
            test::Press(form, Qt::Key_H, Qt::ControlModifier);
        else
            QTest::mouseClick(recentButton(form), Qt::LeftButton);
        QVERIFY(answer.acted());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_editor;

private Q_SLOTS:
    void init()
    {
        // Each test gets a fresh folder with empty scripts and files subfolders, and a small
        // executable shell script as its editor.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir().mkpath(m_dir->filePath(QStringLiteral("scripts")));
        QDir().mkpath(m_dir->filePath(QStringLiteral("files")));
        m_editor = file(QStringLiteral("bin/editor"), "#!/bin/sh\n");
        QFile::setPermissions(m_editor, QFile::permissions(m_editor) | QFileDevice::ExeOwner);
        // Removing the settings file and the whole folder of the record lets each test start with
        // no settings and no runs, set-aside damaged copies included.
        QFile::remove(test::IniPath());
        QDir(QFileInfo(RunRecordPath()).absolutePath()).removeRecursively();
    }

    // Qt Test calls this after each test; it waits until every window, the form a test released
    // included, is gone.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void everyRunIsRecordedAndSurvivesARestart()
    {
        // The script counts lines, prints the count to standard output, writes e to standard error
        // and exits with 3. For the three input lines that gives "3\n" and "e\n", 2 bytes each.
        const QString script =
            file(QStringLiteral("scripts/count.awk"),
                 "{ n++ } END { print n; print \"e\" > \"/dev/stderr\"; exit 3 }\n");
        // The name holds a space and an ampersand, so the command shown later must quote it.
        const QString input = file(QStringLiteral("files/in & out.txt"), "a\nb\nc\n");
        writeSettings({script}, {input});
        {
            auto form = start();
            QSignalSpy finished(form->findChild<RunControl*>(), &RunControl::runFinished);
            // Position 1 is the first listed file; position 0 means running on no file, as
            // rerunFromTheList shows.
            form->findChild<FileListView*>(QStringLiteral("lvFiles"))->selectPosition(1);
            // Waiting for runFinished after each F9 keeps the two runs apart.
            test::Press(*form, Qt::Key_F9);
            QTRY_COMPARE(finished.size(), 1);
            test::Press(*form, Qt::Key_F9);
            QTRY_COMPARE(finished.size(), 2);
            // Closing inside the block ends the form before the record is read back.
            form->close();
        }
        const QList<RunSummary> runs = StoredRuns();
        QCOMPARE(runs.size(), 2);
        const RunSummary& run = runs.last();
        QCOMPARE(run.application, DefaultApp().Name);
        QCOMPARE(run.script, script);
        QCOMPARE(run.input, input);
        QCOMPARE(run.command.program, DefaultApp().Path);
        QCOMPARE(run.command.arguments.last(), input);
        QCOMPARE(run.result.exitCode, 3);
        QCOMPARE(run.outputBytes, 2);
        QCOMPARE(run.errorBytes, 2);
        // Start times only grow, so the first stored run is the older one.
        QVERIFY(runs.first().started <= run.started);

        auto form = start();
        // The two runs differ only in their time: one entry that counts them.
        const QList<QStringList> entries = listEntries(*form);
        QCOMPARE(entries.size(), 1);
        QString hint;
        {
            // This time the entry's tooltip is read through the tool button, and the dialog is
            // rejected directly.
            test::ModalAnswer answer([&hint](QWidget* dialog) {
                hint = dialog->findChild<QTreeWidget*>()->topLevelItem(0)->toolTip(0);
                static_cast<QDialog*>(dialog)->reject();
            });
            QTest::mouseClick(recentButton(*form), Qt::LeftButton);
            QVERIFY(answer.acted());
        }
        // The input is quoted in the command because of its space.
        QVERIFY2(hint.contains(QStringLiteral("Command: ") + DefaultApp().Path +
                               QStringLiteral(" -f ") + script + QStringLiteral(" \"") + input +
                               u'"'),
                 qPrintable(hint));
        QVERIFY2(hint.contains(QStringLiteral("output: 2 bytes, error output: 2 bytes")),
                 qPrintable(hint));
        const QStringList& entry = entries.first();
        // The cells are the script and input file names, the start time in the locale's short
        // format, the result and the number of runs.
        QCOMPARE(entry[0], QStringLiteral("count.awk"));
        QCOMPARE(entry[1], QStringLiteral("in & out.txt"));
        QCOMPARE(entry[2], QLocale().toString(run.started, QLocale::ShortFormat));
        QCOMPARE(entry[3], QStringLiteral("exit code 3"));
        QCOMPARE(entry[4], QStringLiteral("2"));
    }

    void listSaysWhenThereAreNoRuns()
    {
        // With no record, the list shows a single placeholder row.
        writeSettings({}, {});
        auto form = start();
        const QList<QStringList> entries = listEntries(*form);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().first(), QStringLiteral("No runs yet"));
    }

    // Many runs: newest first, the same run folded with its count and latest time, a list
    // that fits on the screen; typing searches, the arrow keys choose, Enter runs.
    void listFoldsSearchesAndRunsByKeyboard()
    {
        const QString tally =
            file(QStringLiteral("scripts/tally.awk"), "{ print \"tally \" $0 }\n");
        const QString other = file(QStringLiteral("scripts/other.awk"), "BEGIN { print 1 }\n");
        const QString input = file(QStringLiteral("files/x.txt"), "x\n");
        writeSettings({}, {});
        // Starts lie 60 seconds apart from this fixed time, so the last run appended is the
        // newest.
        const QDateTime first(QDate(2026, 3, 1), QTime(9, 0));
        QList<RunSummary> runs;
        for (int i = 0; i < RunRecord::Limit; ++i) {
            // Every fourth run, the last of all among them, is tally.awk on x.txt; the others
            // are other.awk on files of their own.
            const bool isTally = i % 4 == 3;
            RunSummary run;
            run.started = first.addSecs(60 * i);
            run.application = DefaultApp().Name;
            run.script = isTally ? tally : other;
            // Each other run gets a file of its own, so none of them fold together.
            run.input = isTally ? input : m_dir->filePath(QStringLiteral("files/%1.txt").arg(i));
            run.command = {DefaultApp().Path, {QStringLiteral("-f"), run.script, run.input}};
            run.result.exitCode = isTally ? 0 : 1;
            runs.append(run);
        }
        WriteRecord(runs);
        auto form = start();
        QList<QStringList> entries;
        QList<QStringList> found;
        bool fits = false;
        test::ModalAnswer answer([&](QWidget* dialog) {
            entries = shownEntries(dialog);
            // fits checks that the dialog's frame lies inside its screen's available area, however
            // many entries there are.
            fits = dialog->screen()->availableGeometry().contains(dialog->frameGeometry());
            // Typing in upper case still finds tally.awk, so the search ignores case.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("TALLY"));
            found = shownEntries(dialog);
            // Down then Up ends on the first found entry, which Return then runs.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        test::Press(*form, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(answer.acted());
        QVERIFY(fits);
        // 150 runs of other.awk on files of their own, one entry for the 50 of tally.awk.
        QCOMPARE(entries.size(), 151);
        QCOMPARE(entries.first()[0], QStringLiteral("tally.awk"));
        // The folded entry carries the time of its latest run, which is the last one appended.
        QCOMPARE(entries.first()[2], QLocale().toString(runs.last().started, QLocale::ShortFormat));
        QCOMPARE(entries.first()[4], QStringLiteral("50"));
        // Tally runs fall at i = 3, 7, and so on up to 199, so the newest other run is i = 198:
        // the second entry is 198.txt with a count of 1.
        QCOMPARE(entries[1][1], QStringLiteral("198.txt"));
        QCOMPARE(entries[1][4], QStringLiteral("1"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()[0], QStringLiteral("tally.awk"));
        // Running the found entry shows tally.awk's output for x.txt.
        QTRY_COMPARE(pane(*form)->text(), QStringLiteral("tally x\n") + Success + u'\n');
    }

    void rerunFromTheList_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<bool>("listsEmptied");
        QTest::newRow("keyboard") << true << false;
        QTest::newRow("mouse") << false << false;
        // In these rows the script picker and the file list are cleared before choosing, so the
        // rerun must bring back the script and the file itself.
        QTest::newRow("keyboard, script and file no longer listed") << true << true;
        QTest::newRow("mouse, script and file no longer listed") << false << true;
    }

    void rerunFromTheList()
    {
        QFETCH(bool, keyboard);
        QFETCH(bool, listsEmptied);
        const QString first =
            file(QStringLiteral("scripts/first.awk"), "{ print \"first: \" $0 }\n");
        const QString second =
            file(QStringLiteral("scripts/second.awk"), "BEGIN { print \"second\" }\n");
        const QString input = file(QStringLiteral("files/data.txt"), "line\n");
        writeSettings({first, second}, {input});
        auto form = start();
        auto* picker = form->findChild<ScriptPicker*>(QStringLiteral("coScript"));
        auto* files = form->findChild<FileListView*>(QStringLiteral("lvFiles"));
        // The first run is first.awk on data.txt; the second is second.awk at position 0, that is,
        // on no file.
        files->selectPosition(1);
        test::Press(*form, Qt::Key_F9);
        QTRY_VERIFY(pane(*form)->text().contains(Success));
        picker->setCurrentIndex(1);
        files->selectPosition(0);
        test::Press(*form, Qt::Key_F9);
        QTRY_COMPARE(pane(*form)->text(), QStringLiteral("second\n") + Success + u'\n');
        if (listsEmptied) {
            picker->clear();
            files->clearFiles();
        }

        // Index 1 is the older of the two runs, first.awk on data.txt.
        chooseRun(*form, keyboard, 1);
        QTRY_COMPARE(pane(*form)->text(), QStringLiteral("first: line\n") + Success + u'\n');
        QCOMPARE(picker->currentText(), QStringLiteral("first.awk"));
        QCOMPARE(picker->selectedPath(), first);
        // The picker and the file list show the rerun's script and file again; a count of 2 is the
        // no-file position plus data.txt.
        QCOMPARE(files->filePath(files->selectedPosition()), input);
        QCOMPARE(files->count(), 2);

        // The newest run, on no file, again.
        chooseRun(*form, keyboard, 1);
        // The rerun of first.awk is now the newest, which moves second.awk's run to index 1; file
        // position 0 means no file.
        QTRY_COMPARE(pane(*form)->text(), QStringLiteral("second\n") + Success + u'\n');
        QCOMPARE(picker->selectedPath(), second);
        QCOMPARE(files->selectedPosition(), 0);
        form->close();
        // The two runs and the two reruns are all stored once the form closes.
        QCOMPARE(StoredRuns().size(), 4);
    }

    // The run's own application when it is still there, else the one for the script's kind.
    void rerunUsesTheRecordedApplication_data()
    {
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("output");
        QTest::newRow("recorded application exists")
            << QStringLiteral("Traced AWK") << QStringLiteral("traced\nhello\n");
        QTest::newRow("recorded application gone")
            << QStringLiteral("Removed AWK") << QStringLiteral("hello\n");
    }

    void rerunUsesTheRecordedApplication()
    {
        QFETCH(QString, recorded);
        QFETCH(QString, output);
        // The wrapper prints traced and then passes all its arguments on to gawk, so the output
        // tells which application ran.
        const QString wrapper =
            file(QStringLiteral("bin/traced"), "#!/bin/sh\necho traced\nexec gawk \"$@\"\n");
        QFile::setPermissions(wrapper, QFile::permissions(wrapper) | QFileDevice::ExeOwner);
        ScriptApp traced = DefaultApp();
        traced.Name = QStringLiteral("Traced AWK");
        traced.Path = wrapper;
        // A different extension keeps the .awk script mapped to the default application when the
        // recorded one is gone.
        traced.Extensions = QStringLiteral("tawk");
        const QString script =
            file(QStringLiteral("scripts/hello.awk"), "BEGIN { print \"hello\" }\n");
        writeSettings({}, {}, {DefaultApp(), traced});
        RunSummary run;
        run.started = QDateTime::currentDateTime();
        run.application = recorded;
        run.script = script;
        // The stored command names the wrapper in both rows, yet without Traced AWK only hello is
        // printed: the application is found by its name, not taken from the command.
        run.command = {wrapper, {QStringLiteral("-f"), script}};
        WriteRecord({run});

        auto form = start();
        chooseRun(*form, true, 0);
        QTRY_COMPARE(pane(*form)->text(), output + Success + u'\n');
    }

    void rerunOfAMissingFileSaysSo_data()
    {
        QTest::addColumn<bool>("scriptMissing");
        QTest::newRow("script") << true;
        QTest::newRow("input file") << false;
    }

    void rerunOfAMissingFileSaysSo()
    {
        QFETCH(bool, scriptMissing);
        const QString kept = file(QStringLiteral("scripts/kept.awk"), "BEGIN { print 1 }\n");
        // Only the missing path is never written; the kept script exists.
        const QString gone = m_dir->filePath(scriptMissing ? QStringLiteral("scripts/gone.awk")
                                                           : QStringLiteral("files/gone.txt"));
        writeSettings({kept}, {});
        RunSummary run;
        run.started = QDateTime::currentDateTime();
        run.application = DefaultApp().Name;
        run.script = scriptMissing ? gone : kept;
        run.input = scriptMissing ? QString() : gone;
        WriteRecord({run});

        auto form = start();
        auto* picker = form->findChild<ScriptPicker*>(QStringLiteral("coScript"));
        // The message answer is made inside beforeRun, while the list is open, and held in an
        // optional so that it outlives the callback.
        std::optional<test::ModalAnswer> message;
        chooseRun(*form, false, 0, [&message] { message.emplace(QMessageBox::Ok); });
        QTRY_VERIFY(message && message->acted());
        QCOMPARE(message->text(), QStringLiteral("File not found: ") + gone);
        // After the message nothing has changed: the picker still holds only kept.awk, the file
        // list only its no-file position, and the pane stays empty.
        QCOMPARE(picker->count(), 1);
        QCOMPARE(picker->selectedPath(), kept);
        QCOMPARE(form->findChild<FileListView*>(QStringLiteral("lvFiles"))->count(), 1);
        QCOMPARE(pane(*form)->text(), QString());
    }

    void damagedRecordIsToldAndSetAside()
    {
        const QString script = file(QStringLiteral("scripts/one.awk"), "BEGIN { print 1 }\n");
        writeSettings({script}, {});
        // The file stops in the middle of a run, so it is not valid JSON.
        test::WriteFile(RunRecordPath(), "{\"format\": 1, \"runs\": [ {\"started\": ");
        std::unique_ptr<MainForm> form;
        {
            // The answer is prepared before start because the message appears while the form
            // starts.
            test::ModalAnswer message(QMessageBox::Ok);
            form = start();
            QTRY_VERIFY(message.acted());
            QVERIFY2(message.text().startsWith(QStringLiteral("The record of runs ") +
                                               RunRecordPath() +
                                               QStringLiteral(" cannot be read.\nnot valid JSON")),
                     qPrintable(message.text()));
            // The message names the copy the file was moved to.
            QVERIFY(message.text().contains(QStringLiteral("runs.json.damaged-")));
        }
        // Exactly one set-aside copy exists and the record itself is gone, so the next save starts
        // afresh.
        const QStringList aside = QDir(QFileInfo(RunRecordPath()).absolutePath())
                                      .entryList({QStringLiteral("runs.json.damaged-*")});
        QCOMPARE(aside.size(), 1);
        QVERIFY(!QFileInfo::exists(RunRecordPath()));

        test::Press(*form, Qt::Key_F9);
        QTRY_VERIFY(pane(*form)->text().contains(Success));
        // Only the new run is listed; nothing is taken from the damaged file.
        QCOMPARE(listEntries(*form).size(), 1);
        form->close();
        QCOMPARE(StoredRuns().size(), 1);
    }

    // Runs that come close together are written within a short while, not only at the end.
    void recordIsWrittenSoonAfterARun()
    {
        writeSettings({file(QStringLiteral("scripts/one.awk"), "BEGIN { print 1 }\n")}, {});
        auto form = start();
        test::Press(*form, Qt::Key_F9);
        QTRY_VERIFY(pane(*form)->text().contains(Success));
        // The form is not closed here, so a stored run shows that the record was written after the
        // run; up to 5000 ms are allowed.
        QTRY_COMPARE_WITH_TIMEOUT(StoredRuns().size(), 1, 5000);
    }
};

// The moc output is included after this because the Q_OBJECT class is declared in this .cpp file.
KORVEX_TEST_MAIN(TestRecentRuns)
#include "tst_recentruns.moc"
