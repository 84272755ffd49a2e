// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "mainwin/EditorPage.h"
#include "mainwin/FileListView.h"
#include "mainwin/MainForm.h"
#include "mainwin/ScriptPicker.h"
#include "testutil.h"
#include "text/ByteText.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

#include <QScopeGuard>
#include <unistd.h>

using namespace korvex;

namespace {

// Writes, one line each, the hexadecimal bytes of the script's own path and of every argument,
// into the file that ARGV_OUT names.
const QByteArray ArgvScript =
    "open(my $f, '>', $ENV{ARGV_OUT}) or die;\n"
    "print $f join(\"\\n\", map { unpack('H*', $_) } ($0, @ARGV)), \"\\n\";\n";

// Hex digits of the path's bytes as EncodeBytes gives them, which is the same form the Perl script
// writes with unpack('H*'), so expected and written lines can be compared byte for byte.
QByteArray Hex(const QString& path) { return EncodeBytes(path).toHex(); }

} // namespace

// Each test writes a settings ini before creating MainForm, so the form starts with the chosen
// interpreter, scripts and files already loaded.
class TestOddNames : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs once before all tests; perl must be on PATH because the scripts really run.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("perl")).isEmpty(),
                 "perl is needed");
    }

    // Scripts and input files with names a shell would take apart reach a real interpreter
    // as exactly one argument each, and the lists show their names.
    void namesReachTheInterpreterWhole_data()
    {
        QTest::addColumn<QString>("name");
        // Each row is a name that a shell or an option parser would split up, run or expand if it
        // ever saw the name as text; the touch commands would create a file named pwned.
        QTest::newRow("blank") << QStringLiteral("my file");
        QTest::newRow("quotes") << QStringLiteral("say \"hi\" 'there'");
        QTest::newRow("semicolon") << QStringLiteral("a;touch pwned;b");
        QTest::newRow("command substitution") << QStringLiteral("a$(touch pwned)`touch pwned`");
        QTest::newRow("leading dash") << QStringLiteral("-n --version");
        QTest::newRow("line break") << QStringLiteral("two\nlines");
        // This name contains the placeholder itself, so the argument must not be expanded a second
        // time after substitution.
        QTest::newRow("percent placeholder") << QStringLiteral("%inputfile% 100%");
        // DecodeBytes carries the 0xFF and 0xFE bytes through the QString, so the files on disk
        // have those raw bytes in their names.
        QTest::newRow("bytes that are not UTF-8") << DecodeBytes("odd\xff\xfe name");
    }

    void namesReachTheInterpreterWhole()
    {
        QFETCH(QString, name);
        // A fresh temporary directory per row keeps the scripts and files folders apart from
        // earlier rows.
        QTemporaryDir dir;
        const QString scripts = dir.filePath(QStringLiteral("scripts"));
        const QString filesDir = dir.filePath(QStringLiteral("files"));
        // The script goes under ScriptDir and the input under DocRoot, the two folders the
        // settings point at.
        const QString script = scripts + u'/' + name + QStringLiteral(".pl");
        const QString input = filesDir + u'/' + name + QStringLiteral(".txt");
        const QString argvOut = dir.filePath(QStringLiteral("argv"));
        test::WriteFile(script, ArgvScript);
        test::WriteFile(input, "data\n");
        // QTemporaryDir removes through Qt, which cannot name a file that is not UTF-8.
        const auto removeFiles = qScopeGuard([&] {
            for (const QString& p : {script, input})
                ::unlink(EncodeBytes(p).constData());
        });
        // The Perl script opens the file named by ARGV_OUT from its environment.
        qputenv("ARGV_OUT", QFile::encodeName(argvOut));

        Settings settings;
        ScriptApp perl;
        perl.Name = QStringLiteral("Perl");
        perl.Path = QStandardPaths::findExecutable(QStringLiteral("perl"));
        perl.Extensions = QStringLiteral("pl");
        perl.DefExt = QStringLiteral("pl");
        // Each placeholder must become exactly one argument, whatever characters the path
        // contains.
        perl.CmdLine = QStringLiteral("%scriptfile% %inputfile%");
        perl.ScriptDir = scripts;
        settings.ScriptApps = {perl};
        settings.DocRoot = filesDir;
        settings.Scripts = {script};
        settings.ScriptIndex = 0;
        settings.Files = {input};
        test::StoreSettings(test::IniPath(), settings);

        MainForm form;
        form.show();
        // Waits until the window is active, so the clicks and keys that follow reach it.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* files = form.findChild<FileListView*>(QStringLiteral("lvFiles"));
        auto* picker = form.findChild<ScriptPicker*>(QStringLiteral("coScript"));
        auto* apply = form.findChild<QPushButton*>(QStringLiteral("bbApply"));
        QVERIFY(files && picker && apply);
        // The picker shows the name as ReadableText gives it, so a line break appears as a visible
        // sign.
        QCOMPARE(picker->currentText(), ReadableText(name + QStringLiteral(".pl")));
        QCOMPARE(files->count(), 2);
        QCOMPARE(files->text(1, 0), ReadableText(name + QStringLiteral(".txt")));
        // Clicks the middle of row 1 to select the input file.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualRect(files->model()->index(1, 0)).center());
        QCOMPARE(files->selectedPosition(), 1);

        // Apply runs the script; the wait polls for up to 10 seconds until the output file ends in
        // a newline, meaning both lines have been written.
        QTest::mouseClick(apply, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(test::ReadFile(argvOut).endsWith('\n'), 10000);
        // Exactly two lines, $0 and one argument, matching the script and input paths; a split
        // argument would add lines or change the bytes.
        QCOMPARE(test::ReadFile(argvOut), Hex(script) + '\n' + Hex(input) + '\n');
        // Waits until the button reads Apply again before the checks and the closing.
        QTRY_COMPARE(apply->text(), QStringLiteral("Apply"));
        // No pwned file in the scripts folder or the working directory, so none of the embedded
        // commands ran.
        QVERIFY(!QFile::exists(scripts + QStringLiteral("/pwned")));
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
        form.close();
    }

    // Control characters in names show as visible signs, so every name stays on one line in
    // the file list, the script picker and the editor's title; the paths keep them.
    void namesShowOnOneLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // The expected texts use the Unicode control pictures: U+2424 for a line break, U+2409 for
        // a tab, U+241B for escape, U+2421 for delete, and U+FFFD for a byte that is not UTF-8.
        QTest::newRow("line break")
            << QStringLiteral("two\nlines") << QStringLiteral("two\u2424lines");
        QTest::newRow("tab and escape")
            << QStringLiteral("a\tb\x1b[31mred") << QStringLiteral("a\u2409b\u241B[31mred");
        QTest::newRow("delete") << QStringLiteral("del\x7f") << QStringLiteral("del\u2421");
        QTest::newRow("line break and a byte that is not UTF-8")
            << DecodeBytes("odd\xff\nname") << QStringLiteral("odd\uFFFD\u2424name");
    }

    void namesShowOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString script = dir.filePath(name + QStringLiteral(".pl"));
        const QString input = dir.filePath(name + QStringLiteral(".txt"));
        test::WriteFile(script, "print 1;\n");
        test::WriteFile(input, "data\n");
        const auto removeFiles = qScopeGuard([&] {
            for (const QString& p : {script, input})
                ::unlink(EncodeBytes(p).constData());
        });
        Settings settings;
        ScriptApp perl;
        perl.Name = QStringLiteral("Perl");
        perl.Path = QStandardPaths::findExecutable(QStringLiteral("perl"));
        perl.Extensions = QStringLiteral("pl");
        perl.DefExt = QStringLiteral("pl");
        // No CmdLine is set, since this test only looks at how names are shown and never runs the
        // script.
        perl.ScriptDir = dir.path();
        settings.ScriptApps = {perl};
        settings.DocRoot = dir.path();
        // The editor is the true program, which exits at once, so opening a script starts nothing
        // that lingers.
        settings.Editor = QStandardPaths::findExecutable(QStringLiteral("true"));
        settings.Scripts = {script};
        settings.ScriptIndex = 0;
        settings.Files = {input};
        test::StoreSettings(test::IniPath(), settings);

        MainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* files = form.findChild<FileListView*>(QStringLiteral("lvFiles"));
        auto* picker = form.findChild<ScriptPicker*>(QStringLiteral("coScript"));
        QVERIFY(files && picker);
        QVERIFY(picker->isVisible());
        // The list shows the readable name, while filePath keeps the real name with its control
        // characters.
        QCOMPARE(files->text(1, 0), shown + QStringLiteral(".txt"));
        QCOMPARE(files->filePath(1), input);
        // As high as the row of "<none>": one line.
        QCOMPARE(files->visualRect(files->model()->index(1, 0)).height(),
                 files->visualRect(files->model()->index(0, 0)).height());
        QCOMPARE(picker->currentText(), shown + QStringLiteral(".pl"));
        QCOMPARE(picker->view()->model()->index(0, 0).data().toString(),
                 shown + QStringLiteral(".pl"));
        // The picker shows the readable text but hands back the exact path.
        QCOMPARE(picker->selectedPath(), script);

        // The editor opens scripts by their names as text, so only those it can open.
        if (HasKeptBytes(name)) {
            form.close();
            return;
        }
        // Ctrl+E on the focused widget switches the form to the editor page for the selected
        // script.
        QTest::keyClick(form.focusWidget(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(form.editorPage()->isVisible());
        auto* title = form.findChild<QLabel*>(QStringLiteral("laScriptName"));
        QVERIFY(title);
        // The title runs the whole path through ReadableText, while editedFile keeps the real
        // path.
        QCOMPARE(title->text(), QStringLiteral("Script: ") + ReadableText(script));
        QVERIFY(title->text().endsWith(shown + QStringLiteral(".pl")));
        QCOMPARE(form.editorPage()->editedFile(), script);
        form.close();
    }
};

KORVEX_TEST_MAIN(TestOddNames)
#include "tst_oddnames.moc"
