// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Language.h"
#include "core/Settings.h"
#include "exec/JobLog.h"
#include "mainwin/ExecutePage.h"
#include "mainwin/FileListView.h"
#include "mainwin/MainForm.h"
#include "mainwin/MainPage.h"
#include "mainwin/RunControl.h"
#include "mainwin/RunResults.h"
#include "mainwin/ScriptPicker.h"
#include "output/OutputView.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "testutil.h"
#include "text/ByteText.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimeZone>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <unistd.h>

using namespace korvex;

namespace {

// Drives the main window's execute page end to end through Qt Test. Each slot writes a settings
// file into a fresh temporary folder, starts a MainForm, acts on it with keys, clicks, menus and
// answered dialogs, and then checks the file list, the script picker, the output pane, the results
// table and the stored settings. init and cleanup bracket every slot, so each test starts with no
// settings file and must leave no top-level window behind. Scripts are real awk, perl or python
// programs that the page starts, so checks that depend on a run finishing wait with the QTRY
// macros. Success is the report line the pane ends with after a run that exits with code 0.
const QString Success = QStringLiteral("Script was successfully processed!");
// Scripts that say which interpreter ran them.
const QByteArray AwkRan = "BEGIN { print \"awk ran\" }\n";
// AwkRan and PerlRan each print a first line that names their interpreter, so the pane shows which
// application a script was handed to. Perl's print needs its own newline; awk's print adds one.
const QByteArray PerlRan = "print \"perl ran\\n\";\n";

// Closes whatever modal dialog comes next, as Escape would.
void Dismiss(QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }

// What a key of keyTable is expected to do. Dialog compares the dialog's title and text with the
// row's detail, and Page_ compares the page stack's index with it. Run and RunAll expect a single
// run or a series, Copy the clipboard, PickerList the picker's open list, Find the find bar and
// Quit a closed window. Nothing, through the switch's default branch, expects an unchanged execute
// page.
enum Effect { Dialog, Page_, Run, RunAll, Copy, PickerList, Find, Quit, Nothing };

// The desktop's text editor for the length of a test: a program in tools, first on PATH or alone
// on it, whose desktop entry (Exec and more after its Type line) the desktop names for text.
class DesktopEditor {
public:
    // Reads XDG_CONFIG_HOME and XDG_DATA_HOME as they stand and writes the default-application
    // list and the desktop entry below them. PATH and TERMINAL are saved before anything is
    // changed, so the destructor can put both back.
    DesktopEditor(const QString& tools, const QString& name, const QByteArray& entry,
                  bool toolsAlone = false)
        : m_config(qEnvironmentVariable("XDG_CONFIG_HOME")),
          m_desktopFile(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/") +
                        name + QStringLiteral(".desktop")),
          m_path(qgetenv("PATH")), m_terminal(qgetenv("TERMINAL"))
    {
        // TERMINAL is unset so that a terminal named in the environment cannot take the place of
        // the one the test puts in tools, or of having none at all.
        qunsetenv("TERMINAL");
        // The program is only an executable shell stub with an empty body. It has to exist and be
        // executable so that the editor search finds it on PATH.
        const QString program = tools + u'/' + name;
        test::WriteFile(program, "#!/bin/sh\n");
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        // With toolsAlone, PATH holds the tools folder only, so no program of the machine, such as
        // a terminal emulator, can be found. Otherwise tools comes first and the rest of the saved
        // PATH stays reachable.
        qputenv("PATH", toolsAlone ? QFile::encodeName(tools)
                                   : QFile::encodeName(tools) + ':' + m_path);
        // The mimeapps.list names the stub's desktop entry as the default for text/plain, so the
        // desktop's text editor resolves to the stub.
        test::WriteFile(m_config + QStringLiteral("/mimeapps.list"),
                        "[Default Applications]\ntext/plain=" + name.toUtf8() + ".desktop;\n");
        // The entry is a header with Type=Application followed by the caller's lines, so each test
        // supplies only Name, Exec and, where needed, Terminal.
        test::WriteFile(m_desktopFile, "[Desktop Entry]\nType=Application\n" + entry);
    }
    // Removes both written files and restores PATH. TERMINAL is set again only if it had a value:
    // qgetenv returns a null array for an unset variable, and that case is unset again rather than
    // set to an empty value.
    ~DesktopEditor()
    {
        QFile::remove(m_config + QStringLiteral("/mimeapps.list"));
        QFile::remove(m_desktopFile);
        qputenv("PATH", m_path);
        if (m_terminal.isNull())
            qunsetenv("TERMINAL");
        else
            qputenv("TERMINAL", m_terminal);
    }
    // Copying is deleted because two copies would each restore the environment and remove the same
    // files in their destructors.
    DesktopEditor(const DesktopEditor&) = delete;
    DesktopEditor& operator=(const DesktopEditor&) = delete;

private:
    // All four fields are captured before anything changes. The config folder and the desktop file
    // path locate what the destructor removes, and the raw PATH and TERMINAL bytes are what it
    // restores.
    QString m_config;
    QString m_desktopFile;
    QByteArray m_path;
    QByteArray m_terminal;
};

} // namespace

// Each private slot is a test case that Qt Test runs in declaration order, with init before it and
// cleanup after it. A slot ending in _data fills the rows for the slot of the same name, which
// reads them with QFETCH and runs once per row.
class TestExecutePage : public QObject {
    Q_OBJECT

private:
    // Every path is resolved below the current temporary folder. init replaces that folder, so
    // files of one test never reach the next.
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    // A file below the test folder, with its folders.
    QString file(const QString& relative, const QByteArray& bytes = "x\n") const
    {
        // Returns the absolute path, so callers can put it straight into settings or compare it
        // with what the page shows. The default content gives each file exactly one line.
        test::WriteFile(path(relative), bytes);
        return path(relative);
    }

    // Settings with which the execute page comes first: an editor, a script folder, a files
    // folder, the given scripts and files.
    void writeSettings(const QStringList& scripts, int scriptIndex, const QStringList& files,
                       const QString& interpreter = {}) const
    {
        // Starts from a default Settings and changes only what the page's start checks and lists
        // depend on. Everything else keeps its default value.
        Settings s;
        // DefaultApp supplies the application that runs the .awk scripts of these tests. Its
        // script folder is moved into the test folder, so the start check finds it.
        ScriptApp awk = DefaultApp();
        awk.ScriptDir = m_scriptDir;
        // An empty interpreter keeps the default program. startFailureIsReported and
        // missingInterpreterIsNamed pass a broken or absent program here.
        if (!interpreter.isEmpty())
            awk.Path = interpreter;
        s.ScriptApps = {awk};
        // The editor is the argument-recording script from init, unless a test cleared m_editor to
        // make the start search the desktop instead.
        s.Editor = m_editor;
        s.DocRoot = m_filesDir;
        s.Scripts = scripts;
        // ScriptIndex picks the current entry of Scripts. Callers pass -1 together with an empty
        // list.
        s.ScriptIndex = scriptIndex;
        s.Files = files;
        // The file is written where MainForm reads its settings at start, and init deleted it, so
        // only this file decides the first state.
        test::StoreSettings(test::IniPath(), s);
    }

    // An editor command line that adds the file it gets as a line to log.
    static QString AppendingEditor(const QString& log)
    {
        // Builds sh -c "echo \"$1\" >> LOG" sh %f. The quoted code refers only to $1, and the word
        // sh fills $0, so the file name reaches the shell as an argument of its own and never
        // becomes part of the code string.
        return QStringLiteral("sh -c \"echo \\\"\\$1\\\" >> ") + log + QStringLiteral("\" sh %f");
    }

    // Constructing MainForm loads the stored settings. ShowActive makes the window active so that
    // key presses reach it. The unique_ptr lets a test destroy the window with reset or at the end
    // of a scope, which cleanup then checks.
    std::unique_ptr<MainForm> start() const
    {
        auto form = std::make_unique<MainForm>();
        test::ShowActive(*form);
        return form;
    }

    // The settings page, opened with Ctrl+S, selects the application of the picked script and
    // gives OK the focus.
    static void settingsShowApplication(const test::Window& page, int row)
    {
        // Ctrl+S must switch to the settings page. row is the index in the application list that
        // must be selected there, and OK must hold the focus.
        page.press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(page.page(), int(MainPage::Settings));
        QCOMPARE(page.selectedApp(), row);
        QCOMPARE(page.form.focusWidget(), page.ok);
    }

    // m_dir is recreated by init for every test, and the three paths below are filled from it. A
    // test may clear m_editor before writeSettings to leave the editor unset.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_scriptDir;
    QString m_filesDir;
    QString m_editor;

private Q_SLOTS:
    // Runs once before the first test. The default locale set here stays for every test, so dates,
    // and the data sizes formatted with QLocale(), follow it throughout.
    void initTestCase()
    {
        // No default application of the machine may stand in for the test's own editor.
        test::HideSystemDefaults();
        // German chosen at start on an English desktop: the file list's dates follow German.
        QLocale::setDefault(LocaleForLanguage(QStringLiteral("de"),
                                              QLocale(QLocale::English, QLocale::UnitedStates)));
    }

    // Gives every test a new temporary folder with empty scripts and files folders and a fresh
    // recording editor. It also deletes the settings file, so no state saved by the previous test
    // is read.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_scriptDir = path(QStringLiteral("scripts"));
        m_filesDir = path(QStringLiteral("files"));
        QDir().mkpath(m_scriptDir);
        QDir().mkpath(m_filesDir);
        // The editor writes each argument it gets on a line of <editor>.args.
        m_editor =
            file(QStringLiteral("bin/editor"),
                 "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
        // The owner's execute bit is added because the editor is started directly as a program
        // through its shebang line.
        QFile::setPermissions(m_editor, QFile::permissions(m_editor) | QFileDevice::ExeOwner);
        QFile::remove(test::IniPath());
    }

