// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "dialogs/FindReplDlg.h"
#include "mainwin/MainForm.h"
#include "testutil.h"
#include "widgets/ScriptEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <memory>

using namespace korvex;

// Search and replace as a user drives them: the editor page's keys and the find window's
// controls, clicked and typed into.
class TestFindReplace : public QObject {
    Q_OBJECT

private:
    // Bundles one open main window with the script editor and find dialog found inside it. The
    // form is owned here, while editor and dialog are borrowed child pointers that stay valid only
    // while form lives, so a Session must not outlive or drop its form.
    struct Session {
        std::unique_ptr<MainForm> form;
        ScriptEditor* editor = nullptr;
        FindReplDialog* dialog = nullptr;

        // Looks a widget up by object name among the dialog's descendants and yields null when no
        // child has that name; callers here dereference the result directly.
        QWidget* control(const char* name) const
        {
            return dialog->findChild<QWidget*>(QString::fromLatin1(name));
        }
        QAbstractButton* button(const char* name) const
        {
            return dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
        }
        // Check boxes and radio buttons are clicked on their mark, which is what reacts.
        void click(const char* name) const
        {
            // QVERIFY2 fails with the object name as its message when no button by that name
            // exists, so a renamed control is reported by name instead of crashing.
            QAbstractButton* b = button(name);
            QVERIFY2(b, name);
            // For a check box or radio button the click lands 6 pixels from the left edge at half
            // height, e.g. (6, 10) on a 20-pixel-tall box, where the indicator sits; any other
            // button is clicked at its centre.
            const bool marked = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
            QTest::mouseClick(b, Qt::LeftButton, {},
                              marked ? QPoint(6, b->height() / 2) : b->rect().center());
        }
        QComboBox* combo(const char* name) const
        {
            return dialog->findChild<QComboBox*>(QString::fromLatin1(name));
        }
        // Clears the combo's line edit with select-all plus Backspace and then types key by key,
        // so the dialog receives the same text-change events as from a user, including the emptied
        // state between the old and new text.
        void type(const char* comboName, const QString& text) const
        {
            QLineEdit* edit = combo(comboName)->lineEdit();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, text);
        }
        // Keys go through test::Press with the whole form as target rather than to a particular
        // widget.
        void press(int key, Qt::KeyboardModifiers modifiers = {}) const
        {
            test::Press(*form, key, modifiers);
        }
        // The editor hands back the script as bytes, which are decoded as UTF-8 here.
        QString text() const { return QString::fromUtf8(editor->scriptText()); }
        QString selected() const { return editor->selectedText(); }
        // Scintilla positions are byte offsets; for the ASCII texts in these tests they equal
        // character indexes, so expected pairs can be counted by hand.
        std::pair<long, long> selection() const
        {
            return {editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART),
                    editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND)};
        }
        // Items come back in combo order, index 0 first; the histories test relies on this to
        // check that the newest entry leads.
        QStringList history(const char* comboName) const
        {
            QStringList items;
            for (int i = 0; i < combo(comboName)->count(); ++i)
                items.append(combo(comboName)->itemText(i));
            return items;
        }
    };

    // The editor holds text with the caret at caret; the find window is not open yet.
    Session edit(const QString& text, int caret = 0) const
    {
        // Builds settings naming one script, s.awk, in the temporary directory, with one script
        // app rooted there and the dummy executable from init as editor. They are stored to the
        // ini file ahead of constructing the form.
        const QString script = m_dir->filePath(QStringLiteral("s.awk"));
        test::WriteFile(script, text.toUtf8());
        Settings s;
        ScriptApp awk = DefaultApp();
        awk.ScriptDir = m_dir->path();
        s.ScriptApps = {awk};
        s.Editor = m_textEditor;
        s.DocRoot = m_dir->path();
        s.Scripts = {script};
        s.ScriptIndex = 0;
        test::StoreSettings(test::IniPath(), s);
        Session session;
        session.form = std::make_unique<MainForm>();
        test::ShowActive(*session.form);
        // The editor and dialog are looked up only after Ctrl+E has been pressed on the shown
        // form; the dialog is found by type and the editor by its object name.
        session.press(Qt::Key_E, Qt::ControlModifier);
        session.editor = session.form->findChild<ScriptEditor*>(QStringLiteral("syScript"));
        session.dialog = session.form->findChild<FindReplDialog*>();
        session.editor->setFocus();
        // SCI_GOTOPOS places the caret and drops any selection, so each test starts with an empty
        // selection at caret; the default 0 puts it before the first character.
        session.editor->SendScintilla(QsciScintilla::SCI_GOTOPOS,
                                      static_cast<unsigned long>(caret));
        return session;
    }

    // Opens the window from the editor with Ctrl+F or Ctrl+R and waits until it is active.
    void open(const Session& s, bool replace) const
    {
        // Focus goes back to the editor first, since the shortcut is meant to be pressed from the
        // editor page even after the dialog was used.
        s.editor->setFocus();
        s.press(replace ? Qt::Key_R : Qt::Key_F, Qt::ControlModifier);
        // QTRY_VERIFY keeps processing events and retries until the condition holds or its timeout
        // elapses, so showing and activation may happen asynchronously.
        QTRY_VERIFY(s.dialog->isVisible());
        // What is typed next goes to the dialog, as it comes to the front when it opens.
        QTRY_VERIFY(s.dialog->isActiveWindow());
    }

    // Recreated for each test by init; replacing the pointer destroys the previous QTemporaryDir,
    // which removes that directory by default.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of a stand-alone shell script with only a shebang line, made executable by the owner in
    // init and stored as the editor setting.
    QString m_textEditor;

