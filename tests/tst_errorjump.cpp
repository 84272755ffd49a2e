// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "mainwin/EditorPage.h"
#include "mainwin/MainForm.h"
#include "output/OutputView.h"
#include "platform/ProgramPaths.h"
#include "testutil.h"
#include "widgets/ScriptEditor.h"

#include <QLabel>
#include <QStandardPaths>

#include <memory>

using namespace korvex;

namespace {

// Runs real gawk, perl and python3 scripts through a whole main form and checks that each error
// place named in the output pane leads to the editor page at that file and line. The place is
// reached by a mouse click, by F8 and Shift+F8, or by Enter. Before each test run, init makes a
// fresh temporary folder holding an executable editor stub and two faulty helper files. start then
// opens the form on the execute page with the written script selected, and test::Window drives it
// from there. cleanup waits for every window to close, and PageName turns the page index into a
// word so failed comparisons read plainly.
constexpr int ExecutePageIndex = 0;
constexpr int EditorPageIndex = 1;
const QString Lead = QStringLiteral("# a line that leads to the error\n").repeated(59);

// The page shown, by name.
QString PageName(const test::Window& w)
{
    // Index 1 is the editor and 0 the execute page; every other index, whatever its value, reads
    // as the settings page.
    return w.page() == EditorPageIndex    ? QStringLiteral("editor")
           : w.page() == ExecutePageIndex ? QStringLiteral("execute")
                                          : QStringLiteral("settings");
}

} // namespace

class TestErrorJump : public QObject {
    Q_OBJECT

private:
    // Valid only after init has created m_dir for the current test run.
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    // Writes the file and returns its absolute path, so callers can hand the result straight to
    // start or to a comparison.
    QString file(const QString& relative, const QByteArray& bytes) const
    {
        test::WriteFile(path(relative), bytes);
        return path(relative);
    }

    ScriptApp app(const QString& name, const QString& program, const QString& extension,
                  const QString& cmdLine) const
    {
        return test::App(name, program, extension, cmdLine, m_dir->path());
    }

    // The execute page comes first, with the script selected and its application set.
    std::unique_ptr<MainForm> start(const QString& script) const
    {
        // One application per language; the scripts written below end in awk, pl or py, the
        // extensions listed here.
        Settings s;
        s.ScriptApps = {app(QStringLiteral("AWK"), QStringLiteral("gawk"), QStringLiteral("awk"),
                            QStringLiteral("-f %scriptfile% %inputfile%")),
                        app(QStringLiteral("Perl"), QStringLiteral("perl"), QStringLiteral("pl"),
                            QStringLiteral("%scriptfile% %inputfile%")),
                        app(QStringLiteral("Python"), QStringLiteral("python3"),
                            QStringLiteral("py"), QStringLiteral("%scriptfile% %inputfile%"))};
        // The stub made in init, a shell script with nothing but its first line, so starting it
        // does nothing.
        s.Editor = m_textEditor;
        s.DocRoot = m_dir->path();
        // With one script in the list, index 0 selects the script that the test just wrote.
        s.Scripts = {script};
        s.ScriptIndex = 0;
        return test::StartMainForm(s, {900, 700});
    }

    // Made anew by init before each test run, so files from one row never reach the next; the old
    // folder goes when the pointer is replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_textEditor;

private Q_SLOTS:
    void initTestCase()
    {
        test::HideSystemDefaults();
        // Stops at the first missing interpreter, with its name as the message, since every test
        // here runs one of them.
        for (const char* program : {"gawk", "perl", "python3"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                QFAIL(program);
        }
    }

    void init()
    {
        // QTemporaryDir replaces the XXXXXX with random characters, giving each run its own folder
        // under the test home.
        m_dir = std::make_unique<QTemporaryDir>(test::HomePath() + QStringLiteral("/t-XXXXXX"));
        QVERIFY(m_dir->isValid());
        m_textEditor = file(QStringLiteral("bin/editor"), "#!/bin/sh\n");
        // Adds the owner execute bit while keeping the other bits, so the stub is a runnable
        // program.
        QFile::setPermissions(m_textEditor,
                              QFile::permissions(m_textEditor) | QFileDevice::ExeOwner);
        file(QStringLiteral("lib.awk"), "function f(a) {\n  return a +\n}\n");
        file(QStringLiteral("helper.py"), "x = 1\ny = 1 / 0\n");
    }

    // Retries until no top-level widget is left, so a form that is still closing cannot take keys
    // or focus in the next test.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void clickOpensTheLine_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("mark");       // which marked line of the output is clicked
        QTest::addColumn<QString>("opened"); // relative to the script folder
        QTest::addColumn<int>("line");
        const QByteArray lead = Lead.toUtf8();
        QTest::newRow("gawk syntax error") << "prog.awk" << lead + "BEGIN { x = ( }\n"
                                           << 0 << "prog.awk" << 60;
        QTest::newRow("gawk caret line") << "prog.awk" << lead + "BEGIN { x = ( }\n"
                                         << 1 << "prog.awk" << 60;
        // The first mark points at the @include line of prog.awk; the second, clicked here, at the
        // error inside lib.awk, found in the script folder.
        QTest::newRow("gawk included file from the script folder")
            << "prog.awk" << QByteArray("@include \"lib.awk\"\nBEGIN {}\n") << 1 << "lib.awk" << 3;
        QTest::newRow("perl") << "prog.pl" << lead + "use strict;\nprint $y;\n"
                              << 0 << "prog.pl" << 61;
        QTest::newRow("python traceback") << "prog.py" << lead + "x = 1 / 0\n"
                                          << 0 << "prog.py" << 60;
        // The traceback names prog.py first and helper.py second; mark 1 is the helper frame.
        QTest::newRow("python module of the script folder") << "prog.py" << lead + "import helper\n"
                                                            << 1 << "helper.py" << 2;
    }

