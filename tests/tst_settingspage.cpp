// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "mainwin/ExecutePage.h"
#include "mainwin/FileListView.h"
#include "mainwin/MainForm.h"
#include "mainwin/MainPage.h"
#include "output/OutputView.h"
#include "testutil.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace korvex;

namespace {

// OnSettings and OnExecute compare the window's current page index with the MainPage value, so
// each test can check which page is shown after a key or a click.
bool OnSettings(const test::Window& page) { return page.page() == int(MainPage::Settings); }
bool OnExecute(const test::Window& page) { return page.page() == int(MainPage::Execute); }

// Answers the directory dialog with a typed path and Enter.
test::ModalAnswer::Action ChooseFolder(const QString& folder, QString* title = nullptr)
{
    // The lambda captures title as a pointer, so the caller's QString must outlive the modal
    // answer. The window title is copied before any typing, while the dialog is still open.
    return [folder, title](QWidget* d) {
        if (title)
            *title = d->windowTitle();
        // The plain edit while there is no history, else the drop-down's edit.
        QWidget* box = d->findChild<QStackedWidget*>("pathBox")->currentWidget();
        // With a history the stacked widget shows a combo box, and the text has to go into its
        // line edit; typing into the combo itself would not reach the path.
        if (auto* combo = qobject_cast<QComboBox*>(box))
            box = combo->lineEdit();
        test::TypeInto(box, folder);
        // Return accepts the dialog with the typed path, so no OK button of the chooser is needed.
        QTest::keyClick(box, Qt::Key_Return);
    };
}

// Fills the application dialog's name, extensions, program and, when given, script folder and
// command line, then presses OK.
test::ModalAnswer::Action FillApp(const QString& name, const QString& extensions,
                                  const QString& program, const QString& folder = {},
                                  const QString& commandLine = {})
{
    // Everything is captured by value, because the action runs later, inside the modal dialog,
    // after FillApp has returned.
    return [=](QWidget* d) {
        test::TypeInto(d->findChild<QLineEdit*>("edName"), name);
        test::TypeInto(d->findChild<QLineEdit*>("edExt"), extensions);
        test::TypeInto(d->findChild<QLineEdit*>("edPath"), program);
        // Folder and command line are typed only when given; an empty argument leaves what the
        // dialog already holds.
        if (!folder.isEmpty())
            test::TypeInto(d->findChild<QLineEdit*>("edScriptDir"), folder);
        if (!commandLine.isEmpty())
            test::TypeInto(d->findChild<QLineEdit*>("edCmdLine"), commandLine);
        // The dialog's OK button is clicked by its object name, so the answer ends the modal loop
        // the way a user would.
        test::ClickButton(d, "OKBtn");
    };
}

} // namespace

class TestSettingsPage : public QObject {
    Q_OBJECT

private:
    // Every file and folder of a test lives in the per-test temporary directory that init()
    // creates; relative names resolve against it.
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    // The file is written and its absolute path returned, so callers can create and name a script
    // or data file in one step.
    QString file(const QString& relative, const QByteArray& bytes = "x\n") const
    {
        test::WriteFile(path(relative), bytes);
        return path(relative);
    }

    // Settings with which the window starts on the execute page.
    void writeSettings(const ScriptAppList& apps, const QStringList& scripts = {}) const
    {
        // A fresh Settings is filled and stored in the ini file that the next MainForm reads; with
        // stored settings the window starts on the execute page rather than on the settings page.
        Settings s;
        s.ScriptApps = apps;
        s.Editor = m_editor;
        s.DocRoot = path("files");
        s.Scripts = scripts;
        // With no scripts the index is -1 (nothing picked); otherwise the first script is the
        // picked one.
        s.ScriptIndex = scripts.isEmpty() ? -1 : 0;
        test::StoreSettings(test::IniPath(), s);
    }

    ScriptApp awk() const
    {
        // The copy of DefaultApp gets a folder with a trailing slash, matching how the page shows
        // a chosen folder, for example path("scripts/").
        ScriptApp app = DefaultApp();
        app.ScriptDir = path("scripts/");
        return app;
    }

