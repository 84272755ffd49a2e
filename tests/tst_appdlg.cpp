// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/AppDlg.h"
#include "dialogs/ShellDirDlg.h"

#include "testutil.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>

using namespace korvex;

namespace {

// Looks up the line edit by object name among all the dialog's descendants; a missing one ends the
// whole test program with qFatal, so callers can dereference the result without a check.
QLineEdit* Edit(QWidget* dialog, const char* name)
{
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!edit)
        qFatal("no edit %s", name);
    return edit;
}

// Replaces the text of the edit by typing, as a user would.
void Type(QWidget* dialog, const char* name, const QString& text)
{
    test::TypeInto(Edit(dialog, name), text);
}

// Every field holds a different value, so a test can tell which edit shows which field; DefExt
// "pl" is the first of the extensions "pl,pm".
ScriptApp SampleApp()
{
    return {QStringLiteral("Perl"),
            QStringLiteral("/usr/bin/perl"),
            QStringLiteral("pl,pm"),
            QStringLiteral("pl"),
            QStringLiteral("Perl scripts|*.pl;*.pm"),
            QStringLiteral("/data/perl/"),
            QStringLiteral("/doc/perl.pdf"),
            QStringLiteral("%scriptfile% %inputfile%")};
}

} // namespace

// Each private slot is a test, with init before and cleanup after each one, so every test gets a
// fresh temporary folder, folder chooser and application dialog.
class TestAppDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fieldsShownAndTaken();
    void defExt_data();
    void defExt();
    void emptyRecord();
    void cancelLeavesRecord_data();
    void cancelLeavesRecord();
    void placeholderAtCaret_data();
    void placeholderAtCaret();
    void manualsQuoted();
    void interpreterChosen();
    void scriptDirChosen();
    void typedScriptDirMustExist();
    void placement();

private:
    // Fresh for each test; the application dialog is given it as its second folder, where the
    // manuals chooser starts (see manualsQuoted).
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellDirDialog> m_dirDialog;
    // Declared after the folder chooser it takes by reference, so it is destroyed first; cleanup
    // resets them in the same order.
    std::unique_ptr<AppDialog> m_dialog;
};

void TestAppDlg::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dirDialog = std::make_unique<ShellDirDialog>();
    // Both folders are passed with a trailing slash; scriptDirChosen shows the home folder is
    // where the script-folder chooser starts when the record has none.
    m_dialog =
        std::make_unique<AppDialog>(*m_dirDialog, test::HomePath() + "/", m_dir->path() + "/");
}

