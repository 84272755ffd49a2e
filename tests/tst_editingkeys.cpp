// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "mainwin/FileListView.h"
#include "mainwin/MainForm.h"
#include "testutil.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

#include <memory>

using namespace korvex;

namespace {

// Where a text field is: on a page of the main window, or in a dialog opened from one.
enum class Place { FindBar, SettingsPage, AppDialog, FolderDialog, EditorFind };

// A key press as the keyboard delivers it: to the focused control.
void Press(int key, Qt::KeyboardModifiers modifiers = {})
{
    // The key goes to whatever widget has focus at that moment, not to the field itself, so a key
    // that a shortcut or a dialog takes never reaches the field and the checks after it fail.
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
}

// The line edit that shows the field's text: the field itself, or that of a spin box or of an
// editable combo box.
QLineEdit* LineOf(QWidget* field)
{
    // For a plain line edit the field is returned as it is. An editable combo box gives its own
    // line edit, and a non-editable one gives null, which the caller's QVERIFY rejects. Other
    // fields, such as spin boxes, give the first line edit found among their children.
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit;
    if (auto* combo = qobject_cast<QComboBox*>(field))
        return combo->lineEdit();
    return field->findChild<QLineEdit*>();
}

// Presses the standard editing keys in the field and checks that each acts on its text;
// whatever dialog they open instead is closed and fails the test.
void UseEditingKeys(QWidget* window, const QString& name, bool readOnly)
{
    // The field is looked up by object name anywhere below the window or dialog, so the names in
    // the data rows must match the form's object names exactly.
    auto* field = window->findChild<QWidget*>(name);
    QVERIFY2(field, qPrintable(name));
    QLineEdit* edit = LineOf(field);
    QVERIFY(edit);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // Any modal dialog that opens while the keys are pressed is rejected at once, and its title
    // and text are kept for the last check.
    test::ModalAnswer stray([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    // A read-only field keeps the text it shows. An editable field gets "48": select all, Delete,
    // then typing it through the focused widget, so the typing also proves where focus is.
    const QString text = readOnly ? edit->text() : QStringLiteral("48");
    if (!readOnly) {
        edit->selectAll();
        Press(Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    // An empty text would make Home and End both give 0 and the copy give nothing, so the checks
    // below would prove nothing.
    QVERIFY(!text.isEmpty());
    QCOMPARE(edit->text(), text);
    QClipboard* clipboard = QGuiApplication::clipboard();

    Press(Qt::Key_Home);
    QCOMPARE(edit->cursorPosition(), 0);
    Press(Qt::Key_End);
    // End puts the cursor after the last character: for "48" the position is 2.
    QCOMPARE(edit->cursorPosition(), int(text.size()));
    Press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit->selectedText(), text);
    // The clipboard is first set to a different text, so the comparison shows that Ctrl+C replaced
    // it and did not leave an older copy in place.
    clipboard->setText(QStringLiteral("before"));
    Press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), text);
    if (!readOnly) {
        clipboard->setText(QStringLiteral("before"));
        // Cut empties the field and fills the clipboard, and Paste puts the text back. Undo then
        // takes back only the paste, which is why the field ends empty.
        Press(Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(clipboard->text(), text);
        Press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), text);
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), QString());
    }
    // After all the keys, focus is still in the field and no popup is open, so none of the keys
    // was taken by a shortcut or a menu of the window.
    QVERIFY(field->hasFocus());
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY2(!stray.acted(), qPrintable(stray.title() + u' ' + stray.text()));
}

} // namespace

// Registers Place as a meta type so that a QTest data column can hold it.
Q_DECLARE_METATYPE(Place)

class TestEditingKeys : public QObject {
    Q_OBJECT

private:
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    // A fresh temporary tree for each test function, made in init. The stored settings point into
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void initTestCase() { test::HideSystemDefaults(); }

    void init()
    {
        // A new temporary folder replaces the previous one, whose destructor removes it.
        m_dir = std::make_unique<QTemporaryDir>();
        const QString script = path(QStringLiteral("scripts/a.awk"));
        test::WriteFile(script, "{ print }\n");
        test::WriteFile(path(QStringLiteral("files/in.txt")), "line\n");
        const QString editor = path(QStringLiteral("bin/editor"));
        // The text editor setting names a shell script, so it is given the owner's execute
        // permission.
        test::WriteFile(editor, "#!/bin/sh\n");
        QFile::setPermissions(editor, QFile::permissions(editor) | QFileDevice::ExeOwner);
        // One application, whose script folder is the temporary scripts folder, with the script
        // selected at index 0 and the input file listed. These settings are stored at
        // test::IniPath() before every test function.
        Settings s;
        ScriptApp awk = DefaultApp();
        awk.ScriptDir = path(QStringLiteral("scripts/"));
        s.ScriptApps = {awk};
        s.Editor = editor;
        s.DocRoot = path(QStringLiteral("files"));
        s.Scripts = {script};
        s.ScriptIndex = 0;
        s.Files = {path(QStringLiteral("files/in.txt"))};
        test::StoreSettings(test::IniPath(), s);
    }