    std::unique_ptr<MainForm> start() const
    {
        // The form is shown and activated before it is returned, so key presses and focus checks
        // act on a live window.
        auto form = std::make_unique<MainForm>();
        test::ShowActive(*form);
        return form;
    }

    // Starts on the execute page and enters the settings page with Ctrl+S.
    std::unique_ptr<MainForm> startOnSettings() const
    {
        auto form = start();
        test::Window page(*form);
        // qFatal ends the whole run here, since every later step of a settings test assumes it
        // began from the execute page.
        if (!OnExecute(page))
            qFatal("the window did not start on the execute page");
        // On the execute page Ctrl+S switches to the settings page; on the settings page the same
        // key opens the edit dialog, as addEditRemove shows.
        page.press(Qt::Key_S, Qt::ControlModifier);
        return form;
    }

    // m_dir is recreated in each init(), so no test sees files left by another one.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_editor;

private Q_SLOTS:
    void initTestCase()
    {
        // No default application of the machine may stand in for a missing editor.
        test::HideSystemDefaults();
        // Program lookups through PATH see only these two system directories during the tests.
        qputenv("PATH", "/usr/bin:/bin");
    }

    void init()
    {
        // Replacing the pointer deletes the previous QTemporaryDir, which removes the previous
        // test's files.
        m_dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(path("scripts"));
        QDir().mkpath(path("files"));
        m_editor = file("bin/editor", "#!/bin/sh\n");
        // The owner execute bit makes the stub a runnable program, like a real editor.
        QFile::setPermissions(m_editor, QFile::permissions(m_editor) | QFileDevice::ExeOwner);
        // Without an ini file the window starts as on a first start; tests that need stored
        // settings call writeSettings after this.
        QFile::remove(test::IniPath());
    }

    // QTRY_VERIFY polls until every top-level widget is gone, so a form or dialog left open fails
    // this test instead of disturbing the next.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void firstStartWorksEndToEnd()
    {
        // No settings were written, so this is a first start, and the window opens on the settings
        // page.
        auto form = start();
        test::Window page(*form);
        Settings& settings = form->settings();
        QVERIFY(OnSettings(page));
        QCOMPARE(page.appNames(), QStringList{"AWK"});
        QCOMPARE(page.selectedApp(), 0);
        QCOMPARE(page.scriptDirLabel->text(), QStringLiteral("Directory for AWK scripts:"));
        QCOMPARE(page.scriptDir->text(), QString());
        // The defaults are 10 seconds of waiting time and a 16 kB buffer, that is 16 × 1024 =
        // 16384 bytes of PipeSize.
        QCOMPARE(page.wait->value(), 10);
        QCOMPARE(page.bufSize->value(), 16);
        // A line at the top says what to do first.
        auto* notice = form->findChild<QLabel*>("laNotice");
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("Welcome! First choose the folders below, then "
                                                "press OK.\nNo folder is set for AWK scripts."));

        // Without a script folder OK refuses, and takes nothing over.
        test::TypeInto(page.bufSize, "64");
        // Buffer size and editor are typed before OK, so the refusal below can show that neither
        // is taken over.
        test::TypeInto(page.textEditor, m_editor);
        {
            test::ModalAnswer error(QMessageBox::Ok);
            page.click("bbSetOK");
            QVERIFY(error.acted());
            QCOMPARE(error.text(), QStringLiteral("Directory not found: AWK scripts\nPlease select "
                                                  "valid directories for scripts and user files!"));
        }
        QVERIFY(OnSettings(page));
        // PipeSize is still the default 16384 and Editor still empty, because a refused OK applies
        // nothing.
        QCOMPARE(settings.PipeSize, 16384);
        QCOMPARE(settings.Editor, QString());