void TestAppDlg::cleanup()
{
    m_dialog.reset();
    m_dirDialog.reset();
    // QTRY_VERIFY retries until no top-level widget is left, so a dialog left over by a failed
    // test, or one whose deletion is still pending in the event loop, is caught here rather than
    // in the next test.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestAppDlg::fieldsShownAndTaken()
{
    ScriptApp app = SampleApp();
    const QString folder = m_dir->filePath("cgi");
    QDir().mkpath(folder);
    // Runs from the event loop once Execute shows the dialog: it checks the starting focus and
    // fields, then retypes every field and presses Return in the last one, which has to accept the
    // dialog for Execute to return true.
    test::ModalAnswer answer([&folder](QWidget* d) {
        QCOMPARE(QApplication::focusWidget(), Edit(d, "edName"));
        QCOMPARE(d->windowTitle(),
                 QStringLiteral("Edit settings for script-processing application"));
        // Closed with OK, Cancel or Escape only: no buttons in the caption bar.
        QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(Edit(d, "edName")->text(), QStringLiteral("Perl"));
        QCOMPARE(Edit(d, "edExt")->text(), QStringLiteral("pl,pm"));
        QCOMPARE(Edit(d, "edPath")->text(), QStringLiteral("/usr/bin/perl"));
        QCOMPARE(Edit(d, "edManuals")->text(), QStringLiteral("/doc/perl.pdf"));
        QCOMPARE(Edit(d, "edCmdLine")->text(), QStringLiteral("%scriptfile% %inputfile%"));
        QCOMPARE(Edit(d, "edScriptDir")->text(), QStringLiteral("/data/perl/"));
        Type(d, "edName", "Perl 5");
        Type(d, "edExt", "cgi,pl");
        Type(d, "edPath", "/opt/perl");
        Type(d, "edManuals", "/doc/a.pdf");
        Type(d, "edCmdLine", "-w %scriptfile%");
        Type(d, "edScriptDir", folder);
        QTest::keyClick(Edit(d, "edScriptDir"), Qt::Key_Return);
    });
    QVERIFY(m_dialog->Execute({-1, -1}, app));
    QVERIFY(answer.acted());
    // DefExt follows the newly typed extensions ("cgi,pl" gives "cgi"), and the fifth field keeps
    // its value because no edit was typed into for it.
    const ScriptApp expected{"Perl 5",   "/opt/perl",  "cgi,pl",         "cgi", "Perl scripts|*.pl;*.pm",
                             folder, "/doc/a.pdf", "-w %scriptfile%"};
    QCOMPARE(app, expected);
}

void TestAppDlg::defExt_data()
{
    QTest::addColumn<QString>("extensions");
    QTest::addColumn<QString>("defExt");
    // Each row gives the typed extensions and the expected DefExt: the text before the first
    // comma, left untrimmed, so ",awk" gives an empty one and " bat, cmd" keeps the leading blank.
    QTest::newRow("one") << "abc"
                         << "abc";
    QTest::newRow("three") << "pl,pm,cgi"
                           << "pl";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("leading comma") << ",awk"
                                   << "";
    QTest::newRow("blank kept") << " bat, cmd"
                                << " bat";
}

void TestAppDlg::defExt()
{
    QFETCH(QString, extensions);
    QFETCH(QString, defExt);
    ScriptApp app = SampleApp();
    test::ModalAnswer answer([&](QWidget* d) {
        Type(d, "edExt", extensions);
        test::ClickButton(d, "OKBtn");
    });
    QVERIFY(m_dialog->Execute({-1, -1}, app));
    QCOMPARE(app.Extensions, extensions);
    QCOMPARE(app.DefExt, defExt);
}

void TestAppDlg::emptyRecord()
{
    ScriptApp app;
    // An empty record confirmed with OK stays empty: DefExt is still derived from the empty
    // extensions, and no field gets a default.
    test::ModalAnswer answer([](QWidget* d) { test::ClickButton(d, "OKBtn"); });
    QVERIFY(m_dialog->Execute({-1, -1}, app));
    QCOMPARE(app, ScriptApp());
}

void TestAppDlg::cancelLeavesRecord_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

void TestAppDlg::cancelLeavesRecord()
{
    QFETCH(bool, escape);
    ScriptApp app = SampleApp();
    test::ModalAnswer answer([&](QWidget* d) {
        Type(d, "edName", "Changed");
        Type(d, "edExt", "x,y");
        // The placeholder button changes the command line as well, so the comparison below shows
        // that none of the typed changes reach the record unless OK is used.
        test::ClickButton(d, "sbPhFile");
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            test::ClickButton(d, "CancelBtn");
    });
    QVERIFY(!m_dialog->Execute({-1, -1}, app));
    QCOMPARE(app, SampleApp());
}

void TestAppDlg::placeholderAtCaret_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("result");
    // Columns are the caret column, how many characters to its right get selected with
    // Shift+Right, and the trigger (button S or I, or Ctrl+S or Ctrl+I); the placeholder plus one
    // blank is inserted at the caret, replacing any selection, e.g. "-f OLD x" with "OLD" selected
    // gives "-f " + "%inputfile% " + " x".
    QTest::newRow("S at the start") << "-f x" << 0 << 0 << "S"
                                    << "%scriptfile% -f x";
    QTest::newRow("I at the end") << "-f x " << 5 << 0 << "I"
                                  << "-f x %inputfile% ";
    QTest::newRow("Ctrl+S in the middle") << "-f  x" << 3 << 0 << "^S"
                                          << "-f %scriptfile%  x";
    QTest::newRow("Ctrl+I over a selection") << "-f OLD x" << 3 << 3 << "^I"
                                             << "-f %inputfile%  x";
    QTest::newRow("button over a selection") << "OLD" << 0 << 3 << "S"
                                             << "%scriptfile% ";
}