private Q_SLOTS:
    // Qt Test runs this before every test function. The XXXXXX in the template is replaced with
    // random characters, and the ini file is removed so each test sees only the settings edit
    // writes.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>(test::HomePath() + QStringLiteral("/t-XXXXXX"));
        m_textEditor = m_dir->filePath(QStringLiteral("editor"));
        test::WriteFile(m_textEditor, "#!/bin/sh\n");
        QFile::setPermissions(m_textEditor,
                              QFile::permissions(m_textEditor) | QFileDevice::ExeOwner);
        QFile::remove(test::IniPath());
    }

    // Runs after every test function, when the Session and its form have gone out of scope;
    // polling allows deferred deletions to finish before the next test creates its own windows.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // In replace mode the three action buttons follow the search field: disabled while it is
    // empty, enabled after one typed character, disabled again once Backspace empties it.
    void emptyTextDisablesTheButtons()
    {
        Session s = edit(QStringLiteral("abc"));
        open(s, true);
        for (const char* name : {"btnSearch", "btnRepeat", "btnReplAll"})
            QVERIFY2(!s.button(name)->isEnabled(), name);
        QTest::keyClicks(s.combo("cbxSearch")->lineEdit(), QStringLiteral("a"));
        for (const char* name : {"btnSearch", "btnRepeat", "btnReplAll"})
            QVERIFY2(s.button(name)->isEnabled(), name);
        QTest::keyClick(s.combo("cbxSearch")->lineEdit(), Qt::Key_Backspace);
        QVERIFY(!s.button("btnSearch")->isEnabled());
        s.click("CancelBtn");
        QVERIFY(!s.dialog->isVisible());
    }

    // selStart of -1 marks a search expected to fail with a message box. In the text "Abc abc
    // abcd" the words start at 0, 4 and 8. For example, backward from caret 12 finds 8..11 and
    // leaves the caret at 8, the match's start, while forward searches leave it at the end.
    void options_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<int>("caretAfter");
        const QString text = QStringLiteral("Abc abc abcd");
        QTest::addRow("from the caret") << text << 1 << QStringList{} << "abc" << 4 << 7 << 7;
        QTest::addRow("letter case ignored") << text << 0 << QStringList{} << "abc" << 0 << 3 << 3;
        QTest::addRow("case sensitive")
            << text << 0 << QStringList{"cbCase"} << "Abc" << 0 << 3 << 3;
        QTest::addRow("case sensitive skips")
            << text << 0 << QStringList{"cbCase"} << "abc" << 4 << 7 << 7;
        QTest::addRow("whole words")
            << text << 5 << QStringList{"cbWord"} << "abc" << -1 << -1 << -1;
        QTest::addRow("part of a word") << text << 5 << QStringList{} << "abc" << 8 << 11 << 11;
        QTest::addRow("backward") << text << 12 << QStringList{"rbBackward"} << "abc" << 8 << 11
                                  << 8;
        QTest::addRow("from the beginning")
            << text << 12 << QStringList{"rbFromBeginning"} << "abc" << 0 << 3 << 3;
        QTest::addRow("backward from the end")
            << text << 0 << QStringList{"rbBackward", "rbFromBeginning"} << "bc" << 9 << 11 << 9;
    }

    // Each row opens the plain search window, clicks its option controls in listed order, types
    // the search text and presses Search once.
    void options()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QStringList, clicks);
        QFETCH(QString, search);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(int, caretAfter);
        Session s = edit(text, caret);
        open(s, false);
        QCOMPARE(s.dialog->windowTitle(), QStringLiteral("Search for text"));
        for (const QString& name : clicks)
            s.click(qPrintable(name));
        s.type("cbxSearch", search);
        // The answer helper is set up before the click because the message box is modal and would
        // otherwise block the click until dismissed.
        if (selStart < 0) {
            test::ModalAnswer info(QMessageBox::Ok);
            s.click("btnSearch");
            QVERIFY(info.acted());
            QCOMPARE(info.text(), QStringLiteral("\"") + search + QStringLiteral("\" not found!"));
            return;
        }
        // With the window's default options a successful search closes it, which the following
        // visibility check expects.
        s.click("btnSearch");
        QVERIFY(!s.dialog->isVisible());
        QCOMPARE(s.selection(), std::make_pair(long(selStart), long(selEnd)));
        QCOMPARE(s.editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS), long(caretAfter));
    }

    // Search with "from beginning" starts at the top each time; Continue and F3 go on.
    void fromBeginningThenContinueAndNext()
    {
        // In "x1 x2 x3 x4" the x's sit at 0, 3, 6 and 9; the caret starts at 6 so that finding
        // 0..1 proves the search ignored the caret.
        Session s = edit(QStringLiteral("x1 x2 x3 x4"), 6);
        open(s, false);
        QVERIFY(!s.button("btnRepeat")->isVisible());
        // Clicking cbAutoclose changes it from its default so the window stays open after a find
        // and Continue can be clicked.
        s.click("cbAutoclose");
        s.click("rbFromBeginning");
        s.type("cbxSearch", QStringLiteral("x"));
        s.click("btnSearch");
        QVERIFY(s.dialog->isVisible());
        QCOMPARE(s.selection(), std::make_pair(0L, 1L));
        QVERIFY(s.button("btnRepeat")->isVisible());
        s.click("btnRepeat");
        QCOMPARE(s.selection(), std::make_pair(3L, 4L));
        s.click("btnSearch");
        QCOMPARE(s.selection(), std::make_pair(0L, 1L));
        s.click("CancelBtn");
        s.editor->setFocus();
        // After the window closes, F3 keeps going forward from the last match, 3..4 and then 6..7,
        // instead of restarting at the top.
        s.press(Qt::Key_F3);
        QCOMPARE(s.selection(), std::make_pair(3L, 4L));
        s.press(Qt::Key_F3);
        QCOMPARE(s.selection(), std::make_pair(6L, 7L));
        // "from cursor" hides Continue again.
        open(s, false);
        s.click("rbFromCursor");
        QVERIFY(!s.button("btnRepeat")->isVisible());
        s.click("CancelBtn");
    }

    void selectedTextOnly()
    {
        // The selection 2..5 covers the middle "a a" of "a a a a", so only the a's at 2 and 4 are
        // replaced.
        Session s = edit(QStringLiteral("a a a a"));
        s.editor->SendScintilla(QsciScintilla::SCI_SETSEL, 2UL, 5L);
        open(s, true);
        // Confirmation starts checked, as replaceWithConfirmation asserts, so this click turns it
        // off and Replace All runs without asking.
        s.click("cbConfirm");
        s.click("rbSelectedText");
        s.type("cbxSearch", QStringLiteral("a"));
        s.type("cbxReplace", QStringLiteral("b"));
        s.click("btnReplAll");
        QCOMPARE(s.text(), QStringLiteral("a b b a"));
    }

    void continueThenReplace()
    {
        Session s = edit(QStringLiteral("x1 x2 x3"));
        open(s, true);
        QCOMPARE(s.dialog->windowTitle(), QStringLiteral("Replace text"));
        QCOMPARE(s.button("btnSearch")->text(), QStringLiteral("&Replace"));
        s.click("cbConfirm");
        s.click("cbAutoclose");
        s.type("cbxSearch", QStringLiteral("x"));
        s.type("cbxReplace", QStringLiteral("yy"));
        // In replace mode Continue only selects the next match, 0..1, and leaves the text
        // unchanged.
        s.click("btnRepeat");
        QCOMPARE(s.text(), QStringLiteral("x1 x2 x3"));
        QCOMPARE(s.selection(), std::make_pair(0L, 1L));
        // Replace takes the occurrence Continue selected ...
        s.click("btnSearch");
        QCOMPARE(s.text(), QStringLiteral("yy1 x2 x3"));
        // ... and without Continue, the next one after the caret.
        s.click("btnSearch");
        QCOMPARE(s.text(), QStringLiteral("yy1 yy2 x3"));
        // After "yy1 " the second x sat at 4, and its replacement "yy" is left selected as 4..6.
        QCOMPARE(s.selection(), std::make_pair(4L, 6L));
        // F3 repeats the replacement.
        s.click("CancelBtn");
        s.editor->setFocus();
        s.press(Qt::Key_F3);
        QCOMPARE(s.text(), QStringLiteral("yy1 yy2 yy3"));
    }

    void replaceAllThenNext()
    {
        Session s = edit(QStringLiteral("a-a-a"));
        open(s, true);
        s.click("cbConfirm");
        s.type("cbxSearch", QStringLiteral("a"));
        s.type("cbxReplace", QStringLiteral("bb"));
        s.click("btnReplAll");
        QVERIFY(!s.dialog->isVisible());
        QCOMPARE(s.text(), QStringLiteral("bb-bb-bb"));
        // One undo step takes all of it back.
        s.editor->undo();
        QCOMPARE(s.text(), QStringLiteral("a-a-a"));
        s.editor->redo();
        // F3 runs another replace-all pass with the same texts.
        s.editor->setFocus();
        s.editor->SendScintilla(QsciScintilla::SCI_GOTOPOS, 0UL);
        // Typing "a" at position 0 gives "abb-bb-bb"; the caret is then put back at 0 so the F3
        // pass starts before it.
        QTest::keyClicks(s.editor, QStringLiteral("a"));
        s.editor->SendScintilla(QsciScintilla::SCI_GOTOPOS, 0UL);
        s.press(Qt::Key_F3);
        QCOMPARE(s.text(), QStringLiteral("bbbb-bb-bb"));
        // Nothing left: a beep and the box.
        test::ModalAnswer info(QMessageBox::Ok);
        s.press(Qt::Key_F3);
        QVERIFY(info.acted());
        QCOMPARE(info.text(), QStringLiteral("\"a\" not found!"));
    }

    void replaceWithConfirmation()
    {
        Session s = edit(QStringLiteral("a a a a"));
        open(s, true);
        QVERIFY(static_cast<QCheckBox*>(s.button("cbConfirm"))->isChecked());
        s.type("cbxSearch", QStringLiteral("a"));
        s.type("cbxReplace", QStringLiteral("b"));
        QStringList asked;
        // Yes replaces the first "a", No skips the second, and YesToAll replaces the rest without
        // asking, so three questions and "b a b b".
        const QList<QMessageBox::StandardButton> answers = {QMessageBox::Yes, QMessageBox::No,
                                                            QMessageBox::YesToAll};
        std::vector<std::unique_ptr<test::ModalAnswer>> boxes;
        // Each handler registers the watcher for the next box before clicking its own answer, so
        // that box is already covered when it opens. The vector keeps every watcher alive, and
        // std::function allows the lambda to call itself.
        std::function<void(int)> answer = [&](int i) {
            boxes.push_back(std::make_unique<test::ModalAnswer>([&, i](QWidget* d) {
                asked.append(static_cast<QMessageBox*>(d)->text());
                if (i + 1 < answers.size())
                    answer(i + 1);
                test::ClickStandardButton(d, answers[i]);
            }));
        };
        answer(0);
        s.click("btnReplAll");
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.first(), QStringLiteral("Replace this occurrence of \"a\"?"));
        QCOMPARE(s.text(), QStringLiteral("b a b b"));
    }

    // With no search done yet, F3 must neither show a box nor touch the text.
    void nextBeforeAnySearchOnlyBeeps()
    {
        Session s = edit(QStringLiteral("abc"));
        test::ModalAnswer box(QMessageBox::Ok);
        s.press(Qt::Key_F3);
        QVERIFY(!box.acted());
        QCOMPARE(s.text(), QStringLiteral("abc"));
    }

    void histories()
    {
        Session s = edit(QStringLiteral("abc"));
        open(s, false);
        s.click("cbAutoclose");
        // None of t1..t21 occurs in "abc", so every search shows the not-found box that is
        // answered here.
        for (int i = 1; i <= 21; ++i) {
            s.type("cbxSearch", QStringLiteral("t%1").arg(i));
            test::ModalAnswer info(QMessageBox::Ok);
            s.click("btnSearch");
            QVERIFY(info.acted());
        }
        QStringList expected;
        // The history keeps the 20 newest texts, newest first, so t1 is gone: t21 down to t2.
        for (int i = 21; i >= 2; --i)
            expected.append(QStringLiteral("t%1").arg(i));
        QCOMPARE(s.history("cbxSearch"), expected);
        // A text already there, in other letter case, changes nothing.
        s.type("cbxSearch", QStringLiteral("T5"));
        {
            test::ModalAnswer info(QMessageBox::Ok);
            s.click("btnSearch");
            QVERIFY(info.acted());
        }
        QCOMPARE(s.history("cbxSearch"), expected);
        // Opening again empties the field and keeps the history.
        s.click("CancelBtn");
        open(s, false);
        QCOMPARE(s.combo("cbxSearch")->currentText(), QString());
        QCOMPARE(s.history("cbxSearch"), expected);
        s.click("CancelBtn");
    }

    void layouts()
    {
        Session s = edit(QStringLiteral("abc"));
        open(s, true);
        // The replace panel may appear only after layout events, hence the polling check.
        QTRY_VERIFY(s.control("pnlReplace")->isVisible());
        QVERIFY(s.button("btnReplAll")->isVisible());
        QVERIFY(s.dialog->options().testFlag(SynSearchOption::ssoReplace));
        const int replaceHeight = s.dialog->height();
        s.click("CancelBtn");
        open(s, false);
        QVERIFY(!s.control("pnlReplace")->isVisible());
        QVERIFY(!s.button("btnReplAll")->isVisible());
        QVERIFY(!s.button("btnRepeat")->isVisible());
        QVERIFY(!s.dialog->options().testFlag(SynSearchOption::ssoReplace));
        // The height is polled because the window shrinks only after the hidden replace panel has
        // been laid out again; it must end smaller than in replace mode.
        QTRY_VERIFY(s.dialog->height() < replaceHeight);
        // Escape closes it.
        QTest::keyClick(s.combo("cbxSearch")->lineEdit(), Qt::Key_Escape);
        QVERIFY(!s.dialog->isVisible());
    }
};

KORVEX_TEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