    // A click on an underlined error line shows the editor page with the named file, the
    // caret at the start of the line and the line in view.
    void clickOpensTheLine()
    {
        QFETCH(QString, script);
        QFETCH(QByteArray, text);
        QFETCH(int, mark);
        QFETCH(QString, opened);
        QFETCH(int, line);
        auto form = start(file(script, text));
        test::Window w(*form);
        w.run();
        // Prints the pane text when there are too few marked lines, so a failure shows what the
        // interpreter wrote.
        QVERIFY2(int(w.pane->document()->markedLines().size()) > mark, qPrintable(w.pane->text()));
        w.clickLine(w.pane->document()->markedLines()[std::size_t(mark)]);
        QCOMPARE(PageName(w), QStringLiteral("editor"));
        QCOMPARE(form->editorPage()->editedFile(), path(opened));
        QCOMPARE(w.name()->text(), QStringLiteral("Script: ") + path(opened));
        QCOMPARE(w.caretLine(), line);
        QCOMPARE(w.editor()->markedLine(), line - 1);
        QVERIFY(w.lineInView(line));
        // The editor gets keyboard focus, so typing goes straight into the opened file.
        QCOMPARE(QApplication::focusWidget(), w.editor());
    }

    // F8 and Shift+F8 go through the places of the last run's errors, from the execute page
    // and in the editor alike, each once, round at the ends; the pane selects each error line.
    void f8StepsThroughTheErrors()
    {
        const QString script = file(QStringLiteral("prog.py"), "import warnings\n"
                                                               "warnings.warn('first')\n"
                                                               "\n"
                                                               "\n"
                                                               "import helper\n");
        auto form = start(script);
        test::Window w(*form);
        // Before any run there are no errors, so F8 leaves the execute page showing.
        w.press(Qt::Key_F8);
        QCOMPARE(PageName(w), QStringLiteral("execute"));
        w.run();
        const QString helper = path(QStringLiteral("helper.py"));
        const struct {
            Qt::KeyboardModifiers modifiers;
            QString file;
            int line;
            QString paneLine;
        } steps[] = {
            {{}, script, 2, script + QStringLiteral(":2: UserWarning: first")},
            {{}, script, 5, QStringLiteral("  File \"%1\", line 5, in <module>").arg(script)},
            {{}, helper, 2, QStringLiteral("  File \"%1\", line 2, in <module>").arg(helper)},
            {{}, script, 2, script + QStringLiteral(":2: UserWarning: first")},
            {Qt::ShiftModifier, helper, 2,
             QStringLiteral("  File \"%1\", line 2, in <module>").arg(helper)},
            {Qt::ShiftModifier, script, 5,
             QStringLiteral("  File \"%1\", line 5, in <module>").arg(script)},
        };
        for (const auto& step : steps) {
            w.press(Qt::Key_F8, step.modifiers);
            QCOMPARE(PageName(w), QStringLiteral("editor"));
            QCOMPARE(form->editorPage()->editedFile(), step.file);
            QCOMPARE(w.caretLine(), step.line);
            QCOMPARE(w.editor()->markedLine(), step.line - 1);
            QCOMPARE(QApplication::focusWidget(), w.editor());
            // The pane's selection is exactly the output line that names the place.
            QCOMPARE(w.pane->selectedText(), step.paneLine);
        }
    }