    // Waits until every top-level window is gone. A test that left a form, dialog or menu open
    // fails here instead of disturbing the next test, and the QTRY loop gives windows deleted
    // later through the event loop time to go.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void addedFilesAreNamedRelativeAndSorted()
    {
        // zeta would sort last, but it lies outside DocRoot and is shown with its full path. Its
        // row is taken from AddFileEntry's return value rather than assumed.
        const QString outside = file(QStringLiteral("elsewhere/zeta.csv"));
        writeSettings({}, -1, {});
        auto form = start();
        test::Window page(*form);
        QCOMPARE(page.fileNames(), QStringList{QStringLiteral("<none>")});
        for (const char* name : {"gamma.csv", "sub/beta.csv", "alpha.csv"})
            form->executePage()->AddFileEntry(file(QStringLiteral("files/") + QLatin1String(name)));
        // AddFileEntry returns the row where the entry was inserted, so position indexes
        // page.fileNames() directly.
        const int position = form->executePage()->AddFileEntry(outside);

        const QStringList names = page.fileNames();
        QCOMPARE(names.first(), QStringLiteral("<none>"));
        QCOMPARE(names[position], outside);
        QStringList relative = names.mid(1);
        relative.removeOne(outside);
        QCOMPARE(relative, (QStringList{QStringLiteral("alpha.csv"), QStringLiteral("gamma.csv"),
                                        QStringLiteral("sub/beta.csv")}));
        const QStringList sorted = names.mid(1);
        QVERIFY(
            std::is_sorted(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
                return QString::localeAwareCompare(a, b) < 0;
            }));
        QCOMPARE(page.files->filePath(static_cast<int>(names.indexOf(QStringLiteral("alpha.csv")))),
                 path(QStringLiteral("files/alpha.csv")));
        QCOMPARE(page.files->filePath(0), QString());
    }

    void dateIsLocalTime_data()
    {
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QString>("shown");
        // TZ IST-5:30 in POSIX form is five and a half hours ahead of UTC. A time of 10:00 UTC
        // becomes 15:30 local time and is shown in German order as day.month.year with the time.
        QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone::utc())
                                   << QStringLiteral("05.03.24 15:30:00");
        // A time of 18:30 UTC becomes exactly 00:00 on 6 March in local time, so only the date
        // 06.03.24 is shown.
        QTest::newRow("midnight drops the time")
            << QDateTime(QDate(2024, 3, 5), QTime(18, 30), QTimeZone::utc())
            << QStringLiteral("06.03.24");
    }

    void dateIsLocalTime()
    {
        QFETCH(QDateTime, modified);
        QFETCH(QString, shown);
        // The zone is changed through TZ. The scope guard restores the old value even when a
        // failed check returns early from the test.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "IST-5:30");
        const auto restore = qScopeGuard([&zone] { qputenv("TZ", zone); });
        const QString name = file(QStringLiteral("files/dated.txt"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The modification time is set on the open file. The file is opened read-write so that
        // setFileTime can change it.
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
        f.close();
        writeSettings({}, -1, {name});
        auto form = start();
        // Column 1 of row 1 holds the date of the only listed file.
        QCOMPARE(test::Window(*form).files->text(1, 1), shown);
    }

    void removeAndClearAskFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void removeAndClearAskFirst()
    {
        QFETCH(bool, yes);
        const QStringList files{file(QStringLiteral("files/a.txt")),
                                file(QStringLiteral("files/b.txt")),
                                file(QStringLiteral("files/c.txt"))};
        writeSettings({}, -1, files);
        auto form = start();
        test::Window page(*form);
        const QStringList all = page.fileNames();
        const QMessageBox::StandardButton answer = yes ? QMessageBox::Yes : QMessageBox::No;

        page.files->selectPosition(3);
        {
            // Answers the coming confirmation with Yes or No, as the data row says. acted and text
            // show afterwards that the question was asked and what it said.
            test::ModalAnswer question(answer);
            QTest::mouseClick(page.button("bbRemoveFile"), Qt::LeftButton);
            QVERIFY(question.acted());
            QCOMPARE(question.text(), QStringLiteral("Remove selected file from list?"));
        }
        QCOMPARE(page.fileNames(), yes ? all.mid(0, 3) : all);
        // The last entry went, so the new last one is selected.
        QCOMPARE(page.files->selectedPosition(), yes ? 2 : 3);

        {
            test::ModalAnswer question(answer);
            QTest::mouseClick(page.button("bbClearFileList"), Qt::LeftButton);
            QCOMPARE(question.text(), QStringLiteral("Remove all files from list?"));
        }
        QCOMPARE(page.fileNames().size(), yes ? 1 : 4);
        QCOMPARE(page.fileNames().first(), QStringLiteral("<none>"));

        // "<none>" is never removed, and nothing is asked for it.
        page.files->selectPosition(0);
        test::ModalAnswer none(QMessageBox::Yes);
        QTest::mouseClick(page.button("bbRemoveFile"), Qt::LeftButton);
        QVERIFY(!none.acted());
        QCOMPARE(page.fileNames().first(), QStringLiteral("<none>"));
    }

    void loadScriptThroughDialog()
    {
        // other.awk lies outside the script folder. This shows both that the dialog starts in the
        // script folder and that a script from any folder can be listed.
        const QString other = file(QStringLiteral("elsewhere/other.awk"), AwkRan);
        const QString sum = file(QStringLiteral("scripts/sum.awk"), "BEGIN{}\n");
        writeSettings({}, -1, {});
        auto form = start();
        test::Window page(*form);

        QString startFolder;
        {
            // The callback records the folder the dialog opened in before choosing, since a choice
            // moves the dialog.
            test::ModalAnswer dialog([&](QWidget* d) {
                startFolder = static_cast<QFileDialog*>(d)->directory().absolutePath();
                test::ChooseInFileDialog(d, other);
            });
            QTest::mouseClick(page.button("bbLoadScript"), Qt::LeftButton);
            QVERIFY(dialog.acted());
            QCOMPARE(dialog.title(), QStringLiteral("Select script:"));
        }
        // The first dialog starts in the application's script folder.
        QCOMPARE(startFolder, m_scriptDir);
        QCOMPARE(page.picker->currentText(), QStringLiteral("other.awk"));
        QCOMPARE(page.picker->selectedPath(), other);
        // firstLineOfRun gives awk's line, so the loaded script is the one that runs, with its
        // application.
        QCOMPARE(page.firstLineOfRun(), QStringLiteral("awk ran"));
        // LastScript keeps the folder of the last choice, with a trailing slash, not the chosen
        // file itself.
        QCOMPARE(form->settings().LastScript, path(QStringLiteral("elsewhere/")));

        // The next dialog starts in the folder of the last choice; cancelling changes nothing.
        {
            test::ModalAnswer dialog([&](QWidget* d) {
                startFolder = static_cast<QFileDialog*>(d)->directory().absolutePath();
                Dismiss(d);
            });
            // F2 opens the same dialog as the Load script button.
            page.press(Qt::Key_F2);
            QVERIFY(dialog.acted());
        }
        QCOMPARE(startFolder, path(QStringLiteral("elsewhere")));
        // The cancelled dialog left the picker's list as it was.
        QCOMPARE(page.scriptNames(), QStringList{QStringLiteral("other.awk")});

        {
            test::ModalAnswer dialog([&](QWidget* d) { test::ChooseInFileDialog(d, sum); });
            page.press(Qt::Key_F2);
        }
        // The second script is added after the first one and becomes current, at index 1.
        QCOMPARE(page.scriptNames(),
                 (QStringList{QStringLiteral("other.awk"), QStringLiteral("sum.awk")}));
        QCOMPARE(page.picker->currentIndex(), 1);
    }

    // The dialog starts on all files in the default folder, takes several at once and comes back
    // in the folder and with the filter last used, the filter also after a restart.
    void addFileThroughDialog()
    {
        // Three files in a subfolder of DocRoot. The dialog is moved there, so added files are
        // listed as sub/ names.
        file(QStringLiteral("files/sub/data.csv"));
        file(QStringLiteral("files/sub/notes.txt"));
        file(QStringLiteral("files/sub/more.csv"));
        writeSettings({}, -1, {});
        const QString all = QStringLiteral("all (*)");
        const QString csv = QStringLiteral("Csv files (*.csv)");
        QString startFolder;
        QStringList filters;
        QString shownFilter;
        // Answers the dialog: notes what it shows, picks a filter with the keyboard, goes to the
        // folder below the default one and types the names of the files to add.
        const auto answer = [&](const QString& pick, const QString& names) {
            // pick and names are copied into the inner lambda because it is called later, after
            // answer has returned. The state variables captured by reference live for the whole
            // test.
            return [&, pick, names](QWidget* d) {
                auto* dialog = static_cast<QFileDialog*>(d);
                startFolder = dialog->directory().absolutePath();
                // The dialog is moved to files/sub before the filters are read, so the next dialog
                // shows whether the folder of this choice is kept.
                dialog->setDirectory(path(QStringLiteral("files/sub")));
                filters = dialog->nameFilters();
                shownFilter = dialog->selectedNameFilter();
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                QVERIFY(types);
                types->setFocus();
                // Presses Down until the wanted filter shows or the last entry is reached. A
                // missing filter therefore ends the loop and fails the comparison that follows,
                // instead of looping forever.
                while (types->currentText() != pick && types->currentIndex() + 1 < types->count())
                    QTest::keyClick(types, Qt::Key_Down);
                QCOMPARE(types->currentText(), pick);
                test::ChooseInFileDialog(d, names);
            };
        };
        {
            auto form = start();
            test::Window page(*form);
            // Two names in quotes select both files at once, as a file dialog's name field
            // accepts.
            test::ModalAnswer dialog(answer(all, QStringLiteral("\"data.csv\" \"notes.txt\"")));
            QTest::mouseClick(page.button("bbAddFile"), Qt::LeftButton);
            QCOMPARE(dialog.title(), QStringLiteral("Select file to be processed"));
            // The first dialog opens in the files folder, DocRoot.
            QCOMPARE(startFolder, path(QStringLiteral("files")));
            // Four filters in this order, all files first, and all files is the one shown.
            QCOMPARE(filters, (QStringList{all, QStringLiteral("Text files (*.txt)"), csv,
                                           QStringLiteral("TEX files (*.tex)")}));
            QCOMPARE(shownFilter, all);
            QCOMPARE(page.fileNames(),
                     (QStringList{QStringLiteral("<none>"), QStringLiteral("sub/data.csv"),
                                  QStringLiteral("sub/notes.txt")}));
            // The last added file, sub/notes.txt, is selected at row 2.
            QCOMPARE(page.files->selectedPosition(), 2);

            // A filter chosen in the dialog is where the next one starts.
            test::ModalAnswer second(answer(csv, QStringLiteral("more.csv")));
            page.press(Qt::Key_F3);
            QVERIFY(second.acted());
            QCOMPARE(startFolder, path(QStringLiteral("files/sub")));
            // The second dialog still shows all files, the filter used in the first dialog. It
            // then picks the csv filter for the next start.
            QCOMPARE(shownFilter, all);
            QCOMPARE(page.files->filePath(page.files->selectedPosition()),
                     path(QStringLiteral("files/sub/more.csv")));
            // Closing the form stores the settings, the csv filter among them, before the second
            // form is created.
            form->close();
        }
        auto form = start();
        test::Window page(*form);
        shownFilter.clear();
        // After the restart the dialog is only looked at and cancelled. It must show the csv
        // filter the previous session chose.
        test::ModalAnswer look([&](QWidget* d) {
            shownFilter = static_cast<QFileDialog*>(d)->selectedNameFilter();
            Dismiss(d);
        });
        page.press(Qt::Key_F3);
        QTRY_VERIFY(look.acted());
        QCOMPARE(shownFilter, csv);
    }

    void runShowsOutputAndReport_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QStringList>("lines");
        // With a file selected, awk reads both of its lines, and the pane ends with the Success
        // report.
        QTest::newRow("file") << QByteArray("{ print \"line: \" $0 }\n") << true
                              << QStringList{QStringLiteral("line: one"),
                                             QStringLiteral("line: two"), Success};
        // Error output goes to the same pane, before the report.
        QTest::newRow("error output") << QByteArray("BEGIN { print \"oops\" > \"/dev/stderr\" }\n")
                                      << false << QStringList{QStringLiteral("oops"), Success};
        QTest::newRow("<none>") << QByteArray("BEGIN { print ARGC }\n") << false
                                << QStringList{QStringLiteral("1"), Success};
        // %scripts% is replaced in the test by the script folder, whose path a data row cannot
        // know. pwd prints the folder the run started in.
        QTest::newRow("working folder is the script folder")
            << QByteArray("BEGIN { system(\"pwd\") }\n") << false
            << QStringList{QStringLiteral("%scripts%"), Success};
        // Exit code 2 gives the error report with the code instead of Success.
        QTest::newRow("return code")
            << QByteArray("BEGIN { print \"bad\"; exit 2 }\n") << false
            << QStringList{QStringLiteral("bad"),
                           QStringLiteral("Error processing script - return code = 2!")};
    }

    void runShowsOutputAndReport()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, withFile);
        QFETCH(QStringList, lines);
        lines.replaceInStrings(QStringLiteral("%scripts%"), m_scriptDir);
        // The blank in the file name shows that the path reaches the interpreter as one argument.
        const QString input = file(QStringLiteral("files/in put.txt"), "one\ntwo\n");
        writeSettings({file(QStringLiteral("scripts/run.awk"), script)}, 0, {input});
        auto form = start();
        test::Window page(*form);
        page.files->selectPosition(withFile ? 1 : 0);
        page.press(Qt::Key_F9);
        // Waits for the report, the last expected line, which is written once the run has ended.
        // Then the whole pane is compared line by line, with empty lines skipped.
        QTRY_VERIFY(page.pane->text().contains(lines.last()));
        QCOMPARE(page.pane->text().split(u'\n', Qt::SkipEmptyParts), lines);
        // The button shows Apply again, so the run is over.
        QCOMPARE(page.apply->text(), QStringLiteral("Apply"));
    }

    // What a finished run hands on for the results table and the record of runs.
    void runSummaryNamesWhatRanAndCountsBothStreams()
    {
        // The script writes both streams: two lines to standard output and, at the end, one line
        // with a non-ASCII letter to standard error, then it exits with 3.
        const QString script = file(QStringLiteral("scripts/sum.awk"),
                                    "{ print \"out: \" $0 } END { print \"fehlgeschlagen ü\" "
                                    "> \"/dev/stderr\"; exit 3 }\n");
        const QString input = file(QStringLiteral("files/in put.txt"), "one\ntwo\n");
        writeSettings({script}, 0, {input});
        auto form = start();
        test::Window page(*form);
        auto* run = form->findChild<RunControl*>();
        // runFinished carries a RunSummary as its first argument, which is read from the spy's
        // first recorded call.
        QSignalSpy finished(run, &RunControl::runFinished);
        page.files->selectPosition(1);
        // started is checked against a time taken before the key press, with one second of leeway.
        const QDateTime before = QDateTime::currentDateTime();
        page.press(Qt::Key_F9);
        QTRY_COMPARE(finished.size(), 1);
        const auto summary = finished.first().first().value<RunSummary>();
        QCOMPARE(summary.application, DefaultApp().Name);
        QCOMPARE(summary.script, script);
        QCOMPARE(summary.input, input);
        QCOMPARE(summary.command.program, DefaultApp().Path);
        QVERIFY(summary.command.arguments.contains(input));
        QCOMPARE(summary.result.outcome, RunResult::Outcome::Exited);
        QCOMPARE(summary.result.exitCode, 3);
        // "out: one\n" and "out: two\n" are 9 bytes each, 18 in all. sizeof counts the terminating
        // zero of the literal, hence the minus 1.
        QCOMPARE(summary.outputBytes, qint64(sizeof("out: one\nout: two\n") - 1));
        // The error count is in bytes of UTF-8. ü takes two bytes, so the 17 characters with the
        // newline make 18 bytes.
        QCOMPARE(summary.errorBytes, qint64(QByteArray("fehlgeschlagen ü\n").size()));
        QVERIFY(summary.started >= before.addMSecs(-1000));
        QVERIFY(summary.elapsedMs >= 0);
    }

    void stopWhileRunningNeverStartsASecondRun()
    {
        // The script flushes tick and then sleeps in a child shell. The run can only end through
        // Stop, and after is printed only if nothing stops it.
        writeSettings(
            {file(QStringLiteral("scripts/slow.awk"),
                  "BEGIN { print \"tick\"; fflush(); system(\"sleep 30\"); print \"after\" }\n")},
            0, {});
        auto form = start();
        test::Window page(*form);
        auto* menuApply = form->findChild<QAction*>(QStringLiteral("itApply"));
        page.press(Qt::Key_F9);
        QTRY_VERIFY(page.pane->text().contains(QStringLiteral("tick")));
        // While running, Apply turns into Stop with the elapsed seconds, and the menu's Apply is
        // disabled so that no second run can begin.
        QVERIFY(page.apply->text().startsWith(QStringLiteral("Stop (")));
        QVERIFY(!menuApply->isEnabled());
        QCOMPARE(page.apply->toolTip(), QStringLiteral("Stop the running script (F9)"));
        // The seconds count up: within three seconds the button must show 1 s.
        QTRY_COMPARE_WITH_TIMEOUT(page.apply->text(), QStringLiteral("Stop (1 s)"), 3000);

        // Ctrl+F9 stops the run that is going. keyTable shows that with no run going the same key
        // starts one.
        page.press(Qt::Key_F9, Qt::ControlModifier);
        QTRY_VERIFY(page.pane->text().contains(
            QStringLiteral("Error processing script - stopped by the user!")));
        // tick appears once, so the stop key did not start a second run.
        QCOMPARE(page.pane->text().count(QStringLiteral("tick")), 1);
        // after is missing, so the sleeping run was ended rather than waited for.
        QVERIFY(!page.pane->text().contains(QStringLiteral("after")));
        QCOMPARE(page.apply->text(), QStringLiteral("Apply"));
        // The tooltip returns to its Apply text, and the menu entry is enabled again.
        QCOMPARE(page.apply->toolTip(), QStringLiteral("Apply script to selected file (F9)"));
        QVERIFY(menuApply->isEnabled());
    }

    void timeLimitEndsTheRun()
    {
        writeSettings({file(QStringLiteral("scripts/slow.awk"),
                            "BEGIN { print \"tick\"; fflush(); system(\"sleep 30\") }\n")},
                      0, {});
        auto form = start();
        // WaitSeconds is changed in the running form's settings, so it applies to the next run
        // without a restart.
        form->settings().WaitSeconds = 1;
        test::Window page(*form);
        page.press(Qt::Key_F9);
        // The limit is 1 s, and ten seconds are allowed for the report to appear.
        QTRY_VERIFY_WITH_TIMEOUT(
            page.pane->text().contains(
                QStringLiteral("Error processing script - stopped after the time limit of 1 s!")),
            10000);
        // Output written before the limit stays in the pane, with tick as its first line.
        QCOMPARE(page.pane->text().split(u'\n', Qt::SkipEmptyParts).first(),
                 QStringLiteral("tick"));
        QCOMPARE(page.apply->text(), QStringLiteral("Apply"));
    }

    // Output beyond the memory limit of the settings goes to a file in the cache folder, which
    // is the user's alone and never shows a name of it: nothing is left to remove.
    void largeOutputGoesToTheCacheFolder()
    {
        // 40000 lines of 79 digits and a newline make 3,200,000 bytes. That is far beyond a memory
        // limit of 1, which nearlyFullDiskStopsTheRun shows is held to 1 << 20 bytes.
        writeSettings({file(QStringLiteral("scripts/big.awk"),
                            "BEGIN { for (i = 0; i < 40000; i++) printf \"%079d\\n\", i }\n")},
                      0, {});
        auto form = start();
        form->settings().OutputMemory = 1;
        test::Window page(*form);
        // Each run waits until the button shows Apply again and the store holds more than the
        // 3,200,000 output bytes, that is, the report line as well.
        const auto runToEnd = [&page] {
            page.press(Qt::Key_F9);
            QTRY_VERIFY_WITH_TIMEOUT(page.apply->text() == QStringLiteral("Apply") &&
                                         page.pane->document()->store().size() > 3200000,
                                     20000);
        };
        runToEnd();
        const OutputStore& store = page.pane->document()->store();
        // The spill folder must be the user's cache location from QStandardPaths.
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QVERIFY(store.isSpilled());
        QCOMPARE(store.pool()->spillFolder(), cache);
        // At least two whole blocks were written to the spill file.
        QVERIFY(store.pool()->spillFileSize() >= 2 * OutputStore::BlockSize);
        // 0x0077 covers the group and other read, write and execute bits of
        // QFileDevice::Permissions, and none of them may be set on the cache folder.
        QCOMPARE(QFileInfo(cache).permissions() & 0x0077, QFileDevice::Permissions());
        // The folder lists nothing, hidden entries included, although the spill file is in use.
        QCOMPARE(QDir(cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        // The first 160 bytes read back from the spilled store are the first two lines: 79 zeros,
        // then 78 zeros and a 1.
        QCOMPARE(store.bytes(0, 160), QByteArray(79, '0') + '\n' + QByteArray(78, '0') + "1\n");
        QVERIFY(page.pane->text().endsWith(Success + u'\n'));

        // A second run in the same pane spills again and still ends with the report.
        runToEnd();
        QVERIFY(store.isSpilled());
        QVERIFY(page.pane->text().endsWith(Success + u'\n'));
    }

    void nearlyFullDiskStopsTheRun_data()
    {
        QTest::addColumn<bool>("series");
        QTest::newRow("Apply") << false;
        QTest::newRow("Apply to all") << true;
    }

    // Output without end on a small cache disk: the run ends as by Stop once the memory limit
    // is reached, as the disk may not fill up; what came stays readable, and a series runs no
    // further file.
    void nearlyFullDiskStopsTheRun()
    {
        QFETCH(bool, series);
        // A tmpfs of 64 MiB (64 << 20 bytes) serves as the cache disk. Where none can be mounted,
        // the test is skipped and the reason is given.
        test::SmallDisk disk(m_dir->filePath(QStringLiteral("cachedisk")), qint64(64) << 20);
        if (!disk.mounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs can be mounted here: ") + disk.reason()));
        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        // XDG_CACHE_HOME points the cache location at the small disk, and the guard restores the
        // variable when the test ends.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("cachedisk"))));
        const auto restore = qScopeGuard([&cacheHome] { qputenv("XDG_CACHE_HOME", cacheHome); });
        const QStringList inputs{file(QStringLiteral("files/1.txt")),
                                 file(QStringLiteral("files/2.txt"))};
        // The script never ends by itself, so only the page can end the run.
        writeSettings({file(QStringLiteral("scripts/endless.awk"),
                            "BEGIN { for (;;) printf \"%079d\\n\", i++ }\n")},
                      0, inputs);
        auto form = start();
        form->settings().OutputMemory = 1;
        // A long limit of 120 s, so that the stop comes from the disk check and not from the time
        // limit.
        form->settings().WaitSeconds = 120;
        // One run at a time, so that the pane shows the run whose output found no room.
        form->settings().Jobs = 1;
        test::Window page(*form);
        page.press(Qt::Key_F9, series ? Qt::ShiftModifier : Qt::NoModifier);
        // Allows up to 30 s for the run to be stopped and for Apply to return.
        QTRY_VERIFY_WITH_TIMEOUT(page.apply->text() == QStringLiteral("Apply"), 30000);

        const OutputStore& store = page.pane->document()->store();
        // Nothing was spilled, and the memory use stays within 1 << 20 bytes.
        QVERIFY(store.pool()->bytesInMemory() <= qint64(1) << 20);
        QVERIFY(!store.isSpilled());
        const QString text = page.pane->text();
        // The output is cut where a line ends, as the lines fit the memory evenly.
        const qsizetype written = text.lastIndexOf(u'\n', text.size() - 2) + 1;
        QCOMPARE(text.mid(written), QStringLiteral("Output stopped: the disk is nearly full (") +
                                        QLocale().formattedDataSize(written) +
                                        QStringLiteral(" written)\n"));
        // Each line is 80 bytes, so a cut at a line end leaves a multiple of 80.
        QCOMPARE(written % 80, 0);
        // The cut lies within 8192 bytes of 1 MiB, so the run was not stopped early.
        QVERIFY(written > (qint64(1) << 20) - 8192);
        QCOMPARE(store.bytes(0, 160), QByteArray(79, '0') + '\n' + QByteArray(78, '0') + "1\n");
        // In a series the second file never ran: the progress stops at 1 of 2, and only the
        // stopped run has a row.
        if (series) {
            QTRY_VERIFY(page.progress->text().startsWith(QStringLiteral("1 of 2 files")));
            QCOMPARE(page.resultRows().size(), 1);
            QCOMPARE(page.resultRows()[0][RunResults::Result], QStringLiteral("stopped"));
        }
        // Destroys the form, and with it the output it holds, before the guard restores
        // XDG_CACHE_HOME and the small disk is released.
        form.reset();
    }

    // Every listed file is run in turn; a failing run, a file gone before its turn and the
    // others each leave a row, and each row keeps its own output.
    void applyToAllRunsEveryFile()
    {
        // For every file the script prints the name and the line count. For a name containing bad
        // it writes two lines to standard error and exits with 2.
        const QString script =
            file(QStringLiteral("scripts/count.awk"),
                 "{ n++ } END { print FILENAME \": \" n; if (FILENAME ~ /bad/) { print \"bad "
                 "input here\" > \"/dev/stderr\"; print \"more\" > \"/dev/stderr\"; exit 2 } }\n");
        const QStringList inputs{file(QStringLiteral("files/1-first.txt"), "a\nb\n"),
                                 file(QStringLiteral("files/2-gone.txt"), "a\n"),
                                 file(QStringLiteral("files/3-bad.txt"), "a\n"),
                                 file(QStringLiteral("files/4-last.txt"), "a\nb\nc\n")};
        writeSettings({script}, 0, inputs);
        auto form = start();
        test::Window page(*form);
        QVERIFY(!page.results->isVisible());
        // 2-gone.txt is removed after the start while it is still listed, so its run cannot start.
        QVERIFY(QFile::remove(inputs[1]));
        QTest::mouseClick(page.applyAll, Qt::LeftButton);
        // 4 of 4 files shows once every run is done. Up to 20 s is allowed.
        QTRY_VERIFY_WITH_TIMEOUT(page.progress->text().startsWith(QStringLiteral("4 of 4 files")),
                                 20000);
        QVERIFY(page.results->isVisible());
        QCOMPARE(page.apply->text(), QStringLiteral("Apply"));
        const QList<QStringList> rows = page.resultRows();
        QCOMPARE(rows.size(), 4);
        const QStringList names{QStringLiteral("1-first.txt"), QStringLiteral("2-gone.txt"),
                                QStringLiteral("3-bad.txt"), QStringLiteral("4-last.txt")};
        // The result column holds exit code 0 or 2, or not started for the removed file, whose
        // first error names its path.
        const QStringList results{QStringLiteral("0"), QStringLiteral("not started"),
                                  QStringLiteral("2"), QStringLiteral("0")};
        const QStringList errors{QString(), QStringLiteral("File not found: ") + inputs[1],
                                 QStringLiteral("bad input here"), QString()};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(rows[row][RunResults::File], names[row]);
            QCOMPARE(rows[row][RunResults::Result], results[row]);
            QCOMPARE(rows[row][RunResults::FirstError], errors[row]);
        }
        // The output bytes of row 0 are those of the file's path plus ": 2\n" as qPrintable
        // encodes them, the same bytes awk printed for FILENAME.
        QCOMPARE(
            rows[0][RunResults::OutputBytes],
            QString::number(QByteArray(qPrintable(inputs[0] + QStringLiteral(": 2\n"))).size()));
        QCOMPARE(rows[0][RunResults::ErrorBytes], QStringLiteral("0"));
        // "bad input here\n" is 15 bytes and "more\n" is 5, so the count is 20.
        QCOMPARE(rows[2][RunResults::ErrorBytes],
                 QString::number(sizeof("bad input here\nmore\n") - 1));
        QCOMPARE(rows[1][RunResults::OutputBytes], QStringLiteral("0"));
        bool isNumber = false;
        // The time column must parse as a number of at least 0.
        QVERIFY(rows[3][RunResults::Time].toDouble(&isNumber) >= 0 && isNumber);

        // A click shows that run's output, its error output red; the arrow keys move on.
        page.clickResult(2);
        // The click gives the table the focus, so the arrow keys below move its current row.
        QCOMPARE(form->focusWidget(), page.results);
        QTRY_VERIFY(page.pane->text().startsWith(inputs[2] + QStringLiteral(": 1\n")));
        QVERIFY(page.pane->text().contains(
            QStringLiteral("bad input here\nmore\nError processing script - return code = 2!")));
        // kindAt takes a byte offset into the store, so the offset is taken from the UTF-8 text.
        const qint64 error = page.pane->text().toUtf8().indexOf("bad input here");
        QCOMPARE(page.pane->document()->store().kindAt(error), OutputKind::Error);
        QCOMPARE(page.pane->document()->store().kindAt(0), OutputKind::Standard);
        // Down from row 2 reaches 4-last.txt: three lines, then the Success report.
        page.press(Qt::Key_Down);
        QTRY_COMPARE(page.pane->text(), inputs[3] + QStringLiteral(": 3\n") + Success + u'\n');
        // Two Ups from row 3 reach row 1, the file that never started, whose pane shows only the
        // error.
        page.press(Qt::Key_Up);
        page.press(Qt::Key_Up);
        QTRY_COMPARE(page.pane->text(),
                     QStringLiteral("Error: File not found: ") + inputs[1] + u'\n');

        // A single run shows its own output and leaves the table as it was.
        page.files->selectPosition(1);
        // Row 1 of the file list is 1-first.txt.
        page.press(Qt::Key_F9);
        QTRY_COMPARE(page.pane->text(), inputs[0] + QStringLiteral(": 2\n") + Success + u'\n');
        // The table keeps its rows, but no row is current, since the pane now shows a single run.
        QCOMPARE(page.resultRows(), rows);
        QVERIFY(!page.results->currentIndex().isValid());

        // A single run of another script hides the table, whose rows are not that script's,
        // and the pane takes back its room.
        const int paneHeight = page.pane->height();
        // takeScript makes another script current. Its single run hides both the results table and
        // the progress.
        form->executePage()->takeScript(
            file(QStringLiteral("scripts/other.awk"), "BEGIN { print \"other\" }\n"));
        page.press(Qt::Key_F9);
        QTRY_COMPARE(page.pane->text(), QStringLiteral("other\n") + Success + u'\n');
        QVERIFY(!page.results->isVisible());
        QVERIFY(!page.progress->isVisible());
        // The pane gets back the height the table took, compared with its height before.
        QTRY_VERIFY(page.pane->height() > paneHeight);
    }

    // The report line of a run that failed, however it failed, is in the colour of error
    // output; that of a success in the colour of output.
    void failureReportsInTheErrorColour_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("inputGone");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("failure");
        QTest::newRow("success") << QByteArray("{ print }\n") << false << Success << false;
        QTest::newRow("return code")
            << QByteArray("{ exit 2 }\n") << false
            << QStringLiteral("Error processing script - return code = 2!") << true;
        // gawk kills itself with signal 9. The pane reports return code 137, which is 128 plus the
        // signal number.
        QTest::newRow("signal") << QByteArray("{ system(\"kill -9 \" PROCINFO[\"pid\"]) }\n")
                                << false << QStringLiteral("return code = 137") << true;
        // With WaitSeconds set to 1, sleep 30 runs into the time limit.
        QTest::newRow("time limit") << QByteArray("{ system(\"sleep 30\") }\n") << false
                                    << QStringLiteral("time limit") << true;
        // inputGone removes the file before the series starts, which gives a not-started report.
        QTest::newRow("not started")
            << QByteArray("{ print }\n") << true << QStringLiteral("File not found") << true;
    }

    void failureReportsInTheErrorColour()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, inputGone);
        QFETCH(QString, report);
        QFETCH(bool, failure);
        const QString input = file(QStringLiteral("files/a.txt"), "long enough line\n");
        writeSettings({file(QStringLiteral("scripts/end.awk"), script)}, 0, {input});
        auto form = start();
        form->settings().WaitSeconds = 1;
        test::Window page(*form);
        if (inputGone)
            QVERIFY(QFile::remove(input));
        // Run over all files, so that a file that is gone is reported in the pane.
        page.press(Qt::Key_F9, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(page.progress->text().startsWith(QStringLiteral("1 of 1 files")),
                                 10000);
        // at is a byte offset of the report in the UTF-8 pane text, since the store counts bytes.
        const qint64 at = page.pane->text().toUtf8().indexOf(report.toUtf8());
        QVERIFY2(at >= 0, qPrintable(page.pane->text()));
        const OutputStore& store = page.pane->document()->store();
        // The kind is read at the start of the report's line, because the searched text may lie
        // within a longer line, as with return code = 137.
        const qint64 lineStart = store.lineStart(store.lineOf(at));
        // A failure is stored with kind Failure, and a success with kind Report.
        QCOMPARE(store.kindAt(lineStart), failure ? OutputKind::Failure : OutputKind::Report);
        const QColor error = page.pane->textColour(OutputKind::Error);
        const QColor output = page.pane->textColour(OutputKind::Standard);
        // A cell of the report line must be drawn in the error colour for a failure and in the
        // output colour for a success, never in the other. QTRY gives painting time.
        QTRY_VERIFY(test::HasColour(test::CellColours(*page.pane, lineStart + 1),
                                    failure ? error : output));
        QVERIFY(!test::HasColour(test::CellColours(*page.pane, lineStart + 1),
                                 failure ? output : error));
    }

    // What went wrong, as the interpreters say it: the table shows the line that says it.
    void firstErrorLineSaysWhatWentWrong_data()
    {
        QTest::addColumn<QString>("interpreter");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("line");
        // Python prints a traceback first. The line wanted is its last one, the one that names the
        // exception.
        QTest::newRow("python traceback")
            << QStringLiteral("python3") << QStringLiteral("py")
            << QByteArray("def f():\n    return 1 / 0\nprint('x')\nf()\n")
            << QStringLiteral("ZeroDivisionError: division by zero");
        QTest::newRow("python syntax error")
            << QStringLiteral("python3") << QStringLiteral("py") << QByteArray("print(\n")
            << QStringLiteral("SyntaxError: '(' was never closed");
        // gawk's syntax error line starts with a caret under the faulty place.
        QTest::newRow("gawk syntax error")
            << QStringLiteral("gawk") << QStringLiteral("awk")
            << QByteArray("BEGIN { print 1 +* 2 }\n") << QStringLiteral("^ syntax error");
        // A line of standard error comes before the error, so the line wanted is not simply the
        // first one.
        QTest::newRow("gawk run time error")
            << QStringLiteral("gawk") << QStringLiteral("awk")
            << QByteArray("BEGIN { print \"w\" > \"/dev/stderr\"; x = 1 / 0 }\n")
            << QStringLiteral("error: division by zero attempted");
        // Perl warns about the undefined value before it dies. The die message is the line wanted.
        QTest::newRow("perl dies after a warning")
            << QStringLiteral("perl") << QStringLiteral("pl")
            << QByteArray("use warnings; my $x; print $x + 1; die \"no input\\n\";\n")
            << QStringLiteral("no input");
        // Two undeclared variables give two errors, and the first one is the line wanted.
        QTest::newRow("perl compile error")
            << QStringLiteral("perl") << QStringLiteral("pl")
            << QByteArray("use strict;\n$y = 1;\n$z = 2;\n")
            << QStringLiteral("Global symbol \"$y\" requires explicit package name");
    }

    void firstErrorLineSaysWhatWentWrong()
    {
        QFETCH(QString, interpreter);
        QFETCH(QString, extension);
        QFETCH(QByteArray, script);
        QFETCH(QString, line);
        // The interpreter must be installed. QVERIFY2 names it when it is not found.
        const QString program = QStandardPaths::findExecutable(interpreter);
        QVERIFY2(!program.isEmpty(), qPrintable(interpreter));
        const QString scriptPath = file(QStringLiteral("scripts/s.") + extension, script);
        Settings s;
        // gawk needs -f before the script file, while the others take the script file as their
        // first argument.
        ScriptApp app{interpreter,
                      program,
                      extension,
                      extension,
                      {},
                      m_scriptDir,
                      {},
                      interpreter == u"gawk" ? QStringLiteral("-f %scriptfile% %inputfile%")
                                             : QStringLiteral("%scriptfile% %inputfile%")};
        s.ScriptApps = {app};
        s.Editor = m_editor;
        s.DocRoot = m_filesDir;
        s.Scripts = {scriptPath};
        s.ScriptIndex = 0;
        s.Files = {file(QStringLiteral("files/a.txt"))};
        test::StoreSettings(test::IniPath(), s);
        auto form = start();
        test::Window page(*form);
        // A series is run because the first error line is shown in the results table.
        QTest::mouseClick(page.applyAll, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page.progress->text().startsWith(QStringLiteral("1 of 1 files")),
                                 20000);
        const QString shown = page.resultRows().first()[RunResults::FirstError];
        QVERIFY2(shown.contains(line), qPrintable(shown));
    }

    // Ctrl+C on the focused table and its menu put the table on the clipboard as
    // tab-separated text with a header row and the inputs' full paths.
    void resultsCopyAsTabSeparatedText_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("Ctrl+C") << false;
        QTest::newRow("menu") << true;
    }

    void resultsCopyAsTabSeparatedText()
    {
        QFETCH(bool, byMenu);
        // Two inputs, each run writing one error line with a tab in it and exiting with 1.
        const QStringList inputs{file(QStringLiteral("files/a.txt"), "x\n"),
                                 file(QStringLiteral("files/b.txt"), "y\n")};
        writeSettings({file(QStringLiteral("scripts/err.awk"),
                            "{ print \"tab\\there\" > \"/dev/stderr\"; exit 1 }\n")},
                      0, inputs);
        auto form = start();
        test::Window page(*form);
        page.press(Qt::Key_F9, Qt::ShiftModifier);
        QTRY_VERIFY(page.progress->text().startsWith(QStringLiteral("2 of 2 files")));
        // Clearing the clipboard first means an unchanged clipboard cannot pass for a copy.
        QGuiApplication::clipboard()->clear();
        page.clickResult(0);
        QCOMPARE(form->focusWidget(), page.results);
        if (byMenu)
            page.chooseFromContextMenu(page.results->viewport(), "pmResults", "itCopyResults");
        else
            page.press(Qt::Key_C, Qt::ControlModifier);
        const QStringList lines =
            QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // A header row of the six column titles comes first.
        QCOMPARE(lines[0], QStringLiteral("File\tResult\tTime (s)\tOutput bytes\tError bytes\t"
                                          "First error line"));
        for (int row = 0; row < 2; ++row) {
            const QStringList cells = lines[row + 1].split(u'\t');
            QCOMPARE(cells.size(), 6);
            // The cells hold the full input paths, not the names the table shows.
            QCOMPARE(cells[0], inputs[row]);
            QCOMPARE(cells[1], QStringLiteral("1"));
            QCOMPARE(cells[2], page.resultRows()[row][RunResults::Time]);
            QCOMPARE(cells[3], QStringLiteral("0"));
            // "tab\there\n" is 9 bytes.
            QCOMPARE(cells[4], QStringLiteral("9"));
            // The tab within the error line comes out as a blank, so every row keeps six cells.
            QCOMPARE(cells[5], QStringLiteral("tab here"));
        }
    }

    // The result column says how each run ended.
    void resultsNameHowEachRunEnded_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("result");
        QTest::newRow("success") << QByteArray("{ print }\n") << QStringLiteral("0");
        QTest::newRow("exit code") << QByteArray("{ exit 3 }\n") << QStringLiteral("3");
        // A run killed by signal 9 is named signal 9 in the table, while the pane reports return
        // code 137.
        QTest::newRow("signal") << QByteArray("{ system(\"kill -9 \" PROCINFO[\"pid\"]) }\n")
                                << QStringLiteral("signal 9");
        QTest::newRow("time limit")
            << QByteArray("{ system(\"sleep 30\") }\n") << QStringLiteral("time limit");
    }

    void resultsNameHowEachRunEnded()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, result);
        writeSettings({file(QStringLiteral("scripts/end.awk"), script)}, 0,
                      {file(QStringLiteral("files/a.txt"))});
        auto form = start();
        // The limit of 1 s is what ends the time limit row.
        form->settings().WaitSeconds = 1;
        test::Window page(*form);
        page.press(Qt::Key_F9, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(page.progress->text().startsWith(QStringLiteral("1 of 1 files")),
                                 10000);
        QCOMPARE(page.resultRows().first()[RunResults::Result], result);
    }

    // Error lines that name a place are marked in every run's output, also when it is chosen
    // after the runs.
    void chosenOutputMarksItsErrorLines()
    {
        const QString script = file(QStringLiteral("scripts/broken.awk"), "BEGIN {\n  x = (\n}\n");
        writeSettings({script}, 0,
                      {file(QStringLiteral("files/a.txt")), file(QStringLiteral("files/b.txt"))});
        auto form = start();
        test::Window page(*form);
        page.press(Qt::Key_F9, Qt::ShiftModifier);
        QTRY_VERIFY(page.progress->text().startsWith(QStringLiteral("2 of 2 files")));
        // After the series, the shown output has two marked lines.
        QCOMPARE(page.pane->document()->markedLines().size(), std::size_t(2));
        for (int row = 0; row < 2; ++row) {
            page.clickResult(row);
            // Each row's output contains the location script:3:.
            QTRY_VERIFY(page.pane->text().contains(script + QStringLiteral(":3:")));
            QCOMPARE(page.pane->document()->markedLines().size(), std::size_t(2));
            const OutputDocument& output = *page.pane->document();
            // The first marked line holds the script's path.
            QVERIFY(output.testedText(output.markedLines().front()).contains(script));
        }
    }

    // The output of a chosen row is read from its start, that of the last run too; the next
    // run over all files shows its own output, whichever row was chosen before.
    void chosenOutputIsReadFromItsStart()
    {
        // 500 lines per file, more than the pane shows at once, so a view that follows the output
        // scrolls down.
        writeSettings({file(QStringLiteral("scripts/many.awk"),
                            "{ for (i = 0; i < 500; i++) print $0, i }\n")},
                      0,
                      {file(QStringLiteral("files/a.txt"), "first\n"),
                       file(QStringLiteral("files/b.txt"), "second\n")});
        auto form = start();
        test::Window page(*form);
        page.press(Qt::Key_F9, Qt::ShiftModifier);
        QTRY_VERIFY(page.progress->text().startsWith(QStringLiteral("2 of 2 files")));
        // After the series the pane has scrolled away from the first line.
        QTRY_VERIFY(page.pane->firstVisibleLine() > 0);
        for (const int row : {0, 1}) {
            page.clickResult(row);
            QTRY_VERIFY(page.pane->text().startsWith(row == 0 ? QStringLiteral("first 0\n")
                                                              : QStringLiteral("second 0\n")));
            // A chosen row's output opens at its first line.
            QCOMPARE(page.pane->firstVisibleLine(), 0);
        }

        // Row 0 is current when the new series starts.
        page.clickResult(0);
        page.press(Qt::Key_F9, Qt::ShiftModifier);
        // The pane shows b.txt's run with its report, not the output of the row chosen before.
        QTRY_VERIFY(page.pane->text().startsWith(QStringLiteral("second 0\n")) &&
                    page.pane->text().endsWith(Success + u'\n'));
        QTRY_VERIFY(page.progress->text().startsWith(QStringLiteral("2 of 2 files")));
    }

    // Stop ends the run going and skips the files after it; the progress names the file.
    void stopDuringApplyToAllSkipsTheRest()
    {
        // Four inputs. The run of 2.txt prints its name and then sleeps for 30 s.
        QStringList inputs;
        for (int i = 1; i <= 4; ++i)
            inputs.append(file(QStringLiteral("files/%1.txt").arg(i)));
        writeSettings({file(QStringLiteral("scripts/slow.awk"),
                            "{ print FILENAME; fflush(); if (FILENAME ~ /2/) system(\"sleep "
                            "30\") }\n")},
                      0, inputs);
        auto form = start();
        // One job at a time, so 3.txt and 4.txt wait behind 2.txt.
        form->settings().Jobs = 1;
        test::Window page(*form);
        page.press(Qt::Key_F9, Qt::ShiftModifier);
        // The path of 2.txt in the pane shows its run is going.
        QTRY_VERIFY(page.pane->text().contains(inputs[1]));
        // The progress names the file number, the total, the runs going and the seconds so far.
        QVERIFY2(page.progress->text().startsWith(QStringLiteral("file 2 of 4 (1 running), ")),
                 qPrintable(page.progress->text()));
        QVERIFY(page.apply->text().startsWith(QStringLiteral("Stop (")));
        QTRY_VERIFY_WITH_TIMEOUT(
            page.progress->text() == QStringLiteral("file 2 of 4 (1 running), 1 s"), 3000);
        // Only the finished first run has a row.
        QCOMPARE(page.resultRows().size(), 1);

        // While a run is going, a click on Apply stops it.
        QTest::mouseClick(page.apply, Qt::LeftButton);
        // The progress ends at 2 of 4 files: 3.txt and 4.txt were skipped and have no rows.
        QTRY_VERIFY(page.progress->text().startsWith(QStringLiteral("2 of 4 files")));
        QCOMPARE(page.apply->text(), QStringLiteral("Apply"));
        const QList<QStringList> rows = page.resultRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][RunResults::Result], QStringLiteral("0"));
        QCOMPARE(rows[1][RunResults::Result], QStringLiteral("stopped"));
        QVERIFY(page.pane->text().endsWith(
            QStringLiteral("Error processing script - stopped by the user!\n")));
        // The skipped files never ran, so their paths never appear.
        for (const QString& skipped : inputs.mid(2))
            QVERIFY(!page.pane->text().contains(skipped));
    }

    // Two runs go at once: Stop ends both, whole process groups, and the rest are skipped;
    // rows stay in the order of the files although the later runs end first.
    void applyToAllRunsSideBySide()
    {
        QStringList inputs;
        for (int i = 1; i <= 6; ++i)
            inputs.append(file(QStringLiteral("files/%1.txt").arg(i)));
        // Six inputs. 1.txt sleeps half a second, 5.txt and 6.txt sleep 30 s, and the rest end at
        // once.
        writeSettings({file(QStringLiteral("scripts/slow.awk"),
                            "{ print FILENAME; fflush() } FILENAME ~ /1.txt/ { system(\"sleep "
                            "0.5\") } FILENAME ~ /[56].txt/ { system(\"sleep 30\") }\n")},
                      0, inputs);
        auto form = start();
        // Two runs go at once. A limit of 60 s keeps the time limit from ending 5.txt and 6.txt.
        form->settings().Jobs = 2;
        form->settings().WaitSeconds = 60;
        test::Window page(*form);
        page.press(Qt::Key_F9, Qt::ShiftModifier);
        // Rows 1 to 4 come in file order, although the runs of 2 to 4 ended while 1 was still
        // sleeping.
        QTRY_VERIFY_WITH_TIMEOUT(page.resultRows().size() == 4, 20000);
        // 5.txt and 6.txt run side by side.
        QTRY_VERIFY(page.progress->text().startsWith(QStringLiteral("file 6 of 6 (2 running), ")));
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(page.resultRows()[row][RunResults::File],
                     QStringLiteral("%1.txt").arg(row + 1));
            QCOMPARE(page.resultRows()[row][RunResults::Result], QStringLiteral("0"));
        }
        // The click stops both runs that are going.
        QTest::mouseClick(page.apply, Qt::LeftButton);
        // The stopped runs count as done, so the progress reads 6 of 6.
        QTRY_VERIFY_WITH_TIMEOUT(page.progress->text().startsWith(QStringLiteral("6 of 6 files")),
                                 10000);
        QCOMPARE(page.apply->text(), QStringLiteral("Apply"));
        QCOMPARE(page.resultRows()[4][RunResults::Result], QStringLiteral("stopped"));
        QCOMPARE(page.resultRows()[5][RunResults::Result], QStringLiteral("stopped"));
        // Row 0 still shows its own output: only its name and the report.
        page.clickResult(0);
        QTRY_COMPARE(page.pane->text(), inputs[0] + u'\n' + Success + u'\n');
    }

    // Chosen in the menu beside Apply to all, the output of each run goes to a file of the
    // folder; the table names it, a double-click opens it, and the choice is kept with the
    // settings. A second run replaces nothing, and says so.
    void applyToAllWritesToAFolder()
    {
        // b.csv lies in a subfolder, so the {dir} part of the name pattern is sub for it.
        const QStringList inputs{file(QStringLiteral("files/a.csv"), "x\n"),
                                 file(QStringLiteral("files/sub/b.csv"), "y\n")};
        writeSettings({file(QStringLiteral("scripts/up.awk"), "{ print toupper($0) }\n")}, 0,
                      inputs);
        auto form = start();
        const QString out = m_dir->filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        // The folder is given with a trailing slash. Output names come from the pattern
        // {dir}/{stem}.txt.
        form->settings().OutputFolder = out + u'/';
        form->settings().OutputName = QStringLiteral("{dir}/{stem}.txt");
        test::Window page(*form);
        // The tool button beside Apply to all opens the menu with the output choices.
        auto* choice = form->findChild<QToolButton*>(QStringLiteral("bbBatchOutput"));
        QVERIFY(choice);
        {
            // The folder dialog opens with the folder chosen before; OK keeps it.
            test::ModalAnswer ok([](QWidget* dialog) { test::ClickButton(dialog, "btbOK"); });
            // MenuAnswer triggers the write-to-folder entry of the menu that opens. The folder
            // dialog that follows is confirmed with OK.
            test::MenuAnswer menu([](QMenu* m) {
                m->findChild<QAction*>(QStringLiteral("itWriteToFolder"))->trigger();
            });
            QTest::mouseClick(choice, Qt::LeftButton);
            QTRY_VERIFY(menu.acted());
        }
        // BatchOutput now holds the Folder choice.
        QCOMPARE(form->settings().BatchOutput, int(BatchOutput::Folder));
        page.press(Qt::Key_F9, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(page.progress->text().startsWith(QStringLiteral("2 of 2 files")),
                                 20000);
        // a.csv became a.txt at the top and sub/b.csv became sub/b.txt, each holding the
        // upper-case output.
        QCOMPARE(test::ReadFile(out + QStringLiteral("/a.txt")), QByteArray("X\n"));
        QCOMPARE(test::ReadFile(out + QStringLiteral("/sub/b.txt")), QByteArray("Y\n"));
        // The Written column gives the path relative to the output folder, and it is shown.
        QCOMPARE(page.resultRows()[1][RunResults::Written], QStringLiteral("sub/b.txt"));
        QVERIFY(!page.results->isColumnHidden(RunResults::Written));
        // A double-click on the written file opens it in the text editor, elsewhere in the row
        // nothing.
        const QString opened = path(QStringLiteral("opened"));
        // The editor now appends the path it receives to opened.
        form->settings().Editor = AppendingEditor(opened);
        QSignalSpy requests(page.results, &RunResults::fileOpenRequested);
        for (const int column : {int(RunResults::File), int(RunResults::Written)}) {
            const QModelIndex cell = page.results->model()->index(1, column);
            page.results->scrollTo(cell);
            // As the system delivers it: a click, then the second press as a double-click.
            const QPoint at = page.results->visualRect(cell).center();
            QTest::mouseClick(page.results->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(page.results->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(page.results->viewport(), Qt::LeftButton, {}, at);
            // Only the double click on the Written cell asks for a file to be opened.
            QCOMPARE(requests.size(), column == RunResults::Written ? 1 : 0);
        }
        // The editor received the written file's full path.
        QTRY_COMPARE(test::ReadFile(opened),
                     QFile::encodeName(out + QStringLiteral("/sub/b.txt")) + '\n');
        // A job log is kept in the output folder, with one entry per run, two here.
        const Expected<QList<JobLogEntry>> log = ReadJobLog(out + QStringLiteral("/korvex.joblog"));
        QVERIFY(log);
        QCOMPARE(log->size(), 2);

        // A second series would write the same names, so each first error says the file exists.
        page.press(Qt::Key_F9, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(page.progress->text().startsWith(QStringLiteral("2 of 2 files")) &&
                                     page.apply->text() == QStringLiteral("Apply"),
                                 20000);
        QVERIFY2(page.resultRows()[0][RunResults::FirstError].contains(
                     QStringLiteral("the file exists")),
                 qPrintable(page.resultRows()[0][RunResults::FirstError]));
        // Destroying the form writes the settings file that is read back here.
        form.reset();
        const IniFile ini(test::IniPath());
        // BatchOutput 1 and the name pattern are stored in the Config section.
        QCOMPARE(ini.readString(QStringLiteral("Config"), QStringLiteral("BatchOutput")),
                 QStringLiteral("1"));
        QCOMPARE(ini.readString(QStringLiteral("Config"), QStringLiteral("OutputName")),
                 QStringLiteral("{dir}/{stem}.txt"));
    }

    // After a series with failures, Resume beside Apply to all runs only the files whose runs
    // did not succeed, also after a restart of the window.
    void resumeRunsWhatFailed()
    {
        // side collects the file name of each run, and flag decides whether b-bad.txt fails.
        const QString side = m_dir->filePath(QStringLiteral("ran.txt"));
        const QString flag = m_dir->filePath(QStringLiteral("fixed"));
        const QStringList inputs{file(QStringLiteral("files/a.txt")),
                                 file(QStringLiteral("files/b-bad.txt")),
                                 file(QStringLiteral("files/c.txt"))};
        // At the end, each run appends its FILENAME to side. A name containing bad exits with 1
        // while flag does not exist.
        writeSettings(
            {file(QStringLiteral("scripts/once.awk"), "END { print FILENAME >> \"" + side.toUtf8() +
                                                          "\"; if (FILENAME ~ "
                                                          "/bad/ && system(\"test -e '" +
                                                          flag.toUtf8() + "'\") != 0) exit 1 }\n")},
            0, inputs);
        {
            auto form = start();
            test::Window page(*form);
            auto* resume = form->findChild<QPushButton*>(QStringLiteral("bbResume"));
            QVERIFY(resume);
            // Resume is hidden before any series has run.
            QVERIFY(!resume->isVisible());
            page.press(Qt::Key_F9, Qt::ShiftModifier);
            QTRY_VERIFY_WITH_TIMEOUT(
                page.progress->text().startsWith(QStringLiteral("3 of 3 files")), 20000);
            QTRY_VERIFY(resume->isVisible());
            // One file failed, so Resume offers one file.
            QCOMPARE(resume->text(), QStringLiteral("Resume (1 files)"));
        }
        // Creating flag lets the bad file succeed next time. The first form is already destroyed,
        // so Resume must come back after the restart.
        test::WriteFile(flag, "");
        auto form = start();
        test::Window page(*form);
        auto* resume = form->findChild<QPushButton*>(QStringLiteral("bbResume"));
        QTRY_VERIFY(resume->isVisible());
        // Resume runs only b-bad.txt, and the progress says 1 of 1.
        QTest::mouseClick(resume, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page.progress->text().startsWith(QStringLiteral("1 of 1 files")),
                                 20000);
        QCOMPARE(page.resultRows().size(), 1);
        QCOMPARE(page.resultRows()[0][RunResults::File], QStringLiteral("b-bad.txt"));
        QCOMPARE(page.resultRows()[0][RunResults::Result], QStringLiteral("0"));
        // Nothing failed this time, so Resume is hidden again.
        QTRY_VERIFY(!resume->isVisible());
        // a.txt and c.txt ran once, in the first series, and b-bad.txt ran twice.
        const QList<QByteArray> ran = test::ReadFile(side).split('\n');
        QCOMPARE(ran.count(inputs[0].toUtf8()), 1);
        QCOMPARE(ran.count(inputs[1].toUtf8()), 2);
        QCOMPARE(ran.count(inputs[2].toUtf8()), 1);
    }

    // A job log that GNU parallel wrote comes into the table: a row per run, named by the listed
    // file its command line holds, with its exit code, time and bytes.
    void importedJobLogFillsTheTable()
    {
        // parallel is looked up on PATH.
        const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
        QVERIFY2(!parallel.isEmpty(), "GNU parallel is needed (test.sh installs it)");
        const QStringList inputs{file(QStringLiteral("files/has x.txt"), "x\n"),
                                 file(QStringLiteral("files/none.txt"), "y\n")};
        writeSettings({file(QStringLiteral("scripts/s.awk"), "{ print }\n")}, 0, inputs);
        const QString log = m_dir->filePath(QStringLiteral("run.joblog"));
        QProcess run;
        // --will-cite suppresses parallel's citation notice. grep x runs once for each file, and
        // the job log records each command line and exit code.
        run.start(parallel, {QStringLiteral("--will-cite"), QStringLiteral("--joblog"), log,
                             QStringLiteral("grep"), QStringLiteral("x"), QStringLiteral(":::"),
                             inputs[0], inputs[1]});
        // Allows up to 60 s for parallel to finish.
        QVERIFY(run.waitForFinished(60000));
        auto form = start();
        test::Window page(*form);
        auto* choice = form->findChild<QToolButton*>(QStringLiteral("bbBatchOutput"));
        // The file dialog of the import entry is answered with the log's path.
        test::ModalAnswer pick([&log](QWidget* dialog) { test::ChooseInFileDialog(dialog, log); });
        test::MenuAnswer menu(
            [](QMenu* m) { m->findChild<QAction*>(QStringLiteral("itImportJobLog"))->trigger(); });
        QTest::mouseClick(choice, Qt::LeftButton);
        QTRY_VERIFY(pick.acted());
        QTRY_COMPARE(page.resultRows().size(), 2);
        QVERIFY(page.results->isVisible());
        // has x.txt matches, so grep exits with 0 and prints "x\n", 2 bytes.
        QCOMPARE(page.resultRows()[0][RunResults::File], QStringLiteral("has x.txt"));
        QCOMPARE(page.resultRows()[0][RunResults::Result], QStringLiteral("0"));
        QCOMPARE(page.resultRows()[0][RunResults::OutputBytes], QStringLiteral("2"));
        QCOMPARE(page.resultRows()[1][RunResults::File], QStringLiteral("none.txt"));
        // none.txt holds only y, so grep finds nothing and exits with 1.
        QCOMPARE(page.resultRows()[1][RunResults::Result], QStringLiteral("1"));
    }

    // The outputs of all runs share the memory limit of the settings: beyond it they go to one
    // file in the cache folder, and are read back whole.
    void applyToAllKeepsLargeOutputsOnDisk()
    {
        QStringList inputs;
        for (int i = 1; i <= 3; ++i)
            inputs.append(file(QStringLiteral("files/%1.txt").arg(i)));
        // Each run prints 30000 lines of 76 bytes. A line holds one character of FILENAME, the
        // fifth from its end, which is the digit of 1.txt to 3.txt, then a blank, 73 digits and a
        // newline.
        writeSettings({file(QStringLiteral("scripts/big.awk"),
                            "END { for (i = 0; i < 30000; i++) printf \"%s %073d\\n\", "
                            "substr(FILENAME, length(FILENAME) - 4, 1), i }\n")},
                      0, inputs);
        auto form = start();
        form->settings().OutputMemory = 1;
        test::Window page(*form);
        page.press(Qt::Key_F9, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(page.progress->text().startsWith(QStringLiteral("3 of 3 files")),
                                 30000);
        // 30000 × 76 gives 2,280,000 bytes for row 0.
        QCOMPARE(page.resultRows()[0][RunResults::OutputBytes], QString::number(30000 * 76));
        QVERIFY(page.results->output(0)->store().isSpilled());
        QVERIFY(page.results->output(1)->store().isSpilled());
        // The runs share one pool, so their outputs count against the same memory limit.
        QCOMPARE(page.results->output(1)->pool(), page.results->output(0)->pool());
        QCOMPARE(page.results->output(0)->pool()->spillFolder(),
                 QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        // The memory use stays within 1 << 20 bytes.
        QVERIFY(page.results->output(0)->pool()->bytesInMemory() <= qint64(1) << 20);
        for (int row = 0; row < 3; ++row) {
            page.clickResult(row);
            // Row 0's first line is 1, a blank and 73 zeros.
            const QString first = QString::number(row + 1) + u' ' + QString(73, u'0') + u'\n';
            QTRY_VERIFY(page.pane->text().startsWith(first));
            // The store holds the output plus the report and its newline. Success is ASCII, so its
            // length is also its byte count.
            QCOMPARE(page.pane->document()->store().size(), 30000 * 76 + Success.size() + 1);
            // 29999 printed with 73 digits has 68 leading zeros, so the last line was read back
            // whole.
            QVERIFY(page.pane->text().contains(QString::number(row + 1) + u' ' + QString(68, u'0') +
                                               QStringLiteral("29999\n")));
        }
        form.reset();
    }

    void copyTakesTheWholeOutput()
    {
        writeSettings(
            {file(QStringLiteral("scripts/two.awk"), "BEGIN { print \"a\"; print \"b\" }\n")}, 0,
            {});
        auto form = start();
        test::Window page(*form);
        // The clipboard is cleared so that only the copy can fill it.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(page.apply, Qt::LeftButton);
        QTRY_VERIFY(page.pane->text().contains(Success));
        // With the focus in the pane, the pane's own copy of the key must not spoil it.
        page.pane->setFocus();
        // With nothing selected in the pane, Ctrl+C copies the whole pane text.
        page.press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), page.pane->text());
        // The pane is left without a selection.
        QVERIFY(!page.pane->hasSelectedText());
    }

    void copyKeyTakesTheOutputWhateverHasTheFocus_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("paneSelection");
        // focus names the widget, by object name, that gets the focus before the key.
        // paneSelection selects text in the pane first.
        QTest::newRow("file list") << QStringLiteral("lvFiles") << false;
        QTest::newRow("script picker") << QStringLiteral("coScript") << false;
        QTest::newRow("Apply") << QStringLiteral("bbApply") << false;
        QTest::newRow("output pane") << QStringLiteral("DosWindow") << false;
        QTest::newRow("output pane with its own selection") << QStringLiteral("DosWindow") << true;
    }

    void copyKeyTakesTheOutputWhateverHasTheFocus()
    {
        QFETCH(QString, focus);
        QFETCH(bool, paneSelection);
        writeSettings({file(QStringLiteral("scripts/two.awk"),
                            "BEGIN { print \"first\"; print \"second\" }\n")},
                      0, {file(QStringLiteral("files/input.txt"))});
        auto form = start();
        test::Window page(*form);
        page.files->selectPosition(1);
        page.press(Qt::Key_F9);
        QTRY_VERIFY(page.pane->text().contains(Success));
        // Other text is put on the clipboard, so a copy that does nothing can be told apart.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        auto* target = form->findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        // lineStart(1) is the byte offset where the second line starts. Six bytes from there
        // select the word second.
        const qint64 second = page.pane->document()->store().lineStart(1);
        if (paneSelection)
            page.pane->select(second, second + 6);
        page.press(Qt::Key_C, Qt::ControlModifier);

        // With a selection, the pane copies only that. Otherwise Ctrl+C copies the whole output,
        // wherever the focus is.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 paneSelection ? QStringLiteral("second") : page.pane->text());
        QCOMPARE(page.pane->hasSelectedText(), paneSelection);
        // Ctrl+C must not have changed the file list's selection, even while the list has the
        // focus.
        QCOMPARE(page.files->selectedPosition(), 1);
    }

    void keyTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("effect");
        QTest::addColumn<QString>("detail");
        // ctrl is kept as an int so that it combines with other modifiers into the int column.
        const int ctrl = Qt::ControlModifier;
        // Adds one data row. detail is text the dialog's title or text must contain, or a page
        // index for Page_.
        const auto row = [](const char* name, int key, int modifiers, Effect effect,
                            const QString& detail = {}) {
            QTest::newRow(name) << key << modifiers << int(effect) << detail;
        };
        const QString loadTitle = QStringLiteral("Select script:");
        const QString addTitle = QStringLiteral("Select file to be processed");
        row("F2", Qt::Key_F2, 0, Dialog, loadTitle);
        row("Alt+F2", Qt::Key_F2, Qt::AltModifier, Dialog, loadTitle);
        row("F3", Qt::Key_F3, 0, Dialog, addTitle);
        row("Shift+F3", Qt::Key_F3, Qt::ShiftModifier, Dialog, addTitle);
        row("F9", Qt::Key_F9, 0, Run);
        // With nothing running, Ctrl+F9 starts a run, as F9 does.
        row("Ctrl+F9", Qt::Key_F9, ctrl, Run);
        row("Shift+F9", Qt::Key_F9, Qt::ShiftModifier, RunAll);
        row("Ctrl+A", Qt::Key_A, ctrl, PickerList);
        row("Ctrl+C", Qt::Key_C, ctrl, Copy);
        // Page index 1 is the editor page, which Ctrl+N also opens, and index 2, below, is the
        // settings page.
        row("Ctrl+E", Qt::Key_E, ctrl, Page_, QStringLiteral("1"));
        row("Ctrl+F", Qt::Key_F, ctrl, Find);
        row("Ctrl+H", Qt::Key_H, ctrl, Dialog, QStringLiteral("Recent runs"));
        row("Ctrl+I", Qt::Key_I, ctrl, Dialog, QStringLiteral("Copyright (c) Korvex developers"));
        row("Ctrl+N", Qt::Key_N, ctrl, Page_, QStringLiteral("1"));
        row("Ctrl+O", Qt::Key_O, ctrl, Dialog, QStringLiteral("Save output as"));
        row("Ctrl+Q", Qt::Key_Q, ctrl, Quit);
        row("Ctrl+R", Qt::Key_R, ctrl, Dialog, QStringLiteral("Remove selected file from list?"));
        row("Ctrl+S", Qt::Key_S, ctrl, Page_, QStringLiteral("2"));
        row("Ctrl+Shift+S", Qt::Key_S, ctrl | Qt::ShiftModifier, Page_, QStringLiteral("2"));
        row("Ctrl+X", Qt::Key_X, ctrl, Dialog, QStringLiteral("Remove all files from list?"));
        row("Ctrl+Alt+X", Qt::Key_X, ctrl | Qt::AltModifier, Dialog,
            QStringLiteral("Remove all files from list?"));
        // Plain S and Shift+X are not shortcuts, and F5 refreshes the list without a visible
        // change, so all three leave the page as it was.
        row("S without Ctrl", Qt::Key_S, 0, Nothing);
        row("Shift+X without Ctrl", Qt::Key_X, Qt::ShiftModifier, Nothing);
        row("F5", Qt::Key_F5, 0, Nothing);
    }

    void keyTable()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, effect);
        QFETCH(QString, detail);
        writeSettings({file(QStringLiteral("scripts/hello.awk"), "BEGIN { print \"hello\" }\n")}, 0,
                      {file(QStringLiteral("files/a.txt"))});
        auto form = start();
        test::Window page(*form);
        // A real file is selected, so the remove question is asked and a run has an input.
        page.files->selectPosition(1);
        // Copy needs output to copy, so a run is done before the key is pressed.
        if (effect == Copy) {
            page.press(Qt::Key_F9);
            QTRY_VERIFY(page.pane->text().contains(Success));
        }

        // Any dialog is dismissed and any menu closed, so no key of the table can leave a window
        // open.
        test::ModalAnswer dialog(Dismiss);
        test::MenuAnswer menu([](QMenu* m) { m->close(); });
        page.press(key, Qt::KeyboardModifiers(modifiers));
        // Only Dialog rows may open a dialog.
        QCOMPARE(dialog.acted(), effect == Dialog);
        // No key of the table may open a menu.
        QVERIFY(!menu.acted());
        switch (effect) {
        case Dialog:
            QVERIFY2((dialog.title() + u'\n' + dialog.text()).contains(detail),
                     qPrintable(dialog.title() + u'\n' + dialog.text()));
            break;
        case Page_:
            QCOMPARE(page.pages->currentIndex(), detail.toInt());
            break;
        case Run:
            QTRY_VERIFY(page.pane->text().contains(Success));
            // A single run leaves the results table hidden.
            QVERIFY(!page.results->isVisible());
            break;
        case RunAll:
            // A series over the one file adds one row and shows the table.
            QTRY_COMPARE(page.resultRows().size(), 1);
            QVERIFY(page.results->isVisible());
            QTRY_VERIFY(page.pane->text().contains(Success));
            break;
        case Copy:
            QCOMPARE(QGuiApplication::clipboard()->text(), page.pane->text());
            break;
        case Find: {
            auto* edit = page.pane->findChild<QLineEdit*>(QStringLiteral("edFindText"));
            QVERIFY(edit && edit->isVisible());
            QCOMPARE(form->focusWidget(), edit);
            break;
        }
        case PickerList:
            QVERIFY(page.picker->view()->isVisible());
            QCOMPARE(form->focusWidget(), page.picker);
            // hidePopup closes the list, so cleanup finds no open window.
            page.picker->hidePopup();
            break;
        case Quit:
            QVERIFY(!form->isVisible());
            break;
        default:
            // Rows of kind Nothing stay on page 0 with no run going.
            QCOMPARE(page.pages->currentIndex(), 0);
            QCOMPARE(page.apply->text(), QStringLiteral("Apply"));
            break;
        }
        // Only Ctrl+Q closes the form.
        QCOMPARE(form->isVisible(), effect != Quit);
    }

    void keysWaitWhileAListIsOpen_data()
    {
        QTest::addColumn<bool>("menu");
        QTest::newRow("script picker's list") << false;
        QTest::newRow("file list's menu") << true;
    }

    // A key of the page pressed while a list or a menu is open over it is the list's.
    void keysWaitWhileAListIsOpen()
    {
        QFETCH(bool, menu);
        writeSettings({file(QStringLiteral("scripts/hello.awk"), "BEGIN { print \"hello\" }\n")}, 0,
                      {file(QStringLiteral("files/a.txt"))});
        auto form = start();
        test::Window page(*form);
        page.files->selectPosition(1);
        if (menu) {
            QWidget* owner = page.files->viewport();
            // A context menu event at the viewport opens the file list's menu, as a right click
            // would.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    owner->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(owner, &event);
        } else {
            // Ctrl+A opens the picker's list.
            page.press(Qt::Key_A, Qt::ControlModifier);
        }
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget* popup = QApplication::activePopupWidget();
        // F9 goes to the popup, or to its focused child, as the keyboard would send it.
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_F9);
        QCOMPARE(page.apply->text(), QStringLiteral("Apply"));
        // Nothing ran, so the pane is still empty.
        QCOMPARE(page.pane->text(), QString());
        popup->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // With the popup closed, F9 runs the script again.
        page.press(Qt::Key_F9);
        QTRY_VERIFY(page.pane->text().contains(Success));
    }

    void keysOfOtherPagesAreNotTheExecutePages()
    {
        writeSettings({file(QStringLiteral("scripts/hello.awk"), "BEGIN { print \"hello\" }\n")}, 0,
                      {});
        auto form = start();
        test::Window page(*form);
        // Page 2 is the settings page. F9 there must not run the execute page's script.
        page.press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(page.pages->currentIndex(), 2);
        page.press(Qt::Key_F9);
        QCOMPARE(page.apply->text(), QStringLiteral("Apply"));
        QCOMPARE(page.pages->currentIndex(), 2);
    }

    void firstPage_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("scriptDir");
        QTest::addColumn<bool>("filesDir");
        // expected is the page index at start: 0 for the execute page, 2 for the settings page.
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("notice"); // %1: the missing folder
        QTest::newRow("all there") << true << true << true << 0 << QString();
        QTest::newRow("no editor") << false << true << true << 2 << "No text editor was found.";
        QTest::newRow("no script folder")
            << true << false << true << 2 << "The folder for AWK scripts was not found: %1";
        QTest::newRow("no files folder")
            << true << true << false << 2 << "The default folder for files was not found: %1";
    }

    // The settings page comes first when something is missing, and says what.

    void firstPage()
    {
        QFETCH(bool, editor);
        QFETCH(bool, scriptDir);
        QFETCH(bool, filesDir);
        QFETCH(int, expected);
        QFETCH(QString, notice);
        writeSettings({}, -1, {});
        // The form is built first and its settings changed before show, so the start checks see
        // the missing paths.
        MainForm form;
        const QString missing = path(QStringLiteral("missing"));
        // missing names a path in the test folder that does not exist.
        if (!editor)
            form.settings().Editor = missing;
        if (!scriptDir)
            form.settings().ScriptApps[0].ScriptDir = missing;
        if (!filesDir)
            form.settings().DocRoot = missing;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        test::Window page(form);
        QCOMPARE(page.pages->currentIndex(), expected);
        // Not Apply, where Enter would run the script.
        if (expected == 0)
            QCOMPARE(form.focusWidget(), page.files);
        // ShownScriptDir gives the application's script folder even when that folder is missing.
        QCOMPARE(form.settings().ShownScriptDir, scriptDir ? m_scriptDir : missing);
        auto* line = form.findChild<QLabel*>(QStringLiteral("laNotice"));
        QVERIFY(line);
        // The notice line is shown only when something is missing, with the missing path put in
        // place of %1.
        QCOMPARE(line->isVisible(), !notice.isEmpty());
        if (!notice.isEmpty())
            QCOMPARE(line->text(), notice.arg(missing));
    }

    void firstStartFindsTheDesktopsTextEditor()
    {
        // texted is put first on PATH and named as the desktop's text editor.
        const DesktopEditor editor(path(QStringLiteral("tools")), QStringLiteral("texted"),
                                   "Name=T\nExec=texted %F\n");

        auto form = start();
        // The built-in application has no script folder yet: the settings come first, and
        // the editor follows from the search. The desktop's command is kept whole, so it runs
        // as the desktop runs it.
        QCOMPARE(test::Window(*form).pages->currentIndex(), 2);
        // The editor is set by the search after the start, and QTRY waits for it.
        QTRY_COMPARE(form->settings().Editor, QStringLiteral("texted %F"));
        // The page shown meanwhile takes it too, or its OK would store the empty field.
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("edTextEditor"))->text(),
                 QStringLiteral("texted %F"));
    }

    // The desktop's editor runs in a terminal: the first start puts it behind the terminal
    // emulator found, which then gets the editor and the file.
    void firstStartRunsATerminalEditorInATerminal()
    {
        // vim's entry says it runs in a terminal.
        const DesktopEditor editor(path(QStringLiteral("tools")), QStringLiteral("vim"),
                                   "Name=Vim\nExec=vim %F\nTerminal=true\n");
        // The terminal writes each argument it gets on a line of terminal.args.
        const QString terminal =
            file(QStringLiteral("tools/x-terminal-emulator"),
                 "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                     QFile::encodeName(path(QStringLiteral("terminal.args"))) + "\"\n");
        // The stub terminal is made executable so that it is found on PATH in tools.
        QFile::setPermissions(terminal, QFile::permissions(terminal) | QFileDevice::ExeOwner);
        const QString notes = file(QStringLiteral("files/my notes.txt"));
        // An empty editor in the settings makes the start search the desktop for one.
        m_editor.clear();
        writeSettings({}, -1, {notes});

        auto form = start();
        // The search found x-terminal-emulator in tools and put it in front of the editor's
        // command with -e.
        QCOMPARE(form->settings().Editor, QStringLiteral("x-terminal-emulator -e vim %F"));
        test::Window page(*form);
        page.files->selectPosition(1);
        // Edit from the file list's menu starts the terminal with the editor command and the file.
        page.chooseFromContextMenu(page.files->viewport(), "pmFileList", "itEdit");
        // Each argument is on a line of its own: -e, vim, and the file path with its blank kept
        // whole.
        QTRY_COMPARE(test::ReadFile(path(QStringLiteral("terminal.args"))),
                     "-e\nvim\n" + QFile::encodeName(notes) + '\n');
    }

    void firstStartWithoutTerminalSaysSo()
    {
        // Nothing but the editor on PATH: no terminal emulator of the machine is found.
        const DesktopEditor editor(path(QStringLiteral("tools")), QStringLiteral("vim"),
                                   "Name=Vim\nExec=vim %F\nTerminal=true\n", true);
        // notes.txt is listed so that Edit has a file to open.
        const QString notes = file(QStringLiteral("files/notes.txt"));
        m_editor.clear();
        writeSettings({}, -1, {notes});

        // Told when a file is to be opened with the editor, not at every start.
        auto form = start();
        // No terminal was found, so no editor is stored.
        QCOMPARE(form->settings().Editor, QString());
        test::Window page(*form);
        page.files->selectPosition(1);
        // The message appears only once Edit is chosen.
        test::ModalAnswer told(QMessageBox::Ok);
        page.chooseFromContextMenu(page.files->viewport(), "pmFileList", "itEdit");
        QTRY_VERIFY(told.acted());
        QCOMPARE(told.text(), QStringLiteral("The desktop's text editor \"vim %F\" runs in a "
                                             "terminal, but no terminal emulator was found. Set "
                                             "the variable TERMINAL, install one, or choose "
                                             "another editor."));
    }

    void commandLineScript_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QStringList>("stored");
        // stored lists the scripts in the settings. names and selectedPath say what the picker
        // must show afterwards.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("selectedPath");
        // A name without extension finds sum.awk in the script folder, which is added to the list.
        QTest::newRow("name without extension")
            << QStringLiteral("sum") << QStringList{QStringLiteral("elsewhere/first.awk")}
            << QStringList{QStringLiteral("first.awk"), QStringLiteral("sum.awk")}
            << QStringLiteral("scripts/sum.awk");
        // A listed script whose name matches regardless of case is chosen, instead of adding
        // scripts/sum.awk.
        QTest::newRow("name already listed")
            << QStringLiteral("sum")
            << QStringList{QStringLiteral("elsewhere/first.awk"),
                           QStringLiteral("elsewhere/SUM.awk")}
            << QStringList{QStringLiteral("first.awk"), QStringLiteral("SUM.awk")}
            << QStringLiteral("elsewhere/SUM.awk");
        // %dir% is replaced by the temporary folder in the test.
        QTest::newRow("full path")
            << QStringLiteral("%dir%/elsewhere/full.awk") << QStringList{}
            << QStringList{QStringLiteral("full.awk")} << QStringLiteral("elsewhere/full.awk");
        // nothing matches no file, so the stored first script stays selected.
        QTest::newRow("missing script is ignored")
            << QStringLiteral("nothing") << QStringList{QStringLiteral("elsewhere/first.awk")}
            << QStringList{QStringLiteral("first.awk")} << QStringLiteral("elsewhere/first.awk");
    }

    void commandLineScript()
    {
        QFETCH(QString, argument);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, names);
        QFETCH(QString, selectedPath);
        // sum.awk and full.awk exist in every row, so only the argument decides which one is
        // listed.
        file(QStringLiteral("scripts/sum.awk"), AwkRan);
        file(QStringLiteral("elsewhere/full.awk"), AwkRan);
        QStringList scripts;
        for (const QString& s : stored)
            scripts.append(file(s, AwkRan));
        writeSettings(scripts, 0, {});
        MainForm form;
        // CmdScript is set before show, as a command-line argument would be.
        form.settings().CmdScript =
            QString(argument).replace(QStringLiteral("%dir%"), m_dir->path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        test::Window page(form);
        QCOMPARE(page.scriptNames(), names);
        QCOMPARE(page.picker->selectedPath(), path(selectedPath));
        // Whichever script is chosen runs with awk.
        QCOMPARE(page.firstLineOfRun(), QStringLiteral("awk ran"));
    }

    // A file that is gone at the start (a drive not plugged in) stays listed, greyed and
    // marked, and is run as before once it is back; Ctrl+R removes it.
    void missingFileStaysInTheList()
    {
        const QString script = file(QStringLiteral("scripts/count.awk"), "END { print NR }\n");
        const QStringList inputs{file(QStringLiteral("files/a.txt"), "1\n"),
                                 file(QStringLiteral("files/b.txt"), "1\n2\n"),
                                 file(QStringLiteral("files/c.txt"), "1\n2\n3\n")};
        writeSettings({script}, 0, inputs);
        // b.txt is moved away before the start.
        const QString away = path(QStringLiteral("b.txt.away"));
        QVERIFY(QFile::rename(inputs[1], away));
        // The form is started and closed twice with b.txt missing, and the saved list must keep it
        // each time.
        for (int run = 0; run < 2; ++run) {
            auto form = start();
            test::Window page(*form);
            QCOMPARE(page.files->filePaths(), inputs);
            QVERIFY(form->close());
        }
        auto form = start();
        test::Window page(*form);
        QCOMPARE(page.files->filePaths(), inputs);
        const QAbstractItemModel* model = page.files->model();
        // A row counts as missing when its second column says missing and its name is drawn in the
        // palette's disabled text colour.
        const auto shownAsMissing = [model](int row) {
            return model->index(row, 1).data().toString() == QStringLiteral("missing") &&
                   model->index(row, 0).data(Qt::ForegroundRole).value<QBrush>().color() ==
                       QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
        };
        // Row 2 is b.txt, and rows 1 and 3 are a.txt and c.txt.
        QVERIFY(shownAsMissing(2));
        QCOMPARE(model->index(2, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("File not found: ") + inputs[1]);
        for (const int row : {1, 3}) {
            QVERIFY(!shownAsMissing(row));
            // Files that exist show a date in column 1 and have no tooltip.
            QVERIFY(!page.files->text(row, 1).isEmpty());
            QVERIFY(!model->index(row, 0).data(Qt::ToolTipRole).isValid());
        }
        page.files->selectPosition(2);
        {
            test::ModalAnswer error(QMessageBox::Ok);
            // F9 on a missing file shows an error box and runs nothing.
            page.press(Qt::Key_F9);
            QVERIFY(error.acted());
            QCOMPARE(error.text(), QStringLiteral("File not found: ") + inputs[1]);
        }

        // Back again: F5 shows it, and it runs.
        QVERIFY(QFile::rename(away, inputs[1]));
        // F5 checks the listed files again.
        page.press(Qt::Key_F5);
        QVERIFY(!shownAsMissing(2));
        QVERIFY(!model->index(2, 0).data(Qt::ToolTipRole).isValid());
        page.files->selectPosition(2);
        page.press(Qt::Key_F9);
        QTRY_COMPARE(page.pane->text(), QStringLiteral("2\n") + Success + u'\n');

        // Gone while the program runs: seen when the window is active again.
        QVERIFY(QFile::remove(inputs[2]));
        // Another window takes the activation, and reactivating the form makes it check its files
        // again.
        QWidget other;
        test::ShowActive(other);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(shownAsMissing(3));
        page.files->selectPosition(3);
        {
            test::ModalAnswer confirm(QMessageBox::Yes);
            // Ctrl+R removes the selected file after the confirmation.
            page.press(Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(confirm.text(), QStringLiteral("Remove selected file from list?"));
        }
        // Only a.txt and b.txt are left.
        QCOMPARE(page.files->filePaths(), inputs.first(2));
        QVERIFY(form->close());
    }

    void droppedFilesAreAddedFoldersAndMissingNamesSkipped()
    {
        writeSettings({}, -1, {});
        auto form = start();
        test::Window page(*form);
        // A folder, two files and a name that does not exist are dropped together.
        const QString folder = path(QStringLiteral("files/folder"));
        QDir().mkpath(folder);
        const QString a = file(QStringLiteral("files/b dropped.txt"));
        // b holds a dropped.txt, which is dropped last. Sorted, it comes first, at position 1.
        const QString b = file(QStringLiteral("files/a dropped.txt"));
        page.drop({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(a),
                   QUrl::fromLocalFile(path(QStringLiteral("files/gone.txt"))),
                   QUrl::fromLocalFile(b)});
        QCOMPARE(page.fileNames(),
                 (QStringList{QStringLiteral("<none>"), QStringLiteral("a dropped.txt"),
                              QStringLiteral("b dropped.txt")}));
        // The last file of the drop is selected.
        QCOMPARE(page.files->selectedPosition(), 1);
    }

    void fileNamesThatAreNotUtf8KeepTheirBytes()
    {
        // Linux file names are bytes; these are not valid UTF-8.
        const QString script = file(DecodeBytes("scripts/odd\xff.awk"), "{ print \"got: \" $0 }\n");
        // The input name also holds bytes that are not UTF-8.
        const QString input = file(DecodeBytes("files/in\xfe\xff.txt"), "odd\n");
        // QTemporaryDir cannot remove them: Qt gives file names to the system as UTF-8.
        const auto removeFiles = qScopeGuard([&] {
            // Each path is unlinked through its raw bytes.
            for (const QString& p : {script, input})
                ::unlink(EncodeBytes(p).constData());
        });
        writeSettings({script}, 0, {});
        {
            auto form = start();
            test::Window page(*form);
            // The drop URL carries the raw bytes percent-encoded, with slashes left as they are.
            page.drop({QUrl::fromEncoded("file://" + EncodeBytes(input).toPercentEncoding("/"))});
            // The shown names put U+FFFD in place of each byte that is not UTF-8.
            QCOMPARE(page.fileNames(),
                     (QStringList{QStringLiteral("<none>"), QStringLiteral("in\uFFFD\uFFFD.txt")}));
            QCOMPARE(page.scriptNames(), QStringList{QStringLiteral("odd\uFFFD.awk")});
            // Ending through the button stores the settings.
            QTest::mouseClick(page.button("EndeBtn"), Qt::LeftButton);
        }
        // The stored path equals the original, with its bytes kept.
        QCOMPARE(LoadSettings(test::IniPath(), QDir::homePath(), {}).Files, QStringList{input});
        auto form = start();
        test::Window page(*form);
        page.files->selectPosition(1);
        // The run reaches the file by its original bytes, and awk reads odd from it.
        page.press(Qt::Key_F9);
        QTRY_VERIFY(page.pane->text().contains(Success));
        QCOMPARE(page.pane->text().split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("got: odd"), Success}));
    }

    void applicationNotFound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("other extension")
            << "notes.txt"
            << "No application is set up for the extension \".txt\": the extension of a script "
               "chooses the application that runs it.";
        QTest::newRow("no extension") << "wc"
                                      << "The script has no extension, and the extension of a "
                                         "script chooses the application that runs it.";
    }

    // The message says how a script finds its application and leads to the settings page.
    void applicationNotFound()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString awk =
            file(QStringLiteral("scripts/hello.awk"), "BEGIN { print \"hello\" }\n");
        // The second script has no .awk extension, so no application matches it.
        writeSettings({awk, file(QStringLiteral("scripts/") + name)}, 0, {});
        auto form = start();
        test::Window page(*form);
        QTest::mouseClick(page.apply, Qt::LeftButton);
        // A first run with hello.awk works.
        QTRY_VERIFY(page.pane->text().contains(Success));

        // Choosing the other script in the picker's list finds no application for it.
        page.picker->showPopup();
        // Down and Return in the open list choose the second script.
        QTest::keyClick(page.picker->view(), Qt::Key_Down);
        QTest::keyClick(page.picker->view(), Qt::Key_Return);
        QCOMPARE(page.picker->currentText(), name);
        {
            test::ModalAnswer error(QMessageBox::Ok);
            QTest::mouseClick(page.apply, Qt::LeftButton);
            QVERIFY(error.acted());
            QCOMPARE(error.text(),
                     QStringLiteral("Application for selected script not found!\n") + reason);
        }
        // Nothing ran, and the page stays on the execute page.
        QCOMPARE(page.pane->text(), QString());
        QCOMPARE(page.pages->currentIndex(), 0);
        {
            // The second time, the box's Settings button is clicked, which leads to page 2.
            test::ModalAnswer error([](QWidget* box) {
                auto* settings = box->findChild<QAbstractButton*>(QStringLiteral("ActionBtn"));
                QVERIFY(settings);
                QCOMPARE(settings->text(), QStringLiteral("Settings"));
                QTest::mouseClick(settings, Qt::LeftButton);
            });
            page.press(Qt::Key_F9);
            QVERIFY(error.acted());
        }
        QCOMPARE(page.pages->currentIndex(), 2);
        QCOMPARE(page.pane->text(), QString());
    }

    void pickerChangedByKeyOrWheelRunsWithItsApplication_data()
    {
        QTest::addColumn<bool>("wheel");
        QTest::newRow("arrow keys") << false;
        QTest::newRow("wheel") << true;
    }

    void pickerChangedByKeyOrWheelRunsWithItsApplication()
    {
        QFETCH(bool, wheel);
        // A Perl application for .pl scripts, added to the form's settings after they are loaded.
        const ScriptApp perl{QStringLiteral("Perl"),
                             QStringLiteral("/usr/bin/perl"),
                             QStringLiteral("pl"),
                             QStringLiteral("pl"),
                             {},
                             m_scriptDir,
                             {},
                             QStringLiteral("%scriptfile% %inputfile%")};
        writeSettings({file(QStringLiteral("scripts/a.awk"), AwkRan),
                       file(QStringLiteral("scripts/b.pl"), PerlRan)},
                      0, {});
        MainForm form;
        form.settings().ScriptApps.append(perl);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        test::Window page(form);
        QCOMPARE(page.firstLineOfRun(), QStringLiteral("awk ran"));
        page.picker->setFocus();
        QTRY_VERIFY(page.picker->hasFocus());

        // Moves the picker one entry down (+1) or up (-1) as the user does it.
        const auto step = [&](int direction) {
            if (wheel) {
                const QPoint at = page.picker->rect().center();
                // One wheel notch is 120. A negative vertical delta, as when turning down, moves
                // to the next entry.
                QWheelEvent event(at, page.picker->mapToGlobal(at), {}, {0, -120 * direction},
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(page.picker, &event);
            } else {
                page.press(direction > 0 ? Qt::Key_Down : Qt::Key_Up);
            }
        };
        step(+1);
        QCOMPARE(page.picker->currentText(), QStringLiteral("b.pl"));
        page.press(Qt::Key_F9);
        QTRY_VERIFY(page.pane->text().contains(Success));
        // The first line tells which interpreter ran.
        QCOMPARE(page.pane->text().split(u'\n').first(), QStringLiteral("perl ran"));

        step(-1);
        QCOMPARE(page.picker->currentText(), QStringLiteral("a.awk"));
        page.press(Qt::Key_F9);
        QTRY_VERIFY(page.pane->text().contains(Success));
        QCOMPARE(page.pane->text().split(u'\n').first(), QStringLiteral("awk ran"));
    }

    void closingThePickerListSetsTheApplication()
    {
        // This Perl entry has no script folder.
        ScriptApp perl{QStringLiteral("Perl"),
                       QStringLiteral("/usr/bin/perl"),
                       QStringLiteral("pl"),
                       QStringLiteral("pl"),
                       {},
                       {},
                       {},
                       QStringLiteral("%scriptfile% %inputfile%")};
        writeSettings({file(QStringLiteral("scripts/a.awk"), AwkRan),
                       file(QStringLiteral("scripts/b.pl"), PerlRan)},
                      0, {});
        MainForm form;
        form.settings().ScriptApps.append(perl);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        test::Window page(form);
        QCOMPARE(page.firstLineOfRun(), QStringLiteral("awk ran"));
        // Choosing b.pl from the open list switches to Perl.
        page.picker->showPopup();
        QTest::keyClick(page.picker->view(), Qt::Key_Down);
        QTest::keyClick(page.picker->view(), Qt::Key_Return);
        QCOMPARE(page.firstLineOfRun(), QStringLiteral("perl ran"));

        // Closing the list of an empty picker changes nothing.
        page.picker->clear();
        page.picker->showPopup();
        QTest::keyClick(page.picker->view(), Qt::Key_Escape);
        QTRY_VERIFY(!page.picker->view()->isVisible());
        // Lets the picker handle the closing of its list before Ctrl+N.
        QCoreApplication::processEvents();
        // A new script is of the application still chosen.
        page.press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(page.page(), int(MainPage::Editor));
        QCOMPARE(page.language(), QStringLiteral("Perl"));
    }

    void startFailureIsReported()
    {
        // An interpreter that is there but cannot start: the runner's own report.
        const QString broken = file(QStringLiteral("bin/broken-gawk"), "#!/no/such/shell\n");
        QFile::setPermissions(broken, QFile::permissions(broken) | QFileDevice::ExeOwner);
        writeSettings({file(QStringLiteral("scripts/hello.awk"))}, 0, {}, broken);
        auto form = start();
        test::Window page(*form);
        test::ModalAnswer error(QMessageBox::Ok);
        QTest::mouseClick(page.apply, Qt::LeftButton);
        QTRY_VERIFY(error.acted());
        // The message starts with Error: and has more text after those seven characters.
        QVERIFY2(error.text().startsWith(QStringLiteral("Error: ")), qPrintable(error.text()));
        QVERIFY(error.text().size() > 7);
        // Nothing went to the pane, and Apply is back.
        QCOMPARE(page.pane->text(), QString());
        QCOMPARE(page.apply->text(), QStringLiteral("Apply"));
    }

    void missingInterpreterIsNamed()
    {
        // A path below the test folder that does not exist.
        const QString missing = path(QStringLiteral("no/such/gawk"));
        writeSettings({file(QStringLiteral("scripts/hello.awk"))}, 0, {}, missing);
        auto form = start();
        test::Window page(*form);
        test::ModalAnswer error(QMessageBox::Ok);
        QTest::mouseClick(page.apply, Qt::LeftButton);
        QTRY_VERIFY(error.acted());
        QCOMPARE(error.text(), "The program " + missing +
                                   " does not exist.\nPlease install it or choose another "
                                   "program on the settings page.");
        QCOMPARE(page.pane->text(), QString());
        QCOMPARE(page.apply->text(), QStringLiteral("Apply"));
    }

    // Tab goes from the file list to the script picker, through the buttons to the output
    // and round again; Shift+Tab goes back.
    void tabOrder()
    {
        writeSettings({file(QStringLiteral("scripts/a.awk"))}, 0,
                      {file(QStringLiteral("files/a.txt"))});
        auto form = start();
        test::Window page(*form);
        const QStringList order{QStringLiteral("lvFiles"),       QStringLiteral("coScript"),
                                QStringLiteral("bbEditScript"),  QStringLiteral("bbNewScript"),
                                QStringLiteral("bbLoadScript"),  QStringLiteral("bbAddFile"),
                                QStringLiteral("bbRemoveFile"),  QStringLiteral("bbClearFileList"),
                                QStringLiteral("bbApply"),       QStringLiteral("bbApplyAll"),
                                QStringLiteral("bbBatchOutput"), QStringLiteral("bbRecentRuns"),
                                QStringLiteral("bbCopyResult"),  QStringLiteral("bbSettings"),
                                QStringLiteral("InfoBtn"),       QStringLiteral("EndeBtn"),
                                QStringLiteral("DosWindow"),     QStringLiteral("lvFiles")};
        // The named control that has the focus (an editable picker's own line edit has none).
        const auto focused = [&form] {
            QWidget* w = form->focusWidget();
            // Walks up from the focus widget to the first ancestor with an object name.
            while (w && w->objectName().isEmpty())
                w = w->parentWidget();
            return w ? w->objectName() : QString();
        };
        page.files->setFocus();
        QStringList visited{focused()};
        // Seventeen presses of Tab go from the file list round and back to it.
        for (qsizetype i = 1; i < order.size(); ++i) {
            page.press(Qt::Key_Tab);
            visited.append(focused());
        }
        QCOMPARE(visited, order);
        QStringList back{focused()};
        // Backtab with Shift, the same number of times. Reversed, the list must match the forward
        // order.
        for (qsizetype i = 1; i < order.size(); ++i) {
            page.press(Qt::Key_Backtab, Qt::ShiftModifier);
            back.append(focused());
        }
        std::reverse(back.begin(), back.end());
        QCOMPARE(back, order);
    }

    // The find bar leaves at least a third of the output in view, also when the results of a
    // run over all files have made the pane small: its options go, or the pane grows.
    void findBarLeavesAThirdOfThePane()
    {
        QStringList inputs;
        for (int i = 0; i < 3; ++i)
            inputs.append(file(QStringLiteral("files/%1.txt").arg(i)));
        writeSettings({file(QStringLiteral("scripts/a.awk"), "{ print }\n")}, 0, inputs);
        auto form = start();
        // A small window, so the results table and the find bar compete for room.
        form->resize(640, 480);
        test::Window page(*form);
        page.press(Qt::Key_F9, Qt::ShiftModifier);
        QTRY_VERIFY(page.progress->text().startsWith(QStringLiteral("3 of 3 files")));
        auto* splitter = form->findChild<QSplitter*>(QStringLiteral("Splitter1"));
        QVERIFY(splitter);
        // The user drags the pane as small as it goes.
        splitter->setSizes({10000, 1});
        QApplication::processEvents();
        page.press(Qt::Key_F, Qt::ControlModifier);
        auto* bar = page.pane->findChild<QWidget*>(QStringLiteral("findBar"));
        QVERIFY(bar && bar->isVisible());
        // The bar may take at most two thirds of the viewport height, leaving a third for output.
        // For example, a viewport of 150 pixels allows a bar of 100.
        QTRY_VERIFY2(3 * bar->height() <= 2 * page.pane->viewport()->height(),
                     qPrintable(QStringLiteral("bar %1, output %2")
                                    .arg(bar->height())
                                    .arg(page.pane->viewport()->height())));
        // The bar lies within the viewport.
        QVERIFY(bar->geometry().bottom() < page.pane->viewport()->geometry().bottom());
        auto* text = bar->findChild<QLineEdit*>(QStringLiteral("edFindText"));
        QCOMPARE(form->focusWidget(), text);
        // With room again, the options come back.
        splitter->setSizes({1, 10000});
        // With room again, the case option is shown.
        QTRY_VERIFY(bar->findChild<QCheckBox*>(QStringLiteral("cbFindCase"))->isVisible());
        QVERIFY(3 * bar->height() <= 2 * page.pane->viewport()->height());
    }

    void listsSurviveRestart()
    {
        const QStringList scripts{file(QStringLiteral("scripts/one.awk")),
                                  file(QStringLiteral("scripts/two.awk"))};
        const QStringList files{file(QStringLiteral("files/x.txt")),
                                file(QStringLiteral("files/y.txt"))};
        writeSettings(scripts, 0, files);
        QStringList fileNames;
        QStringList scriptNames;
        {
            auto form = start();
            test::Window page(*form);
            // Line wrapping is off by default.
            QVERIFY(!page.pane->wrapsLines());
            page.selectScript(QStringLiteral("two.awk"));
            // w.txt sorts before x.txt and y.txt.
            form->executePage()->AddFileEntry(file(QStringLiteral("files/w.txt")));
            // The file chosen with the keyboard in the list, and wrapping from the pane's menu.
            page.files->setFocus();
            page.files->selectPosition(0);
            page.press(Qt::Key_Down);
            page.press(Qt::Key_Down);
            QCOMPARE(page.files->selectedPosition(), 2);
            page.chooseFromContextMenu(page.pane->viewport(), "pmOutput", "itOutputWrap");
            QVERIFY(page.pane->wrapsLines());
            fileNames = page.fileNames();
            scriptNames = page.scriptNames();
            QTest::mouseClick(page.button("EndeBtn"), Qt::LeftButton);
            QVERIFY(!form->isVisible());
        }
        auto form = start();
        test::Window page(*form);
        QCOMPARE(page.scriptNames(), scriptNames);
        QCOMPARE(page.picker->currentText(), QStringLiteral("two.awk"));
        QCOMPARE(page.fileNames(), fileNames);
        QCOMPARE(page.files->selectedPosition(), 2);
        QVERIFY(page.pane->wrapsLines());
        // The stored files follow the list order: w, x, y.
        QCOMPARE(LoadSettings(test::IniPath(), QDir::homePath(), {}).Files,
                 (QStringList{path(QStringLiteral("files/w.txt")), files[0], files[1]}));
    }

    void closingEndsARunningScript()
    {
        // The script prints gawk's process id and then sleeps.
        writeSettings({file(QStringLiteral("scripts/pid.awk"),
                            "BEGIN { print PROCINFO[\"pid\"]; fflush(); system(\"sleep 30\") }\n")},
                      0, {});
        auto form = start();
        test::Window page(*form);
        page.press(Qt::Key_F9);
        QTRY_VERIFY(page.pane->text().trimmed().toInt() > 0);
        // The /proc entry exists as long as the process lives.
        const QString proc = QStringLiteral("/proc/") + page.pane->text().trimmed();
        QVERIFY(QFileInfo::exists(proc));
        QVERIFY(form->close());
        // close has ended the process by the time it returns.
        QVERIFY(!QFileInfo::exists(proc));
        // The settings file was written on close.
        QVERIFY(QFile::exists(test::IniPath()));
        QCOMPARE(page.apply->text(), QStringLiteral("Apply"));
    }

    void fileListMenu_data()
    {
        // The editor lines are a plain path, an env wrapper with an option and %f, and %U for a
        // URL.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("arguments");
        const QString file = QStringLiteral("%file%");
        QTest::newRow("plain path") << QStringLiteral("%editor%") << QStringList{file};
        QTest::newRow("Exec line with a wrapper")
            << QStringLiteral("env MARK=1 \"%editor%\" --new %f")
            << QStringList{QStringLiteral("--new"), file};
        QTest::newRow("Exec line with a URL")
            << QStringLiteral("%editor% %U") << QStringList{QStringLiteral("%url%")};
    }

    void fileListMenu()
    {
        QFETCH(QString, editor);
        QFETCH(QStringList, arguments);
        const QString spaced = file(QStringLiteral("files/with blank.txt"));
        writeSettings({}, -1, {spaced});
        auto form = start();
        // %editor% is replaced by the recording editor's path.
        form->settings().Editor = editor.replace(QStringLiteral("%editor%"), m_editor);
        arguments.replaceInStrings(QStringLiteral("%file%"), spaced);
        // The URL is fully encoded, so the blank appears as %20.
        arguments.replaceInStrings(QStringLiteral("%url%"),
                                   QUrl::fromLocalFile(spaced).toString(QUrl::FullyEncoded));
        test::Window page(*form);
        // desktop.urls records the URLs that the Open entry passes to the desktop.
        test::UrlCatcher desktop;
        const QString args = m_editor + QStringLiteral(".args");
        QWidget* list = page.files->viewport();

        // With "<none>" selected neither entry does anything.
        page.chooseFromContextMenu(list, "pmFileList", "itOpen");
        page.chooseFromContextMenu(list, "pmFileList", "itEdit");
        QVERIFY(desktop.urls.isEmpty());

        page.files->selectPosition(1);
        page.chooseFromContextMenu(list, "pmFileList", "itOpen");
        // Open hands the file's URL to the desktop.
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(spaced)});
        page.chooseFromContextMenu(list, "pmFileList", "itEdit");
        // The editor received the expected arguments, one per line.
        QTRY_COMPARE(test::ReadFile(args), QFile::encodeName(arguments.join(u'\n')) + '\n');
        // No file named after the part before the blank appears beside the listed file.
        QVERIFY(!QFile::exists(path(QStringLiteral("files/with"))));
    }

    // A file name inside the quotes of sh -c would be run as code: the line is refused, and a
    // hostile name stays a name when the line passes it as an argument of its own.
    void quotedFieldCodeOpensNothing()
    {
        // The file name holds a shell command between semicolons.
        const QString hostile = file(QStringLiteral("files/a;touch X;b.txt"));
        const QString opened = path(QStringLiteral("opened"));
        writeSettings({}, -1, {hostile});
        const QString oldCurrent = QDir::currentPath();
        const auto restore = qScopeGuard([&] { QDir::setCurrent(oldCurrent); });
        // The current folder is the test folder, so a touch X that ran would create X there.
        QDir::setCurrent(m_dir->path());
        auto form = start();
        test::Window page(*form);
        // Here %f stands inside the quoted sh -c code.
        const QString refused = QStringLiteral("sh -c \"echo %f >> ") + opened + u'"';
        form->settings().Editor = refused;
        page.files->selectPosition(1);
        {
            test::ModalAnswer refusal(QMessageBox::Ok);
            page.chooseFromContextMenu(page.files->viewport(), "pmFileList", "itEdit");
            QTRY_VERIFY(refusal.acted());
            QCOMPARE(refusal.text(),
                     "The text editor is not started: its command line puts a file name inside "
                     "quotes, where it could run as a command:\n" +
                         refused);
        }
        form->settings().Editor = AppendingEditor(opened);
        page.chooseFromContextMenu(page.files->viewport(), "pmFileList", "itEdit");
        // The appending editor receives the name as $1 and writes it unchanged.
        QTRY_COMPARE(test::ReadFile(opened), QFile::encodeName(hostile) + '\n');
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("X"))));
    }

    void fileListMenuApplies()
    {
        writeSettings({file(QStringLiteral("scripts/hello.awk"), "BEGIN { print \"hello\" }\n")}, 0,
                      {});
        auto form = start();
        test::Window page(*form);
        page.chooseFromContextMenu(page.files->viewport(), "pmFileList", "itApply");
        QTRY_VERIFY(page.pane->text().contains(Success));
    }

    void pickerMenu_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void pickerMenu()
    {
        QFETCH(bool, yes);
        const QStringList scripts{file(QStringLiteral("scripts/a.awk")),
                                  file(QStringLiteral("scripts/b.awk")),
                                  file(QStringLiteral("scripts/c.awk"))};
        writeSettings(scripts, 0, {});
        auto form = start();
        test::Window page(*form);
        {
            test::ModalAnswer dialog([yes](QWidget* d) {
                // DownBtn moves the first script down one place. OK keeps the move and Cancel
                // drops it.
                test::ClickButton(d, QStringLiteral("DownBtn"));
                test::ClickButton(d, QString::fromLatin1(yes ? "OKBtn" : "CancelBtn"));
            });
            page.chooseFromContextMenu(page.picker, "pmHistList", "itTLEdit");
            QTRY_VERIFY(dialog.acted());
        }
        const QStringList moved{QStringLiteral("b.awk"), QStringLiteral("a.awk"),
                                QStringLiteral("c.awk")};
        const QStringList original{QStringLiteral("a.awk"), QStringLiteral("b.awk"),
                                   QStringLiteral("c.awk")};
        QCOMPARE(page.scriptNames(), yes ? moved : original);
        // The selected script stays a.awk, which is at index 1 after a move.
        QCOMPARE(page.picker->selectedPath(), scripts[0]);
        QCOMPARE(page.picker->currentIndex(), yes ? 1 : 0);

        {
            test::ModalAnswer question(yes ? QMessageBox::Yes : QMessageBox::No);
            // Clear asks before removing anything.
            page.chooseFromContextMenu(page.picker, "pmHistList", "itTlClear");
            QTRY_VERIFY(question.acted());
            QCOMPARE(question.text(), QStringLiteral("Remove all items from list?"));
        }
        QCOMPARE(page.picker->count(), yes ? 0 : 3);
        // After clearing, no entry is current, so the index is -1.
        QCOMPARE(page.picker->currentIndex(), yes ? -1 : 0);
        // The settings page then selects application row 0.
        settingsShowApplication(page, 0);
    }

    void programInfo()
    {
        writeSettings({}, -1, {});
        auto form = start();
        test::ModalAnswer info(QMessageBox::Ok);
        QTest::mouseClick(test::Window(*form).button("InfoBtn"), Qt::LeftButton);
        QVERIFY(info.acted());
        const Settings& s = form->settings();
        QCOMPARE(info.text(), s.ProgVersName + QStringLiteral(" - ") + s.ProgVersDate +
                                  QStringLiteral("\nCopyright (c) Korvex developers\n"
                                                 "E-Mail: korvex@example.org"));
    }
};

KORVEX_TEST_MAIN(TestExecutePage)
#include "tst_executepage.moc"