        QString title;
        {
            test::ModalAnswer dir(ChooseFolder(path("scripts"), &title));
            // The browse button opens the directory chooser, which ChooseFolder answers with the
            // scripts folder.
            page.click("sbScriptDir");
            QVERIFY(dir.acted());
        }
        QCOMPARE(title, QStringLiteral("Select directory for AWK scripts"));
        QCOMPARE(page.scriptDir->text(), path("scripts/"));
        // The chosen script folder goes into the settings at once, before OK, unlike buffer size
        // and editor.
        QCOMPARE(settings.ScriptApps[0].ScriptDir, path("scripts/"));
        {
            test::ModalAnswer dir(ChooseFolder(path("files"), &title));
            page.filesDir->setFocus();
            // With the files field focused, Ctrl+F opens its folder chooser.
            page.press(Qt::Key_F, Qt::ControlModifier);
            QVERIFY(dir.acted());
        }
        QCOMPARE(title, QStringLiteral("Select default directory for files"));
        QCOMPARE(page.filesDir->text(), path("files/"));

        // Return on the page acts as OK; now both folders exist, so the page switches to the
        // execute page.
        page.press(Qt::Key_Return);
        QVERIFY(OnExecute(page));
        QVERIFY(!notice->isVisible());
        // Enter on the page does not run a script: Apply is not where the keyboard is.
        QCOMPARE(form->focusWidget(), form->findChild<FileListView*>("lvFiles"));
        // The typed 64 kB is now applied: 64 × 1024 = 65536.
        QCOMPARE(settings.PipeSize, 65536);
        QCOMPARE(settings.DocRoot, path("files/"));
        QCOMPARE(settings.Editor, m_editor);