    // gawk names the place of a syntax error on two lines, the source and the caret line: F8
    // goes to it once.
    void placeOnLinesInARowIsOneError()
    {
        auto form = start(file(QStringLiteral("prog.awk"), "BEGIN {\n  x = (\n}\n"));
        test::Window w(*form);
        w.run();
        QCOMPARE(w.pane->document()->markedLines().size(), std::size_t(2));
        w.pane->setFocus();
        for (int i = 0; i < 2; ++i) {
            w.press(Qt::Key_F8);
            QCOMPARE(w.caretLine(), 3);
            QCOMPARE(w.pane->selectionStart(), w.pane->document()->store().lineStart(
                                                   w.pane->document()->markedLines().front()));
        }
        // Shift+F8 wraps the same way and also selects the first mark.
        w.press(Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(w.pane->selectionStart(),
                 w.pane->document()->store().lineStart(w.pane->document()->markedLines().front()));
        QCOMPARE(w.editor()->markedLine(), 2);

        // Back, the keyboard is where it was; the script opened anew shows no mark.
        w.press(Qt::Key_Escape);
        // Escape returns to the execute page, and focus goes back to the pane, where it was before
        // the jump.
        QCOMPARE(PageName(w), QStringLiteral("execute"));
        QCOMPARE(QApplication::focusWidget(), w.pane);
        // Ctrl+E opens the script on the editor page anew, and the mark left by the jump is gone.
        w.press(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(PageName(w), QStringLiteral("editor"));
        QCOMPARE(w.editor()->markedLine(), -1);
    }

    // Enter on an error line in the pane, reached with the arrow keys, opens its place; on
    // other lines it does nothing.
    void enterOnTheLineOpensIt()
    {
        auto form = start(file(QStringLiteral("prog.pl"), "use warnings;\nmy $x;\nmy $s = $x + 1;\n"
                                                          "my $y;\nmy $t = \"a\" . $y;\n"));
        test::Window w(*form);
        w.run();
        QCOMPARE(w.pane->document()->markedLines(), (std::vector<qint64>{0, 1}));
        w.pane->setFocus();
        // Puts the caret at the very end of the pane text.
        w.pane->select(w.pane->document()->store().size(), w.pane->document()->store().size());
        w.press(Qt::Key_Up);
        w.press(Qt::Key_Return);
        QCOMPARE(PageName(w), QStringLiteral("execute"));
        w.press(Qt::Key_Up);
        w.press(Qt::Key_Return);
        QCOMPARE(PageName(w), QStringLiteral("editor"));
        QCOMPARE(w.caretLine(), 5);
    }

    // Another place in the script being edited moves the caret and keeps the changes.
    void sameScriptKeepsItsChanges()
    {
        auto form = start(file(QStringLiteral("prog.pl"),
                               "use warnings;\nmy $x;\nprint $x + 1, \"\\n\";\nmy $y;\n"
                               "print \"a\" . $y, \"\\n\";\n"));
        test::Window w(*form);
        w.run();
        w.press(Qt::Key_F8);
        QCOMPARE(w.caretLine(), 3);
        QTest::keyClicks(w.editor(), QStringLiteral("# changed "));
        // Answers No if a question box appears; acted() staying false shows none did, since the
        // next place is in the file already open.
        test::ModalAnswer question(QMessageBox::No);
        w.press(Qt::Key_F8);
        QCOMPARE(w.caretLine(), 5);
        QVERIFY(!question.acted());
        // The edit survives the jump: the text is still modified and was not reloaded.
        QVERIFY(w.editor()->isModified());
        QVERIFY(w.editor()->text().contains(QStringLiteral("# changed print $x")));
    }

    void otherFileAsksToSaveFirst_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    // Going to a place in another file leaves a changed script as Back does: asking whether
    // to save it.
    void otherFileAsksToSaveFirst()
    {
        QFETCH(bool, save);
        const QByteArray text("\nimport helper\n");
        const QString script = file(QStringLiteral("prog.py"), text);
        auto form = start(script);
        test::Window w(*form);
        w.run();
        w.press(Qt::Key_F8);
        QCOMPARE(form->editorPage()->editedFile(), script);
        QTest::keyClicks(w.editor(), QStringLiteral("# changed"));
        // Return splits the line, so the edited text becomes a blank line, then "# changed", then
        // the import line.
        QTest::keyClick(w.editor(), Qt::Key_Return);
        {
            test::ModalAnswer question(save ? QMessageBox::Yes : QMessageBox::No);
            w.press(Qt::Key_F8);
            QVERIFY(question.acted());
            QCOMPARE(question.text(), QStringLiteral("Save modified script?"));
        }
        // Whatever the answer, the jump goes on to helper.py.
        QCOMPARE(form->editorPage()->editedFile(), path(QStringLiteral("helper.py")));
        QCOMPARE(w.caretLine(), 2);
        // Yes writes the edited text to disk; No leaves the original bytes untouched.
        QCOMPARE(test::ReadFile(script), save ? "\n# changed\nimport helper\n" : text);
    }
};

KORVEX_TEST_MAIN(TestErrorJump)
#include "tst_errorjump.moc"