    // Every window a test opened must be gone before the next one starts, and QTRY waits for
    // windows whose deletion is deferred.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void keysActOnTheField_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("output's find bar") << Place::FindBar << "edFindText" << false;
        // These fields are typed into. edScriptDir on the settings page gets its own read-only row
        // below, while the dialog's edScriptDir is editable.
        const char* const settings[] = {"edFilesDir", "edTextEditor", "udBufSize", "udWait"};
        for (const char* name : settings)
            QTest::addRow("settings page, %s", name) << Place::SettingsPage << name << false;
        QTest::newRow("settings page, edScriptDir")
            << Place::SettingsPage << "edScriptDir" << true;
        const char* const app[] = {"edName",    "edExt",     "edPath",
                                   "edManuals", "edCmdLine", "edScriptDir"};
        for (const char* name : app)
            QTest::addRow("application dialog, %s", name) << Place::AppDialog << name << false;
        QTest::newRow("folder dialog") << Place::FolderDialog << "edSelectedDir" << false;
        QTest::newRow("editor's find window") << Place::EditorFind << "cbxSearch" << false;
    }

    // In every text field the editing keys act on the text, also where the page or dialog has
    // a shortcut of the same key (Ctrl+A, Ctrl+C, Ctrl+X), which acts only outside fields.
    void keysActOnTheField()
    {
        QFETCH(Place, place);
        QFETCH(QString, field);
        QFETCH(bool, readOnly);
        MainForm form;
        test::ShowActive(form);
        auto* pages = form.findChild<QStackedWidget*>(QStringLiteral("pcMain"));
        auto* files = form.findChild<FileListView*>(QStringLiteral("lvFiles"));
        // The file count is compared at the end, so none of the keys may change the file list,
        // even though the page has shortcuts with the same keys.
        const int fileCount = files->count();
        // Runs inside the dialog's modal loop: it uses the keys in the field and then rejects the
        // dialog, so exec returns and the test goes on.
        const auto inDialog = [&field, readOnly](QWidget* d) {
            UseEditingKeys(d, field, readOnly);
            static_cast<QDialog*>(d)->reject();
        };
        switch (place) {
        case Place::FindBar:
            // Ctrl+F on the start page shows the output's find bar, and the page must still be
            // index 0 afterwards.
            Press(Qt::Key_F, Qt::ControlModifier);
            UseEditingKeys(&form, field, readOnly);
            QCOMPARE(pages->currentIndex(), 0);
            break;
        case Place::SettingsPage:
            // Ctrl+S switches to the settings page, index 2.
            Press(Qt::Key_S, Qt::ControlModifier);
            UseEditingKeys(&form, field, readOnly);
            QCOMPARE(pages->currentIndex(), 2);
            break;
        case Place::AppDialog:
        case Place::FolderDialog: {
            Press(Qt::Key_S, Qt::ControlModifier);
            // Focus goes to the applications list first, and from there Ctrl+A opens the
            // application dialog and Ctrl+F the folder dialog.
            form.findChild<QTreeWidget*>(QStringLiteral("lvApps"))->setFocus();
            test::ModalAnswer dialog(inDialog);
            Press(place == Place::AppDialog ? Qt::Key_A : Qt::Key_F, Qt::ControlModifier);
            // acted shows that the dialog opened at all, so a key that opened nothing fails here
            // rather than passing silently.
            QVERIFY(dialog.acted());
            QCOMPARE(pages->currentIndex(), 2);
            break;
        }
        case Place::EditorFind: {
            // Ctrl+E opens the editor page, index 1, and Ctrl+F there opens the find window. That
            // window is not answered as a modal dialog: the test waits until it is active and then
            // uses it directly.
            Press(Qt::Key_E, Qt::ControlModifier);
            Press(Qt::Key_F, Qt::ControlModifier);
            auto* find = form.findChild<QDialog*>(QStringLiteral("FindReplDialog"));
            QTRY_VERIFY(find && find->isActiveWindow());
            UseEditingKeys(find, field, readOnly);
            find->reject();
            QCOMPARE(pages->currentIndex(), 1);
            break;
        }
        }
        QCOMPARE(files->count(), fileCount);
    }
};

KORVEX_TEST_MAIN(TestEditingKeys)
#include "tst_editingkeys.moc"