        // The chosen script runs on the chosen file.
        const QString script = file("scripts/count.awk", "END { print NR \" lines\" }\n");
        // The script is picked, and the data file is added to the list and selected, so F9 has
        // both a script and an input.
        form->executePage()->takeScript(script);
        form->findChild<FileListView*>("lvFiles")->selectPosition(
            form->executePage()->AddFileEntry(file("files/data.txt", "a\nb\nc\n")));
        auto* pane = form->findChild<OutputView*>("DosWindow");
        page.press(Qt::Key_F9);
        // QTRY_VERIFY waits for the asynchronous run to report success in the output pane.
        QTRY_VERIFY(pane->text().contains(QStringLiteral("Script was successfully processed!")));
        // The data file has three lines, so the AWK END block prints "3 lines" first.
        QVERIFY2(pane->text().startsWith(QStringLiteral("3 lines")), qPrintable(pane->text()));
    }

    void addEditRemove()
    {
        writeSettings({awk()});
        auto form = startOnSettings();
        test::Window page(*form);
        Settings& settings = form->settings();
        QVERIFY(OnSettings(page));

        {
            test::ModalAnswer dialog(FillApp("Python", "py", "/usr/bin/python3"));
            page.click("bbAddApp");
            QVERIFY(dialog.acted());
        }
        QCOMPARE(page.appNames(), (QStringList{"AWK", "Python"}));
        // Adding an application leaves the selection on the first row, so the label and folder
        // still show AWK.
        QCOMPARE(page.selectedApp(), 0);
        QCOMPARE(page.scriptDir->text(), path("scripts/"));
        QCOMPARE(settings.ScriptApps[1].DefExt, QStringLiteral("py"));
        // ScriptFilter joins "<Name> scripts|*.<ext>" for each application, in list order, and
        // ends with "all|*.*".
        QCOMPARE(settings.ScriptFilter,
                 QStringLiteral("AWK scripts|*.awk|Python scripts|*.py|all|*.*"));

        // Selecting a row shows its script folder under its name.
        page.clickApp(1);
        QCOMPARE(page.scriptDirLabel->text(), QStringLiteral("Directory for Python scripts:"));
        // A new application without a script folder shows an empty field.
        QCOMPARE(page.scriptDir->text(), QString());

        // Cancel changes nothing; OK takes the edit and rebuilds the filters.
        const ScriptApp before = settings.ScriptApps[1];
        {
            test::ModalAnswer dialog([](QWidget* d) {
                test::TypeInto(d->findChild<QLineEdit*>("edName"), "Snake");
                test::ClickButton(d, "CancelBtn");
            });
            page.click("bbEditApp");
            QVERIFY(dialog.acted());
        }
        // The cancelled dialog leaves the stored ScriptApp equal to the copy taken before, even
        // though a name was typed.
        QCOMPARE(settings.ScriptApps[1], before);
        page.clickApp(1);
        {
            test::ModalAnswer dialog(FillApp("Python 3", "py,pyw", "/usr/bin/python3"));
            // On the settings page Ctrl+S opens the edit dialog for the selected row.
            page.press(Qt::Key_S, Qt::ControlModifier);
            QVERIFY(dialog.acted());
        }
        QCOMPARE(page.appNames(), (QStringList{"AWK", "Python 3"}));
        // Comma-separated extensions become "*.py;*.pyw" in the application's own filter.
        QCOMPARE(settings.ScriptApps[1].Filter, QStringLiteral("Python 3 scripts|*.py;*.pyw"));

        // Removal asks; No keeps the application.
        page.clickApp(1);
        {
            test::ModalAnswer question(QMessageBox::No);
            page.click("bbRemApp");
            // Here the answer's text is checked rather than acted(); the application count below
            // shows that No kept it.
            QCOMPARE(question.text(), QStringLiteral("Remove selected application?"));
        }
        QCOMPARE(page.appNames().size(), 2);
        page.clickApp(1);
        {
            test::ModalAnswer question(QMessageBox::Yes);
            page.click("bbRemApp");
            QVERIFY(question.acted());
        }
        QCOMPARE(page.appNames(), QStringList{"AWK"});

        // With every application gone, OK brings back the default one.
        {
            test::ModalAnswer question(QMessageBox::Yes);
            page.click("bbRemApp");
            QVERIFY(question.acted());
        }
        QCOMPARE(page.appNames(), QStringList());
        // With the list empty nothing is selected and the folder button is disabled, while the
        // field still shows the last folder.
        QCOMPARE(page.selectedApp(), -1);
        QVERIFY(!page.button("sbScriptDir")->isEnabled());
        QCOMPARE(page.scriptDir->text(), path("scripts/"));
        // OK with no applications restores a single default AWK entry and rebuilds the filter from
        // it alone.
        page.click("bbSetOK");
        QVERIFY(OnExecute(page));
        QCOMPARE(settings.ScriptApps.size(), 1);
        QCOMPARE(settings.ScriptApps[0].Name, QStringLiteral("AWK"));
        QCOMPARE(settings.ScriptFilter, QStringLiteral("AWK scripts|*.awk|all|*.*"));
    }

    void selAppAfterOk()
    {
        ScriptApp python = awk();
        python.Name = "Python";
        python.Extensions = "py";
        // tool.py is stored as the picked script; its extension "py" belongs to the second
        // application.
        writeSettings({awk(), python}, {file("scripts/tool.py", "print('snake ran')\n")});
        auto form = startOnSettings();
        test::Window page(*form);
        // Entering selects the application of the picked script and gives OK the focus.
        QCOMPARE(page.selectedApp(), 1);
        QCOMPARE(form->focusWidget(), page.ok);
        {
            test::ModalAnswer question(QMessageBox::Yes);
            // Removing the selected application leaves the picked script with no application for
            // its extension.
            page.click("bbRemApp");
        }
        page.click("bbSetOK");
        // The first line of the run reports that no application serves the picked script.
        QVERIFY(page.firstLineOfRun().startsWith(
            QStringLiteral("Application for selected script not found!")));
        page.press(Qt::Key_S, Qt::ControlModifier);
        {
            test::ModalAnswer dialog(
                FillApp("Snake", "PY", "/usr/bin/python3", path("scripts"), "%scriptfile%"));
            page.apps->setFocus();
            // With the list focused, Ctrl+A opens the add dialog.
            page.press(Qt::Key_A, Qt::ControlModifier);
            QVERIFY(dialog.acted());
        }
        page.click("bbSetOK");
        QCOMPARE(page.firstLineOfRun(), QStringLiteral("snake ran"));
    }

    void pipeSize_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pipeSize");
        // Each row gives the stored PipeSize in bytes, the kB value the page should show, the kB
        // text typed, and the PipeSize expected after OK.
        QTest::newRow("16 kB") << 65536 << 64 << "16" << 16384;
        QTest::newRow("1024 kB") << 16384 << 16 << "1024" << 1048576;
        QTest::newRow("rounded down on entry") << 16000 << 16 << "32" << 32768;
    }

    void pipeSize()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        QFETCH(QString, typed);
        QFETCH(int, pipeSize);
        writeSettings({awk()});
        auto form = start();
        // PipeSize is set on the live settings after start, so the page reads it when it is
        // entered with Ctrl+S.
        form->settings().PipeSize = stored;
        test::Window page(*form);
        page.press(Qt::Key_S, Qt::ControlModifier);
        // 16000 bytes are 15 kB, below the control's smallest value.
        QCOMPARE(page.bufSize->value(), std::max(shown, stored / 1024));
        // The typed kB are stored times 1024, for example "32" gives 32 × 1024 = 32768.
        test::TypeInto(page.bufSize, typed);
        page.press(Qt::Key_Return);
        QVERIFY(OnExecute(page));
        QCOMPARE(form->settings().PipeSize, pipeSize);
        // The arrows step by 16 kB.
        page.press(Qt::Key_S, Qt::ControlModifier);
        page.bufSize->setFocus();
        page.press(Qt::Key_Up);
        page.click("bbSetOK");
        // The Up key adds 16 kB, but the result is capped at 1024 kB: 16384 + 16384 = 32768, while
        // 1048576 stays 1048576.
        QCOMPARE(form->settings().PipeSize, std::min(pipeSize + 16384, 1048576));
    }

    void waitingTimeEndsScript_timed()
    {
        // The script sleeps 5 seconds, longer than the 2-second limit set below, so only the limit
        // can end it.
        const QString sleeper = file("scripts/sleep.awk", "BEGIN { system(\"sleep 5\") }\n");
        writeSettings({awk()}, {sleeper});
        auto form = startOnSettings();
        test::Window page(*form);
        test::TypeInto(page.wait, "2");
        page.click("bbSetOK");
        QCOMPARE(form->settings().WaitSeconds, 2);
        form->findChild<FileListView*>("lvFiles")->selectPosition(
            form->executePage()->AddFileEntry(file("files/in.txt")));
        auto* pane = form->findChild<OutputView*>("DosWindow");
        QElapsedTimer clock;
        clock.start();
        page.press(Qt::Key_F9);
        // The poll allows 10 seconds, well above both the limit and the sleep, so a slow run fails
        // on the timing check below and not here.
        QTRY_VERIFY_WITH_TIMEOUT(pane->text().contains(QStringLiteral("time limit of 2 s")), 10000);
        // Wide margins: a loaded machine may be slow to start and to end the child.
        QVERIFY2(clock.elapsed() >= 1900 && clock.elapsed() < 4800,
                 qPrintable(QString::number(clock.elapsed())));

        // The waiting time is not stored: the next start shows 10 seconds again.
        QVERIFY(form->close());
        // Resetting the pointer destroys the first form before a second one reads the stored
        // settings.
        form.reset();
        auto again = startOnSettings();
        QCOMPARE(test::Window(*again).wait->value(), 10);
        QCOMPARE(again->settings().WaitSeconds, 10);
    }

    void filtersForOddExtensions()
    {
        ScriptApp plain = awk();
        plain.Name = "Plain";
        // With no extensions the filter part becomes "*.", as the expected string shows.
        plain.Extensions.clear();
        ScriptApp batch = awk();
        batch.Name = "Batch";
        // The space after the comma is kept, so "bat, cmd" gives "*.bat;*. cmd".
        batch.Extensions = "bat, cmd";
        writeSettings({plain, batch});
        auto form = startOnSettings();
        // OK rebuilds ScriptFilter from the stored applications even though nothing was edited.
        test::Window(*form).click("bbSetOK");
        QCOMPARE(form->settings().ScriptFilter,
                 QStringLiteral("Plain scripts|*.|Batch scripts|*.bat;*. cmd|all|*.*"));
    }

    void keysOfThePage()
    {
        writeSettings({awk()});
        auto form = startOnSettings();
        test::Window page(*form);
        QString title;
        {
            test::ModalAnswer dialog([&](QWidget* d) {
                title = d->windowTitle();
                // The add dialog opens with an empty name field; QCOMPARE inside the action fails
                // the test if it is not empty.
                QCOMPARE(d->findChild<QLineEdit*>("edName")->text(), QString());
                test::ClickButton(d, "CancelBtn");
            });
            page.apps->setFocus();
            page.press(Qt::Key_A, Qt::ControlModifier);
            QVERIFY(dialog.acted());
        }
        // The add dialog carries the same title as the edit dialog.
        QCOMPARE(title, QStringLiteral("Edit settings for script-processing application"));
        {
            test::ModalAnswer dialog([&](QWidget* d) {
                title = d->windowTitle();
                // The editor chooser is a QDialog closed with reject(), so the editor setting and
                // the page stay unchanged.
                static_cast<QDialog*>(d)->reject();
            });
            page.press(Qt::Key_E, Qt::ControlModifier);
            QVERIFY(dialog.acted());
        }
        QCOMPARE(title, QStringLiteral("Select text editor"));
        QVERIFY(OnSettings(page));
        // Enter in the list acts as OK too.
        page.apps->setFocus();
        // Key_Enter (the keypad key) in the application list ends the page as OK does.
        page.press(Qt::Key_Enter);
        QVERIFY(OnExecute(page));
    }

    // OK checks the folder of every application, not only the one shown, and names each
    // folder missing.
    void okNamesEveryMissingFolder()
    {
        ScriptApp perl = awk();
        perl.Name = "Perl";
        perl.Extensions = "pl";
        ScriptApp python = awk();
        python.Name = "Python";
        python.Extensions = "py";
        writeSettings({awk(), perl, python});
        auto form = startOnSettings();
        test::Window page(*form);
        Settings& settings = form->settings();
        // Perl's folder is cleared and Python's set to a folder that does not exist, after start,
        // on the live settings.
        settings.ScriptApps[1].ScriptDir.clear();
        settings.ScriptApps[2].ScriptDir = path("gone");
        QCOMPARE(page.selectedApp(), 0);
        // Text that names no existing folder makes the files folder missing too.
        test::TypeInto(page.filesDir, "%scriptfile% %inputfile%");
        test::TypeInto(page.bufSize, "64");
        {
            test::ModalAnswer error(QMessageBox::Ok);
            page.click("bbSetOK");
            QVERIFY(error.acted());
            // AWK's folder exists and is not named; an empty folder is named without brackets,
            // while a path that is set but missing is given in brackets.
            QCOMPARE(error.text(), "Directory not found: Perl scripts\n"
                                   "Directory not found: Python scripts (" +
                                       path("gone") +
                                       ")\n"
                                       "Directory not found: user files (%scriptfile% "
                                       "%inputfile%)\n"
                                       "Please select valid directories for scripts and user "
                                       "files!");
        }
        QVERIFY(OnSettings(page));
        // The refused OK takes over neither the typed 64 kB nor the files folder.
        QCOMPARE(settings.PipeSize, 16384);
        QCOMPARE(settings.DocRoot, path("files"));
        // The first application missing its folder is shown, its folder ready to be chosen.
        QCOMPARE(page.selectedApp(), 1);
        QCOMPARE(page.scriptDirLabel->text(), QStringLiteral("Directory for Perl scripts:"));
        QCOMPARE(form->focusWidget(), page.scriptDir);
        {
            test::ModalAnswer dir(ChooseFolder(path("scripts")));
            // Return on the focused read-only folder field opens the chooser for Perl.
            page.press(Qt::Key_Return);
            QVERIFY(dir.acted());
        }
        page.clickApp(2);
        {
            test::ModalAnswer dir(ChooseFolder(path("scripts")));
            page.click("sbScriptDir");
            QVERIFY(dir.acted());
        }
        // Only the files folder is left; the typed text is selected for typing anew.
        {
            test::ModalAnswer error(QMessageBox::Ok);
            page.click("bbSetOK");
            QVERIFY(error.acted());
            QCOMPARE(error.text(), QStringLiteral("Directory not found: user files (%scriptfile% "
                                                  "%inputfile%)\nPlease select valid "
                                                  "directories for scripts and user files!"));
        }
        QCOMPARE(form->focusWidget(), page.filesDir);
        // The whole typed text is selected, so the key clicks below replace it rather than append.
        QCOMPARE(page.filesDir->selectedText(), QStringLiteral("%scriptfile% %inputfile%"));
        QTest::keyClicks(page.filesDir, path("files"));
        page.press(Qt::Key_Return);
        QVERIFY(OnExecute(page));
        // The buffer size typed before the first refusal is applied now that every folder exists.
        QCOMPARE(settings.PipeSize, 65536);
        QCOMPARE(settings.ScriptApps[1].ScriptDir, path("scripts/"));
        QCOMPARE(settings.ScriptApps[2].ScriptDir, path("scripts/"));
    }

    void readOnlyFolderField_data()
    {
        // Each row opens the chooser another way: false presses Return, true double-clicks the
        // field.
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("Enter") << false;
        QTest::newRow("double-click") << true;
    }

    // The script folder is only chosen, never typed: the field looks so, and Enter or a
    // double-click on it opens the chooser.
    void readOnlyFolderField()
    {
        QFETCH(bool, doubleClick);
        QDir().mkpath(path("other"));
        writeSettings({awk()});
        auto form = startOnSettings();
        test::Window page(*form);
        QVERIFY(page.scriptDir->isReadOnly());
        // The read-only field takes the window colour as its base, so it does not look editable,
        // unlike the files field.
        QCOMPARE(page.scriptDir->palette().color(QPalette::Base),
                 page.scriptDir->palette().color(QPalette::Window));
        QVERIFY(page.filesDir->palette().color(QPalette::Base) !=
                page.scriptDir->palette().color(QPalette::Base));
        // Typing changes nothing.
        page.scriptDir->setFocus();
        QTest::keyClicks(page.scriptDir, "abc");
        // Keys typed into the read-only field leave the folder unchanged.
        QCOMPARE(page.scriptDir->text(), path("scripts/"));
        QString title;
        {
            test::ModalAnswer dir(ChooseFolder(path("other"), &title));
            if (doubleClick)
                QTest::mouseDClick(page.scriptDir, Qt::LeftButton);
            else
                page.press(Qt::Key_Return);
            QVERIFY(dir.acted());
        }
        QCOMPARE(title, QStringLiteral("Select directory for AWK scripts"));
        // The chosen folder gets a trailing slash and, as in firstStartWorksEndToEnd, is stored
        // without OK.
        QCOMPARE(page.scriptDir->text(), path("other/"));
        QVERIFY(OnSettings(page));
        QCOMPARE(form->settings().ScriptApps[0].ScriptDir, path("other/"));
    }

    void missingInterpreterMarked()
    {
        ScriptApp broken = awk();
        broken.Name = "Broken";
        // The interpreter path names a file that init() never creates.
        broken.Path = path("bin/none");
        writeSettings({awk(), broken});
        auto form = startOnSettings();
        test::Window page(*form);
        QTreeWidgetItem* good = page.apps->topLevelItem(0);
        QTreeWidgetItem* bad = page.apps->topLevelItem(1);
        // Only the row whose program is missing shows an icon; the third column's tooltip names
        // the path.
        QVERIFY(good->icon(0).isNull());
        QVERIFY(!bad->icon(0).isNull());
        QCOMPARE(bad->toolTip(2), "The program " + path("bin/none") + " does not exist.");
        // It may be installed later: OK accepts it.
        page.click("bbSetOK");
        // OK is not refused for a missing interpreter, and both applications are kept.
        QVERIFY(OnExecute(page));
        QCOMPARE(form->settings().ScriptApps.size(), 2);
    }

    void typedPathsWithHome()
    {
        QDir().mkpath(test::HomePath() + "/my files");
        writeSettings({awk()});
        auto form = startOnSettings();
        test::Window page(*form);
        // Leading spaces are dropped and "~" is expanded to the home path before the folder is
        // checked and stored.
        test::TypeInto(page.filesDir, "  ~/my files");
        test::TypeInto(page.textEditor, "~/bin/editor");
        page.click("bbSetOK");
        QVERIFY(OnExecute(page));
        QCOMPARE(form->settings().DocRoot, test::HomePath() + "/my files");
        // The editor path gets the same expansion.
        QCOMPARE(form->settings().Editor, test::HomePath() + "/bin/editor");
    }
};

KORVEX_TEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