void TestAppDlg::placeholderAtCaret()
{
    QFETCH(QString, commandLine);
    QFETCH(int, caret);
    QFETCH(int, selected);
    QFETCH(QString, how);
    QFETCH(QString, result);
    ScriptApp app = SampleApp();
    app.CmdLine = commandLine;
    test::ModalAnswer answer([&](QWidget* d) {
        QLineEdit* edit = Edit(d, "edCmdLine");
        // The click gives the edit focus; Home and the Right presses then put the caret and
        // selection in place with the keyboard, as a user would.
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->setCursorPosition(caret);
        QTest::keyClick(edit, Qt::Key_Home);
        for (int i = 0; i < caret; ++i)
            QTest::keyClick(edit, Qt::Key_Right);
        for (int i = 0; i < selected; ++i)
            QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        if (how == u"S")
            test::ClickButton(d, "sbPhScript");
        else if (how == u"I")
            test::ClickButton(d, "sbPhFile");
        else
            QTest::keyClick(edit, how == u"^S" ? Qt::Key_S : Qt::Key_I, Qt::ControlModifier);
        // Checked inside the dialog and again in the record after OK, so the command line shown
        // and the one stored must agree.
        QCOMPARE(edit->text(), result);
        test::ClickButton(d, "OKBtn");
    });
    QVERIFY(m_dialog->Execute({-1, -1}, app));
    QCOMPARE(app.CmdLine, result);
}

void TestAppDlg::manualsQuoted()
{
    const QString plain = m_dir->filePath("gawk.pdf");
    const QString blank = m_dir->filePath("my manuals/gawk, short.pdf");
    const QString third = m_dir->filePath("more.pdf");
    // Real files are needed so that the file dialog accepts the names; a PDF header is enough.
    for (const QString& f : {plain, blank, third})
        test::WriteFile(f, "%PDF-1.4\n");
    ScriptApp app;
    QString title;
    QString startFolder;
    test::ModalAnswer answer([&](QWidget* d) {
        {
            // A second answer, scoped so it is gone before the next chooser opens, handles the
            // file dialog that the application dialog runs modally on top of itself.
            test::ModalAnswer files([&](QWidget* f) {
                title = f->windowTitle();
                startFolder = static_cast<QFileDialog*>(f)->directory().absolutePath();
                test::ChooseInFileDialog(f, "\"" + plain + "\" \"" + blank + "\"");
            });
            test::ClickButton(d, "sbManuals");
            QVERIFY(files.acted());
        }
        // Names are joined by commas; only the name holding a blank and a comma gets quotes, the
        // plain one does not.
        QCOMPARE(Edit(d, "edManuals")->text(), plain + ",\"" + blank + "\"");
        {
            test::ModalAnswer files([&](QWidget* f) { test::ChooseInFileDialog(f, third); });
            // Ctrl+M from the name field opens the same chooser, and its choice is appended to the
            // list already there after a comma.
            QTest::keyClick(Edit(d, "edName"), Qt::Key_M, Qt::ControlModifier);
            QVERIFY(files.acted());
        }
        test::ClickButton(d, "OKBtn");
    });
    QVERIFY(m_dialog->Execute({-1, -1}, app));
    QCOMPARE(title, QStringLiteral("Select manuals"));
    QCOMPARE(startFolder, m_dir->path());
    QCOMPARE(app.Manuals, plain + ",\"" + blank + "\"," + third);
}

void TestAppDlg::interpreterChosen()
{
    // The blank in the program's path checks that Path is stored unquoted.
    const QString program = m_dir->filePath("bin/my awk");
    test::WriteFile(program, "#!/bin/sh\n");
    ScriptApp app = SampleApp();
    QString title;
    test::ModalAnswer answer([&](QWidget* d) {
        {
            test::ModalAnswer file([&](QWidget* f) {
                title = f->windowTitle();
                test::ChooseInFileDialog(f, program);
            });
            // In a field Ctrl+A selects its text; elsewhere it chooses the program.
            QTest::mouseClick(Edit(d, "edName"), Qt::LeftButton);
            QCOMPARE(Edit(d, "edName")->selectedText(), QString());
            QTest::keyClick(Edit(d, "edName"), Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(Edit(d, "edName")->selectedText(), QStringLiteral("Perl"));
            QVERIFY(!file.acted());
            Edit(d, "edScriptDir")->setFocus();
            QTest::keyClick(Edit(d, "edScriptDir"), Qt::Key_Tab);
            // Tab from the script-folder edit, the last one, moves the focus to OK, where Ctrl+A
            // is no longer a field's select-all.
            QCOMPARE(QApplication::focusWidget(), d->findChild<QWidget*>("OKBtn"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QVERIFY(file.acted());
        }
        test::ClickButton(d, "OKBtn");
    });
    QVERIFY(m_dialog->Execute({-1, -1}, app));
    QCOMPARE(title, QStringLiteral("Select application"));
    QCOMPARE(app.Path, program);
}

void TestAppDlg::scriptDirChosen()
{
    const QString scripts = m_dir->filePath("perl scripts");
    QDir().mkpath(scripts);
    ScriptApp app = SampleApp();
    app.ScriptDir.clear();
    QString title;
    QString startText;
    test::ModalAnswer answer([&](QWidget* d) {
        {
            test::ModalAnswer dir([&](QWidget* s) {
                title = s->windowTitle();
                // The chooser's path field: its text is replaced by typing, and Return accepts the
                // chooser.
                auto* box = s->findChild<QLineEdit*>("edSelectedDir");
                startText = box->text();
                box->setFocus();
                box->clear();
                QTest::keyClicks(box, scripts);
                QTest::keyClick(box, Qt::Key_Return);
            });
            QTest::mouseClick(Edit(d, "edExt"), Qt::LeftButton);
            // Ctrl+D from a field opens the script-folder chooser.
            QTest::keyClick(Edit(d, "edExt"), Qt::Key_D, Qt::ControlModifier);
            QVERIFY(dir.acted());
        }
        // The chosen folder comes back with a trailing slash, unlike a typed one (see
        // typedScriptDirMustExist).
        QCOMPARE(Edit(d, "edScriptDir")->text(), scripts + "/");
        test::ClickButton(d, "OKBtn");
    });
    QVERIFY(m_dialog->Execute({-1, -1}, app));
    // The chooser's caption contains the application's name from the record.
    QCOMPARE(title, QStringLiteral("Select directory for Perl scripts"));
    // Without a script folder the chooser starts in the documents folder.
    QCOMPARE(startText, test::HomePath());
    QCOMPARE(app.ScriptDir, scripts + "/");
}

// What is typed as the script folder must be one; the error names it and the field keeps the
// focus with its text selected, to be typed anew.
void TestAppDlg::typedScriptDirMustExist()
{
    // Created so that "~/perl scripts" names an existing folder once the tilde is resolved to the
    // isolated home.
    QDir().mkpath(test::HomePath() + "/perl scripts");
    ScriptApp app = SampleApp();
    QString error;
    test::ModalAnswer answer([&](QWidget* d) {
        Type(d, "edScriptDir", "%scriptfile% %inputfile%");
        {
            // Clicks OK on the error message box that Return raises, and records its text.
            test::ModalAnswer box(QMessageBox::Ok);
            QTest::keyClick(Edit(d, "edScriptDir"), Qt::Key_Return);
            QVERIFY(box.acted());
            error = box.text();
        }
        QVERIFY(d->isVisible());
        QCOMPARE(d->focusWidget(), Edit(d, "edScriptDir"));
        QCOMPARE(Edit(d, "edScriptDir")->selectedText(), QStringLiteral("%scriptfile% %inputfile%"));
        // The whole old text is selected, so typing replaces it instead of appending to it.
        QTest::keyClicks(Edit(d, "edScriptDir"), "~/perl scripts");
        QTest::keyClick(Edit(d, "edScriptDir"), Qt::Key_Return);
    });
    QVERIFY(m_dialog->Execute({-1, -1}, app));
    QVERIFY(answer.acted());
    QCOMPARE(error, QStringLiteral("Directory not found: %scriptfile% %inputfile%"));
    // The tilde is resolved to the home folder and no trailing slash is added to the typed path.
    QCOMPARE(app.ScriptDir, test::HomePath() + "/perl scripts");
}

void TestAppDlg::placement()
{
    // The usable part of the primary screen, without panels, is what the dialog has to be centred
    // in or fitted into.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ScriptApp app;
    QRect centred;
    QRect fitted;
    {
        test::ModalAnswer answer([&](QWidget* d) {
            centred = d->frameGeometry();
            test::ClickButton(d, "CancelBtn");
        });
        // A -1 x coordinate makes the dialog centre itself; the y of 300 is not kept, as the check
        // below shows.
        m_dialog->Execute({-1, 300}, app);
    }
    // One pixel of tolerance allows for rounding when halving odd widths and heights.
    QVERIFY(qAbs(centred.center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(centred.center().y() - area.center().y()) <= 1);
    {
        test::ModalAnswer answer([&](QWidget* d) {
            fitted = d->frameGeometry();
            test::ClickButton(d, "CancelBtn");
        });
        // A point past the right edge and near the bottom forces the dialog to be moved so that
        // its whole frame lies inside the area.
        m_dialog->Execute({area.right() + 80, area.bottom() - 10}, app);
    }
    QVERIFY(area.contains(fitted));
}

// Sets up the isolated home before QApplication exists, then runs every slot of TestAppDlg.
KORVEX_TEST_MAIN(TestAppDlg)
#include "tst_appdlg.moc"
