// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "dialogs/FindReplDlg.h"
#include "dialogs/ShowText.h"
#include "mainwin/EditorPage.h"
#include "mainwin/ExecutePage.h"
#include "mainwin/MainForm.h"
#include "mainwin/ScriptPicker.h"
#include "platform/ProgramPaths.h"
#include "testutil.h"
#include "widgets/AwkLexer.h"
#include "widgets/ScriptEditor.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>

#include <cstdio>
#include <memory>

using namespace korvex;

namespace {

// Types text that the test's key table may not know, one character per key press.
void TypeText(QWidget* target, const QString& text)
{
    // Each character is sent as a key event with Key_unknown and the character as its text.
    // Characters that QTest cannot map to a key, such as Ω, still arrive as typed text. The events
    // go straight to target, whatever has focus.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

// Answers modal dialogs that come one after another, each with its own action, and keeps
// what each of them said.
class ModalChain {
public:
    // The answer for the first dialog is armed at construction, so the chain must exist before the
    // key that opens that dialog is pressed.
    explicit ModalChain(QList<test::ModalAnswer::Action> actions) : m_actions(std::move(actions))
    {
        next();
    }
    // The number of dialogs answered so far, since each answer adds exactly one text.
    qsizetype answered() const { return texts.size(); }
    // The message of each dialog, in the order they opened. A dialog that is not a QMessageBox,
    // such as a file dialog, gives its window title instead.
    QStringList texts;

private:
    void next()
    {
        // Once every action has an answer armed, later dialogs are left to other handlers.
        if (qsizetype(m_answers.size()) >= m_actions.size())
            return;
        // The next action is the one at the count of answers already armed, so the actions are
        // used in list order.
        const test::ModalAnswer::Action act = m_actions[m_answers.size()];
        // The handler captures this, so the chain must outlive every dialog it answers; each test
        // keeps it in scope until its checks are done.
        m_answers.push_back(std::make_unique<test::ModalAnswer>([this, act](QWidget* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            texts.append(box ? box->text() : d->windowTitle());
            // The next dialog may open inside this one's answer.
            next();
            // The action runs last, after the text has been read, because it may close and delete
            // the dialog.
            act(d);
        }));
    }

    // The actions in the order their dialogs are expected.
    QList<test::ModalAnswer::Action> m_actions;
    // One answer per dialog reached so far. Each is kept alive until the chain is destroyed,
    // because an armed answer may still be waiting.
    std::vector<std::unique_ptr<test::ModalAnswer>> m_answers;
};

// Answers a message box by pressing the given standard button.
test::ModalAnswer::Action Answer(QMessageBox::StandardButton button)
{
    return [button](QWidget* d) { test::ClickStandardButton(d, button); };
}

// Chooses path in a file dialog. A relative name is taken relative to the folder the dialog opened
// in, as latin1Save relies on.
test::ModalAnswer::Action SaveAs(const QString& path)
{
    return [path](QWidget* d) { test::ChooseInFileDialog(d, path); };
}

// Rejects the dialog, as its Cancel button would.
test::ModalAnswer::Action Cancel()
{
    return [](QWidget* d) { static_cast<QDialog*>(d)->reject(); };
}

// Page indexes of the main window's stacked pages, as the tests compare them with w.page().
constexpr int ExecutePageIndex = 0;
constexpr int EditorPageIndex = 1;
constexpr int SettingsPageIndex = 2;

// A red or pink tint, near the light red that marks an error's line.
bool LooksLikeErrorMark(const QColor& paper)
{
    // hslHue returns -1 for grays, black and white, so those never count. Pure red gives hue 0 and
    // full saturation, which counts. A pale pink such as 255,200,200 also has hue 0 and full HSL
    // saturation, so light red paper counts too. Orange at hue 30 does not count.
    const int hue = paper.hslHue();
    return hue >= 0 && (hue < 30 || hue > 330) && paper.hslSaturation() > 40;
}

// In leaveEditor, Back is Escape and Use is F10.
enum class Leave { Back, Use };
// Unchanged is the file as loaded, Modified has text typed into it, and NeverSaved is a new script
// made with Ctrl+N.
enum class Start { Unchanged, Modified, NeverSaved };
// What another program does to the script while it is open in the editor.
enum class Outside { Rewritten, Replaced, SameBytesAgain, Deleted };

// Changes the script on disk as another program would. Only Rewritten and Replaced change its
// bytes. SameBytesAgain writes the content it already had, which the tests expect to raise no
// question, and Deleted removes it.
void ChangeOutside(const QString& script, Outside change)
{
    switch (change) {
    case Outside::Rewritten:
        test::WriteFile(script, "theirs\n");
        break;
    case Outside::Replaced: {
        // As editors save: a new file renamed over the old one.
        const QString written = script + QStringLiteral(".new");
        test::WriteFile(written, "theirs\n");
        // The C rename replaces an existing target, which QFile::rename refuses to do, so the path
        // afterwards names a different file than the one the editor loaded.
        QVERIFY(::rename(QFile::encodeName(written).constData(),
                         QFile::encodeName(script).constData()) == 0);
        break;
    }
    case Outside::SameBytesAgain:
        test::WriteFile(script, "old\n");
        break;
    case Outside::Deleted:
        QVERIFY(QFile::remove(script));
        break;
    }
}

// The exact question expected when a save would overwrite a file changed by another program. Tests
// compare the recorded dialog texts with it.
QString ChangedQuestion(const QString& script)
{
    return QStringLiteral("The file ") + script +
           QStringLiteral(" was changed by another program.\nOverwrite it with the text in the "
                          "editor?");
}

} // namespace

Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(Outside)

class TestEditorPage : public QObject {
    Q_OBJECT

private:
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    // Writes bytes at a path below the temporary folder and returns the full path.
    QString file(const QString& relative, const QByteArray& bytes) const
    {
        const QString p = path(relative);
        test::WriteFile(p, bytes);
        return p;
    }

    // The first script, when any is given, is stored as selected; with none, the index is -1 and
    // no script is selected.
    void writeSettings(const QList<ScriptApp>& apps, const QStringList& scripts = {}) const
    {
        Settings s;
        s.ScriptApps = apps;
        s.Editor = m_textEditor;
        s.DocRoot = m_dir->path();
        s.Scripts = scripts;
        s.ScriptIndex = scripts.isEmpty() ? -1 : 0;
        test::StoreSettings(test::IniPath(), s);
    }

    // Every application made here starts from DefaultApp and keeps its scripts in the temporary
    // root unless a test changes ScriptDir.
    ScriptApp app(const QString& name, const QString& extensions, const QString& defExt,
                  const QString& manuals = {}) const
    {
        ScriptApp a = DefaultApp();
        a.Name = name;
        a.Extensions = extensions;
        a.DefExt = defExt;
        a.ScriptDir = m_dir->path();
        a.Manuals = manuals;
        return a;
    }

    std::unique_ptr<MainForm> start() const
    {
        auto form = std::make_unique<MainForm>();
        test::ShowActive(*form);
        return form;
    }

    // Starts the program with the script selected and opens it in the editor with Ctrl+E.
    std::unique_ptr<MainForm> startEditing(const QString& script,
                                           const QList<ScriptApp>& apps = {}) const
    {
        // With no applications given, one AWK application whose extension and default extension
        // are both awk.
        writeSettings(apps.isEmpty()
                          ? QList<ScriptApp>{app(QStringLiteral("AWK"), QStringLiteral("awk"),
                                                 QStringLiteral("awk"))}
                          : apps,
                      {script});
        auto form = start();
        test::Window w(*form);
        w.press(Qt::Key_E, Qt::ControlModifier);
        // QVERIFY can only return from a void function, so this helper, which returns the form,
        // just warns; the callers compare the page themselves.
        if (w.page() != EditorPageIndex)
            qWarning("the editor page did not open");
        return form;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_textEditor;

private Q_SLOTS:
    void initTestCase() { test::HideSystemDefaults(); }

    void init()
    {
        // The temporary folder lies below test::HomePath(); XXXXXX is replaced with a unique
        // suffix.
        m_dir = std::make_unique<QTemporaryDir>(test::HomePath() + QStringLiteral("/t-XXXXXX"));
        // The editor setting must name an executable file, so a shell script is written and given
        // the owner's execute bit.
        m_textEditor = file(QStringLiteral("bin/editor"), "#!/bin/sh\n");
        QFile::setPermissions(m_textEditor,
                              QFile::permissions(m_textEditor) | QFileDevice::ExeOwner);
        // Without the ini file, a test that writes no settings starts from nothing stored.
        QFile::remove(test::IniPath());
    }

    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void newScriptFromTheExecutePage()
    {
        writeSettings({app(QStringLiteral("AWK"), QStringLiteral("awk"), QStringLiteral("awk"))});
        auto form = start();
        test::Window w(*form);
        // Most sessions never edit: the page and its lexers wait for their first use.
        QVERIFY(!w.editor());
        // Ctrl+N on the execute page opens an empty script on the editor page.
        w.press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w.page(), EditorPageIndex);
        QCOMPARE(w.name()->text(), QStringLiteral("New script"));
        QCOMPARE(w.text(), QString());
        QCOMPARE(w.encoding()->currentText(), QStringLiteral("UTF-8"));
        // No script is selected: the new one is of the first application, and highlighted so.
        QCOMPARE(w.language(), QStringLiteral("AWK"));
        QCOMPARE(form->focusWidget(), w.editor());
        // The application is the first one, index 0.
        QCOMPARE(form->editorPage()->editedApp(), 0);
        // With no manuals set, the F1 menu holds only the help text entry and a separator.
        QCOMPARE(w.menuTexts("pmManual"),
                 (QStringList{QStringLiteral("&Help text"), QStringLiteral("-")}));

        // Tab is typed into the text; the label marks the change.
        QTest::keyClicks(w.editor(), QStringLiteral("{"));
        // Tab goes into the text rather than moving focus.
        QTest::keyClick(w.editor(), Qt::Key_Tab);
        QTest::keyClicks(w.editor(), QStringLiteral("x"));
        QCOMPARE(form->focusWidget(), w.editor());
        QCOMPARE(w.name()->text(), QStringLiteral("New script *"));
        QVERIFY(w.text().startsWith(QStringLiteral("{")));
        QVERIFY(w.text().endsWith(QStringLiteral("x")));
        // The text only has to grow between { and x: whether Tab inserted a tab or spaces depends
        // on the tab settings, which this test does not fix.
        QVERIFY(w.text().size() > 2);
    }

    void editScriptFromTheExecutePage()
    {
        // The file uses CR LF line ends, and the editor shows them unchanged.
        const QString script = file(QStringLiteral("scripts/sum.awk"), "BEGIN { x = 1 }\r\n");
        auto form = startEditing(script);
        test::Window w(*form);
        QCOMPARE(w.page(), EditorPageIndex);
        QCOMPARE(w.name()->text(), QStringLiteral("Script: ") + script);
        QCOMPARE(w.text(), QStringLiteral("BEGIN { x = 1 }\r\n"));
        QCOMPARE(w.language(), QStringLiteral("AWK"));
        QCOMPARE(form->editorPage()->editedFile(), script);
        QCOMPARE(form->editorPage()->editedApp(), 0);
        // Opening a script records its folder as LastScript.
        QCOMPARE(form->settings().LastScript, path(QStringLiteral("scripts")));
        QCOMPARE(form->focusWidget(), w.editor());
        // A new line gets the line end the file has.
        w.press(Qt::Key_End, Qt::ControlModifier);
        // Each character is sent with Key_unknown and its own text.
        for (const QChar c : QStringLiteral("END {}"))
            w.press(Qt::Key_unknown, {}, c);
        // Return inserts a line end and does not leave the page.
        w.press(Qt::Key_Return);
        QCOMPARE(w.page(), EditorPageIndex);
        QVERIFY(w.text().endsWith(QStringLiteral("END {}\r\n")));
    }

    void unreadableScriptKeepsTheExecutePage()
    {
        const QString script = file(QStringLiteral("scripts/gone.awk"), "x\n");
        writeSettings({app(QStringLiteral("AWK"), QStringLiteral("awk"), QStringLiteral("awk"))},
                      {script});
        auto form = start();
        test::Window w(*form);
        // Permissions are removed after the window starts, so only the load at Ctrl+E fails. Where
        // they are not enforced, for example when run as root, the test is skipped.
        QFile::setPermissions(script, {});
        test::PermissionsEnforced enforced;
        if (!enforced.enforced())
            QSKIP("file permissions do not bind here");
        // The error box is answered with OK. Its text must name the script, and the window must
        // stay on the execute page.
        test::ModalAnswer error(QMessageBox::Ok);
        w.press(Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(error.acted());
        QVERIFY(error.text().contains(script));
        QCOMPARE(w.page(), ExecutePageIndex);
    }

    void roundTripThroughThePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        // Three bodies times three kinds of line end give nine rows. The line end appears twice in
        // each, after the body and after "{ x }".
        const struct {
            const char* name;
            QByteArray bytes;
            const char* encoding;
        } bodies[] = {
            {"UTF-8", "print \"\xC3\xA4\xE2\x82\xAC\"", "UTF-8"},
            {"UTF-8 with mark", "\xEF\xBB\xBFprint \"\xC3\xA4\"", "UTF-8 with BOM"},
            {"Windows-1252", "print \"\xE4\x80\"", "Latin-1"},
        };
        const char* ends[][2] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
        for (const auto& b : bodies) {
            for (const auto& e : ends) {
                QTest::addRow("%s, %s", b.name, e[0])
                    << b.bytes + e[1] + "{ x }" + e[1] << QString::fromLatin1(b.encoding);
            }
        }
    }

    // Loading and saving without an edit gives back the same bytes.
    void roundTripThroughThePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        const QString script = file(QStringLiteral("scripts/x.awk"), bytes);
        auto form = startEditing(script);
        test::Window w(*form);
        // The encoding the file was read with is shown by name in the encoding box.
        QCOMPARE(w.encoding()->currentText(), encoding);
        const QString copy = path(QStringLiteral("copy.awk"));
        {
            // The answer has its own block, so it is gone before the file is compared. F2 here
            // opens the Save as dialog, and the script is saved under the new name.
            test::ModalAnswer save([&](QWidget* d) { test::ChooseInFileDialog(d, copy); });
            w.press(Qt::Key_F2);
            QVERIFY(save.acted());
        }
        // A save without edits gives the same bytes back: the byte order mark, the line ends and
        // the encoding are all kept.
        QCOMPARE(test::ReadFile(copy), bytes);
        // After Save as, the editor works on the copy, not on the file it loaded.
        QCOMPARE(w.name()->text(), QStringLiteral("Script: ") + copy);
        QCOMPARE(form->editorPage()->editedFile(), copy);
    }

    void utf16ScriptIsSavedAsUtf8()
    {
        // UTF-16 text with its byte order mark. The length is given because the bytes contain
        // zeros, and a QByteArray built from a char pointer alone would stop at the first one.
        const QString script =
            file(QStringLiteral("scripts/w.awk"), QByteArray("\xFF\xFE{\0\xAC\x20}\0\n\0", 10));
        auto form = startEditing(script);
        test::Window w(*form);
        QCOMPARE(w.text(), QStringLiteral("{€}\n"));
        // The encoding box has no UTF-16 entry, so the script shows as UTF-8, and saving writes
        // UTF-8 without a mark.
        QCOMPARE(w.encoding()->currentText(), QStringLiteral("UTF-8"));
        QVERIFY(form->editorPage()->saveScriptFile(script));
        QCOMPARE(test::ReadFile(script), QByteArray("{\xE2\x82\xAC}\n"));
    }

    void latin1Save_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<test::ModalAnswer::Action>>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("encodingAfter");
        // A name without a folder; the save dialog opens in the script's folder, so the copy lands
        // there.
        const QString copy = QStringLiteral("copy.awk");
        const QString question = QStringLiteral(
            "Latin-1 cannot hold every character of the script.\nSave it as UTF-8 instead?");
        // A character that Latin-1 can hold needs only the file dialog. One that it cannot hold
        // adds the question whether to save as UTF-8 instead.
        QTest::addRow("euro fits") << QStringLiteral("€") << QList{SaveAs(copy)}
                                   << QStringList{QStringLiteral("Save script as")}
                                   << QByteArray("\x80x\n") << QStringLiteral("Latin-1");
        QTest::addRow("omega, saved as UTF-8")
            << QStringLiteral("Ω") << QList{SaveAs(copy), Answer(QMessageBox::Yes)}
            << QStringList{QStringLiteral("Save script as"), question} << QByteArray("\xCE\xA9x\n")
            << QStringLiteral("UTF-8");
        // No writes nothing, leaves the box on Latin-1 and keeps the editor marked modified.
        QTest::addRow("omega, not saved")
            << QStringLiteral("Ω") << QList{SaveAs(copy), Answer(QMessageBox::No)}
            << QStringList{QStringLiteral("Save script as"), question} << QByteArray()
            << QStringLiteral("Latin-1");
    }

    void latin1Save()
    {
        QFETCH(QString, typed);
        QFETCH(QList<test::ModalAnswer::Action>, answers);
        QFETCH(QStringList, questions);
        QFETCH(QByteArray, written);
        QFETCH(QString, encodingAfter);
        const QString script = file(QStringLiteral("scripts/l.awk"), "x\n");
        auto form = startEditing(script);
        test::Window w(*form);
        // Latin-1 is chosen by its text in the box, so a change to the order of the entries does
        // not break the test.
        w.encoding()->setCurrentIndex(w.encoding()->findText(QStringLiteral("Latin-1")));
        w.editor()->setFocus();
        // TypeText is used because QTest's keyClicks may not be able to type Ω.
        TypeText(w.editor(), typed);
        // The save dialog starts in the script's folder, where the name typed is saved.
        const QString copy = path(QStringLiteral("scripts/copy.awk"));
        ModalChain chain(answers);
        w.press(Qt::Key_F2);
        QCOMPARE(chain.texts, questions);
        QCOMPARE(QFile::exists(copy), !written.isEmpty());
        if (!written.isEmpty())
            QCOMPARE(test::ReadFile(copy), written);
        QCOMPARE(w.encoding()->currentText(), encodingAfter);
        // The editor stays modified exactly when nothing was written.
        QCOMPARE(w.editor()->isModified(), written.isEmpty());
        // In every row the loaded script keeps its own bytes: only the copy is written.
        QCOMPARE(test::ReadFile(script), QByteArray("x\n"));
    }

    void leaveEditor_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<Leave>("leave");
        QTest::addColumn<QList<test::ModalAnswer::Action>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("pageAfter");
        QTest::addColumn<QByteArray>("scriptAfter");
        QTest::addColumn<QByteArray>("newScriptAfter");
        QTest::addColumn<QString>("pickerAfter");

        const QString s = QStringLiteral("s.awk");
        const QString n = QStringLiteral("n.awk");
        using Actions = QList<test::ModalAnswer::Action>;
        // Six cases for each way out, twelve rows in all.
        for (const Leave leave : {Leave::Back, Leave::Use}) {
            const bool use = leave == Leave::Use;
            const char* how = use ? "Use" : "Back";
            // An unchanged script leaves without any question.
            QTest::addRow("%s, unchanged", how)
                << Start::Unchanged << leave << Actions{} << 0 << ExecutePageIndex
                << QByteArray("old\n") << QByteArray() << s;
            QTest::addRow("%s, modified, saved", how)
                << Start::Modified << leave << Actions{Answer(QMessageBox::Yes)} << 1
                << ExecutePageIndex << QByteArray("new old\n") << QByteArray() << s;
            QTest::addRow("%s, modified, not saved", how)
                << Start::Modified << leave << Actions{Answer(QMessageBox::No)} << 1
                << ExecutePageIndex << QByteArray("old\n") << QByteArray() << s;
            // A script never saved needs Save as after Yes. The name n.awk lands in the
            // application's folder, which is the temporary root. Use then selects the new script
            // in the picker, while Back keeps s.awk.
            QTest::addRow("%s, never saved, saved", how)
                << Start::NeverSaved << leave << Actions{Answer(QMessageBox::Yes), SaveAs(n)} << 2
                << ExecutePageIndex << QByteArray("old\n") << QByteArray("new") << (use ? n : s);
            // Cancelling the Save as dialog stays on the editor page, and nothing is written.
            QTest::addRow("%s, never saved, save cancelled", how)
                << Start::NeverSaved << leave << Actions{Answer(QMessageBox::Yes), Cancel()} << 2
                << EditorPageIndex << QByteArray("old\n") << QByteArray() << s;
            QTest::addRow("%s, never saved, not saved", how)
                << Start::NeverSaved << leave << Actions{Answer(QMessageBox::No)} << 1
                << ExecutePageIndex << QByteArray("old\n") << QByteArray() << s;
        }
    }

    // Back and Use ask before a change is lost, save where asked, and Use hands the script to
    // the execute page; a script that was never saved gets a file through Save as first.
    void leaveEditor()
    {
        QFETCH(Start, start);
        QFETCH(Leave, leave);
        QFETCH(QList<test::ModalAnswer::Action>, answers);
        QFETCH(int, questions);
        QFETCH(int, pageAfter);
        QFETCH(QByteArray, scriptAfter);
        QFETCH(QByteArray, newScriptAfter);
        QFETCH(QString, pickerAfter);

        const QString script = file(QStringLiteral("scripts/s.awk"), "old\n");
        // A new script is offered its application's folder.
        const QString newScript = path(QStringLiteral("n.awk"));
        auto form = startEditing(script);
        test::Window w(*form);
        QCOMPARE(w.page(), EditorPageIndex);
        if (start == Start::NeverSaved) {
            // For a new script, the loaded one is closed first and Ctrl+N is pressed on the
            // execute page.
            w.click("bbCloseEditor");
            w.press(Qt::Key_N, Qt::ControlModifier);
            QCOMPARE(w.page(), EditorPageIndex);
            QTest::keyClicks(w.editor(), QStringLiteral("new"));
        } else if (start == Start::Modified) {
            w.editor()->setFocus();
            // Text typed at the caret, which sits at the start, gives "new old\n" when saved.
            QTest::keyClicks(w.editor(), QStringLiteral("new "));
        }
        // The chain is armed before the key that opens its first dialog.
        ModalChain chain(answers);
        if (leave == Leave::Use)
            w.press(Qt::Key_F10);
        else
            w.press(Qt::Key_Escape);
        QCOMPARE(chain.answered(), qsizetype(questions));
        if (questions > 0)
            QCOMPARE(chain.texts.first(), QStringLiteral("Save modified script?"));
        QCOMPARE(w.page(), pageAfter);
        QCOMPARE(test::ReadFile(script), scriptAfter);
        QCOMPARE(QFile::exists(newScript), !newScriptAfter.isEmpty());
        if (!newScriptAfter.isEmpty())
            QCOMPARE(test::ReadFile(newScript), newScriptAfter);
        // The picker shows which script the execute page holds after leaving.
        QCOMPARE(w.picker->currentText(), pickerAfter);
        // The keyboard is back on the control it left, never on Apply unasked.
        if (pageAfter == ExecutePageIndex)
            QCOMPARE(form->focusWidget(), form->findChild<QWidget*>(QStringLiteral("lvFiles")));
    }

    void scriptChangedOutsideIsNotOverwrittenUnasked_data()
    {
        QTest::addColumn<Outside>("change");
        QTest::addColumn<QMessageBox::StandardButton>("overwrite");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QByteArray>("scriptAfter");
        // Yes overwrites the changed file and No keeps theirs. Same bytes or a deleted file raise
        // no question, so the save writes the editor's text.
        QTest::newRow("rewritten, overwritten")
            << Outside::Rewritten << QMessageBox::Yes << true << QByteArray("new old\n");
        QTest::newRow("rewritten, kept")
            << Outside::Rewritten << QMessageBox::No << true << QByteArray("theirs\n");
        QTest::newRow("replaced, kept")
            << Outside::Replaced << QMessageBox::No << true << QByteArray("theirs\n");
        QTest::newRow("same bytes written again")
            << Outside::SameBytesAgain << QMessageBox::NoButton << false << QByteArray("new old\n");
        QTest::newRow("deleted") << Outside::Deleted << QMessageBox::NoButton << false
                                 << QByteArray("new old\n");
    }

    // Saving over a script that another program changed since it was loaded asks first; No
    // keeps both the file and the editor's text, and the page stays.
    void scriptChangedOutsideIsNotOverwrittenUnasked()
    {
        QFETCH(Outside, change);
        QFETCH(QMessageBox::StandardButton, overwrite);
        QFETCH(bool, asked);
        QFETCH(QByteArray, scriptAfter);

        const QString script = file(QStringLiteral("scripts/s.awk"), "old\n");
        auto form = startEditing(script);
        test::Window w(*form);
        QCOMPARE(w.page(), EditorPageIndex);
        w.editor()->setFocus();
        QTest::keyClicks(w.editor(), QStringLiteral("new "));
        // The file changes after the edit and before leaving, so the editor's last load no longer
        // matches the disk.
        ChangeOutside(script, change);
        // The first answer is Yes to "Save modified script?". The overwrite question follows only
        // in rows where it is expected.
        QList<test::ModalAnswer::Action> answers{Answer(QMessageBox::Yes)};
        if (asked)
            answers.append(Answer(overwrite));
        ModalChain chain(answers);
        w.press(Qt::Key_Escape);
        QCOMPARE(chain.answered(), answers.size());
        if (asked)
            QCOMPARE(chain.texts[1], ChangedQuestion(script));
        QCOMPARE(test::ReadFile(script), scriptAfter);
        // Only No keeps the page and the modified mark. Yes, and the rows that raise no question,
        // save and go back to the execute page.
        const bool kept = overwrite == QMessageBox::No;
        QCOMPARE(w.page(), kept ? EditorPageIndex : ExecutePageIndex);
        // In every row the editor's text is left as typed.
        QCOMPARE(w.text(), QStringLiteral("new old\n"));
        QCOMPARE(w.editor()->isModified(), kept);
    }

    // Saving as the loaded file asks too, after the file dialog's own question; once saved,
    // the editor's text is what the file holds, and the next save asks nothing more.
    void saveAsOntoTheChangedScript()
    {
        const QString script = file(QStringLiteral("scripts/s.awk"), "old\n");
        auto form = startEditing(script);
        test::Window w(*form);
        w.editor()->setFocus();
        QTest::keyClicks(w.editor(), QStringLiteral("new "));
        ChangeOutside(script, Outside::Rewritten);
        // Two rounds, No first, then Yes. Each opens three dialogs: the file dialog, its own Yes
        // to overwrite an existing file, then the changed question.
        for (const QMessageBox::StandardButton overwrite : {QMessageBox::No, QMessageBox::Yes}) {
            ModalChain chain({SaveAs(script), Answer(QMessageBox::Yes), Answer(overwrite)});
            w.press(Qt::Key_F2);
            QCOMPARE(chain.answered(), 3);
            QCOMPARE(chain.texts[2], ChangedQuestion(script));
            // No leaves the text unsaved, and Yes saves it.
            QCOMPARE(w.editor()->isModified(), overwrite == QMessageBox::No);
        }
        QCOMPARE(test::ReadFile(script), QByteArray("new old\n"));
        // The caret is still after "new ", so the new text goes before "old".
        QTest::keyClicks(w.editor(), QStringLiteral("more "));
        // Only the save question comes: once written, the file matches what the editor last saved,
        // so there is no changed question.
        ModalChain chain({Answer(QMessageBox::Yes)});
        w.press(Qt::Key_Escape);
        QCOMPARE(chain.answered(), 1);
        QCOMPARE(w.page(), ExecutePageIndex);
        QCOMPARE(test::ReadFile(script), QByteArray("new more old\n"));
    }

    void changedScriptIsOfferedOnReturn_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("textAfter");
        QTest::newRow("loaded again") << false << QMessageBox::Yes << QStringLiteral("theirs\n");
        QTest::newRow("kept") << false << QMessageBox::No << QStringLiteral("old\n");
        QTest::newRow("edited: saving asks")
            << true << QMessageBox::NoButton << QStringLiteral("new old\n");
    }

    // Coming back to the window after another program changed the script offers to load it
    // again, once, unless the editor holds changes of its own.
    void changedScriptIsOfferedOnReturn()
    {
        QFETCH(bool, edited);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, textAfter);
        const QString script = file(QStringLiteral("scripts/s.awk"), "old\n");
        auto form = startEditing(script);
        test::Window w(*form);
        if (edited) {
            w.editor()->setFocus();
            QTest::keyClicks(w.editor(), QStringLiteral("new "));
        }
        // A second window takes activation away, so that activating the form again counts as
        // coming back to it.
        QWidget other;
        const auto comeBack = [&] {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
            // The question, if any, is asked and answered in here.
            QCoreApplication::processEvents();
        };
        ChangeOutside(script, Outside::Rewritten);
        {
            // Where no answer is expected, an OK answer is still armed, so that an unexpected box
            // is caught rather than left blocking.
            test::ModalAnswer offer(answer == QMessageBox::NoButton ? QMessageBox::Ok : answer);
            comeBack();
            QCOMPARE(offer.acted(), !edited);
            if (!edited)
                QCOMPARE(offer.text(),
                         QStringLiteral("The file ") + script +
                             QStringLiteral(" was changed by another program.\nLoad it again?"));
        }
        // Yes loads "theirs", No keeps "old", and an edited text is left as typed.
        QCOMPARE(w.text(), textAfter);
        QCOMPARE(w.editor()->isModified(), edited);
        // A second return after the same change asks nothing: the offer is made once.
        test::ModalAnswer none(QMessageBox::Ok);
        comeBack();
        QVERIFY(!none.acted());
        // Neither the offer nor its answer writes the file.
        QCOMPARE(test::ReadFile(script), QByteArray("theirs\n"));
    }

    void closingTheWindowAsksForTheScript()
    {
        writeSettings({app(QStringLiteral("AWK"), QStringLiteral("awk"), QStringLiteral("awk"))});
        auto form = start();
        test::Window w(*form);
        w.press(Qt::Key_N, Qt::ControlModifier);
        QTest::keyClicks(w.editor(), QStringLiteral("x"));
        {
            // Closing with a modified new script: Yes opens Save as, and Cancel there stops the
            // close, so the window stays.
            ModalChain chain({Answer(QMessageBox::Yes), Cancel()});
            form->close();
            QCOMPARE(chain.answered(), 2);
        }
        QVERIFY(form->isVisible());
        {
            // No drops the text, and the window closes.
            ModalChain chain({Answer(QMessageBox::No)});
            form->close();
            QCOMPARE(chain.answered(), 1);
        }
        QVERIFY(!form->isVisible());
    }

    void questionCancelledKeepsTheText_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("answer");
        // Six ways out times three ways to cancel give eighteen rows.
        for (const char* way :
             {"Back button", "Escape", "Use", "Load", "Ctrl+Q", "window closed"}) {
            for (const char* answer : {"Cancel", "Escape", "close button"})
                QTest::addRow("%s, %s", way, answer)
                    << QString::fromLatin1(way) << QString::fromLatin1(answer);
        }
    }

    // Every way out of a modified script asks; Cancel, Escape and the box's close button go
    // back to the editor with nothing changed.
    void questionCancelledKeepsTheText()
    {
        QFETCH(QString, way);
        QFETCH(QString, answer);
        const QString script = file(QStringLiteral("scripts/s.awk"), "old\n");
        const QString other = file(QStringLiteral("scripts/other.awk"), "other\n");
        auto form = startEditing(script);
        test::Window w(*form);
        w.editor()->setFocus();
        QTest::keyClicks(w.editor(), QStringLiteral("new "));
        QList<test::ModalAnswer::Action> answers;
        // Load shows its file dialog first and asks the save question after a file is chosen.
        if (way == QStringLiteral("Load"))
            answers.append([&other](QWidget* d) { test::ChooseInFileDialog(d, other); });
        if (answer == QStringLiteral("Cancel"))
            answers.append(Answer(QMessageBox::Cancel));
        else if (answer == QStringLiteral("Escape"))
            answers.append([](QWidget* d) {
                // Escape goes to the box's focused button where it has one, else to the box.
                QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
            });
        else
            answers.append([](QWidget* d) { d->close(); });
        {
            ModalChain chain(answers);
            if (way == QStringLiteral("Back button"))
                w.click("bbCloseEditor");
            else if (way == QStringLiteral("Escape"))
                w.press(Qt::Key_Escape);
            else if (way == QStringLiteral("Use"))
                w.press(Qt::Key_F10);
            else if (way == QStringLiteral("Load"))
                w.press(Qt::Key_F2, Qt::ShiftModifier);
            else if (way == QStringLiteral("Ctrl+Q"))
                w.press(Qt::Key_Q, Qt::ControlModifier);
            else
                form->close();
            QCOMPARE(chain.answered(), answers.size());
            // Whatever came first, the last dialog is the save question, which was cancelled.
            QCOMPARE(chain.texts.last(), QStringLiteral("Save modified script?"));
        }
        QVERIFY(form->isVisible());
        QCOMPARE(w.page(), EditorPageIndex);
        QCOMPARE(w.text(), QStringLiteral("new old\n"));
        QVERIFY(w.editor()->isModified());
        QCOMPARE(w.name()->text(), QStringLiteral("Script: ") + script + QStringLiteral(" *"));
        QCOMPARE(form->editorPage()->editedFile(), script);
        QCOMPARE(test::ReadFile(script), QByteArray("old\n"));

        // Finally, Ctrl+Q with No quits without writing anything.
        ModalChain drop({Answer(QMessageBox::No)});
        w.press(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(drop.answered(), 1);
        QVERIFY(!form->isVisible());
        QCOMPARE(test::ReadFile(script), QByteArray("old\n"));
    }

    void loadAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QList<test::ModalAnswer::Action>>("answers");
        QTest::addColumn<QByteArray>("scriptAfter");
        using Actions = QList<test::ModalAnswer::Action>;
        QTest::newRow("unchanged") << false << Actions{} << QByteArray("a\n");
        QTest::newRow("saved") << true << Actions{Answer(QMessageBox::Yes)}
                               << QByteArray("changeda\n");
        QTest::newRow("dropped") << true << Actions{Answer(QMessageBox::No)} << QByteArray("a\n");
    }

    void loadAsksBeforeReplacing()
    {
        QFETCH(bool, modified);
        QFETCH(QList<test::ModalAnswer::Action>, answers);
        QFETCH(QByteArray, scriptAfter);
        const QString script = file(QStringLiteral("scripts/a.awk"), "a\n");
        const QString other = file(QStringLiteral("other/b.pl"), "b\n");
        auto form = startEditing(
            script, {app(QStringLiteral("AWK"), QStringLiteral("awk"), QStringLiteral("awk")),
                     app(QStringLiteral("Perl"), QStringLiteral("pl"), QStringLiteral("pl"))});
        test::Window w(*form);
        w.editor()->setFocus();
        if (modified)
            QTest::keyClicks(w.editor(), QStringLiteral("changed"));
        QString startFolder;
        // The file dialog comes first and its answer is put before the others. It also records the
        // folder where the dialog opened.
        answers.prepend([&](QWidget* d) {
            startFolder = static_cast<QFileDialog*>(d)->directory().absolutePath();
            test::ChooseInFileDialog(d, other);
        });
        ModalChain chain(answers);
        w.press(Qt::Key_F2, Qt::ShiftModifier);
        QStringList asked{QStringLiteral("Load script")};
        if (modified)
            asked.append(QStringLiteral("Save modified script?"));
        QCOMPARE(chain.texts, asked);
        // The load dialog opens in the folder of the script being edited.
        QCOMPARE(startFolder, path(QStringLiteral("scripts")));
        QCOMPARE(w.text(), QStringLiteral("b\n"));
        QVERIFY(!w.editor()->isModified());
        QCOMPARE(w.name()->text(), QStringLiteral("Script: ") + other);
        // The .pl file belongs to the second application, so the language and editedApp follow it.
        QCOMPARE(w.language(), QStringLiteral("Perl"));
        QCOMPARE(form->editorPage()->editedApp(), 1);
        // LastScript becomes the folder of the loaded file.
        QCOMPARE(form->settings().LastScript, path(QStringLiteral("other")));
        // Yes saves the text typed at the start, giving "changeda\n".
        QCOMPARE(test::ReadFile(script), scriptAfter);
    }

    void insertSample()
    {
        const QString script = file(QStringLiteral("scripts/a.awk"), "12\n");
        const QString sample = file(QStringLiteral("samples/s.awk"), "\xC3\xA4");
        auto form = startEditing(script);
        test::Window w(*form);
        w.editor()->setFocus();
        w.editor()->setCursorPosition(0, 1);
        // The samples that travel with the program, beside it in the build tree.
        const QString samples = DataFolder() + QStringLiteral("samples");
        QVERIFY2(QFileInfo(samples).isDir(), qPrintable(samples));
        QString startFolder;
        ModalChain chain({[&](QWidget* d) {
            startFolder = static_cast<QFileDialog*>(d)->directory().absolutePath();
            test::ChooseInFileDialog(d, sample);
        }});
        w.press(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(chain.texts, QStringList{QStringLiteral("Insert sample script")});
        // The dialog opens in the samples folder, even though the file chosen lies elsewhere.
        QCOMPARE(startFolder, QDir(samples).absolutePath());
        // The sample's text is inserted at the caret, between 1 and 2.
        QCOMPARE(w.text(), QStringLiteral("1ä2\n"));
        QVERIFY(w.editor()->isModified());
        QCOMPARE(w.name()->text(), QStringLiteral("Script: ") + script + QStringLiteral(" *"));
        // The editor still works on a.awk: inserting does not switch to the sample's file.
        QCOMPARE(form->editorPage()->editedFile(), script);
    }

    void highlighterByDefaultExtension_data()
    {
        QTest::addColumn<QString>("extensions");
        QTest::addColumn<QString>("defExt");
        QTest::addColumn<QString>("scriptExt");
        QTest::addColumn<QString>("language");
        // The language comes from the application's default extension, not from the script's. A
        // txt script of an AWK application is AWK, and an awk script of a text application has
        // none.
        QTest::addRow("awk") << "awk"
                             << "awk"
                             << "awk"
                             << "AWK";
        QTest::addRow("txt of an AWK application") << "awk,txt"
                                                   << "awk"
                                                   << "txt"
                                                   << "AWK";
        QTest::addRow("awk of a text application") << "txt,awk"
                                                   << "txt"
                                                   << "awk"
                                                   << "";
        QTest::addRow("cmd is batch") << "cmd"
                                      << "cmd"
                                      << "cmd"
                                      << "Batch";
        QTest::addRow("PL is Perl") << "PL"
                                    << "PL"
                                    << "PL"
                                    << "Perl";
        QTest::addRow("cgi is Perl") << "cgi"
                                     << "cgi"
                                     << "cgi"
                                     << "Perl";
        QTest::addRow("vbs") << "vbs"
                             << "vbs"
                             << "vbs"
                             << "VBScript";
        QTest::addRow("js") << "js"
                            << "js"
                            << "js"
                            << "JavaScript";
        QTest::addRow("py") << "py"
                            << "py"
                            << "py"
                            << "Python";
        // Without a default extension there is no lexer, and the language is empty.
        QTest::addRow("none") << ""
                              << ""
                              << "sh"
                              << "";
    }

    void highlighterByDefaultExtension()
    {
        QFETCH(QString, extensions);
        QFETCH(QString, defExt);
        QFETCH(QString, scriptExt);
        QFETCH(QString, language);
        const QString script = file(QStringLiteral("scripts/x.") + scriptExt, "x = 1\n");
        auto form = startEditing(script, {app(QStringLiteral("X"), extensions, defExt)});
        test::Window w(*form);
        QCOMPARE(w.page(), EditorPageIndex);
        QCOMPARE(w.language(), language);
        // Every style keeps the editor's fixed pitch.
        if (QsciLexer* lexer = w.editor()->lexer()) {
            // Styles 0 to 31 must each use a fixed-pitch font.
            for (int style = 0; style < 32; ++style)
                QVERIFY(test::IsMonospaced(lexer->font(style)));
        }
        // No token is marked with a background like that of an error's line; a token that the
        // lexer would have marked so stays readable on the plain background.
        if (QsciLexer* lexer = w.editor()->lexer()) {
            // Every style with a description among the first 128 is checked. The paper must not
            // look like an error mark. Where the lexer's own default paper would, the text must
            // differ from the paper by more than 60 in gray, on qGray's 0 to 255 scale: dark text
            // at 30 on white at 255 differs by 225.
            for (int style = 0; style < 128; ++style) {
                if (lexer->description(style).isEmpty())
                    continue;
                const QColor paper = lexer->paper(style);
                QVERIFY2(!LooksLikeErrorMark(paper), qPrintable(lexer->description(style)));
                if (LooksLikeErrorMark(lexer->defaultPaper(style)))
                    QVERIFY2(std::abs(qGray(lexer->color(style).rgb()) - qGray(paper.rgb())) > 60,
                             qPrintable(lexer->description(style)));
            }
        }
        // A new script of the selected script's application is highlighted as its scripts are.
        w.click("bbCloseEditor");
        w.press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w.language(), language);
    }

    void manualsMenu()
    {
        const QString first = file(QStringLiteral("a/guide.pdf"), "1");
        const QString quoted = file(QStringLiteral("b/c, d/ref.pdf"), "2");
        const QString same = file(QStringLiteral("e/guide.pdf"), "3");
        const QString missing = path(QStringLiteral("f/gone.pdf"));
        // The manuals are separated by commas, and the second is quoted because its path holds a
        // comma and a blank. The last file does not exist but still gets a menu entry.
        const QString manuals = first + u',' + u'"' + quoted + u'"' + u',' + same + u',' + missing;
        const QString script = file(QStringLiteral("scripts/a.awk"), "x\n");
        auto form = startEditing(script, {app(QStringLiteral("AWK"), QStringLiteral("awk"),
                                              QStringLiteral("awk"), manuals)});
        test::Window w(*form);
        QCOMPARE(w.menuTexts("pmManual"),
                 (QStringList{QStringLiteral("&Help text"), QStringLiteral("-"),
                              QStringLiteral("-"), QStringLiteral("1 guide.pdf"),
                              QStringLiteral("2 ref.pdf"), QStringLiteral("3 gone.pdf")}));

        {
            // UrlCatcher collects the URLs opened while it lives, so nothing is really opened.
            test::UrlCatcher catcher;
            w.chooseFromMenu("pmManual", Qt::Key_F1, {}, QStringLiteral("2 ref.pdf"));
            // The quoted entry opens as one file, with the quotes removed and the comma kept.
            QTRY_COMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(quoted)});
            w.chooseFromMenu("pmManual", Qt::Key_F1, {}, QStringLiteral("1 guide.pdf"));
            QTRY_COMPARE(catcher.urls.size(), 2);
            QCOMPARE(catcher.urls.last(), QUrl::fromLocalFile(first));
            {
                test::ModalAnswer error(QMessageBox::Ok);
                // A missing file shows an error naming it and opens no URL, so the count below
                // stays 2.
                w.chooseFromMenu("pmManual", Qt::Key_F1, {}, QStringLiteral("3 gone.pdf"));
                QTRY_VERIFY(error.acted());
                QCOMPARE(error.text(), QStringLiteral("File not found: ") + missing);
            }
            QCOMPARE(catcher.urls.size(), 2);
        }

        // A new script is of the same application, with the same manuals.
        const QStringList menu = w.menuTexts("pmManual");
        w.click("bbCloseEditor");
        w.press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w.menuTexts("pmManual"), menu);
    }

    void tabMenu()
    {
        const QString script = file(QStringLiteral("scripts/a.awk"), "x\n");
        auto form = startEditing(script);
        test::Window w(*form);
        // By default indenting uses spaces, Tab indents and new lines indent automatically.
        QCOMPARE(w.menuTexts("pmTabs"), (QStringList{QStringLiteral("Tab&width (2)"),
                                                     QStringLiteral("&Indent automatically"),
                                                     QStringLiteral("&Automatic tabs"),
                                                     QStringLiteral("&Fill tabs with spaces")}));
        QVERIFY(!w.editor()->indentationsUseTabs());
        QVERIFY(w.editor()->tabIndents());
        QVERIFY(w.editor()->autoIndent());
        // Choosing the entry turns filling tabs with spaces off, in the editor and in the
        // settings.
        w.chooseFromMenu("pmTabs", Qt::Key_T, Qt::ControlModifier,
                         QStringLiteral("&Fill tabs with spaces"));
        QTRY_VERIFY(w.editor()->indentationsUseTabs());
        QVERIFY(!form->settings().FillSpaces);
        // Turning automatic tabs off also stops Backspace from unindenting.
        w.chooseFromMenu("pmTabs", Qt::Key_T, Qt::ControlModifier,
                         QStringLiteral("&Automatic tabs"));
        QTRY_VERIFY(!w.editor()->tabIndents());
        QVERIFY(!w.editor()->backspaceUnindents());
        QVERIFY(!form->settings().SmartTabs);

        // A tab typed now is a tab character.
        w.editor()->setFocus();
        QTest::keyClick(w.editor(), Qt::Key_End);
        QTest::keyClick(w.editor(), Qt::Key_Tab);
        // With filling off, Tab at the end of the line inserts a real tab character.
        QCOMPARE(w.text(), QStringLiteral("x\t\n"));

        // The width is asked for in the numeric input dialog; Cancel changes nothing.
        for (const auto& [typed, button, width] :
             {std::tuple{"40", "CancelBtn", 2}, std::tuple{"8", "OKBtn", 8}}) {
            QString title;
            // Structured bindings cannot be captured by a lambda before C++20, hence the
            // init-captures.
            test::ModalAnswer ask([&, typed = typed, button = button](QWidget* d) {
                title = d->windowTitle();
                auto* field = d->findChild<QLineEdit*>(QStringLiteral("NumEdit"));
                QVERIFY(field);
                field->selectAll();
                QTest::keyClicks(field, QString::fromLatin1(typed));
                test::ClickButton(d, QString::fromLatin1(button));
            });
            w.chooseFromMenu("pmTabs", Qt::Key_T, Qt::ControlModifier,
                             QStringLiteral("Tab&width (%1)").arg(w.editor()->tabWidth()));
            QTRY_VERIFY(ask.acted());
            QCOMPARE(title, QStringLiteral("Tab setting"));
            QCOMPARE(w.editor()->tabWidth(), width);
            QCOMPARE(form->settings().TabWidth, width);
            QCOMPARE(w.menuTexts("pmTabs").first(), QStringLiteral("Tab&width (%1)").arg(width));
            // After the dialog closes, focus is back in the text.
            QTRY_COMPARE(form->focusWidget(), w.editor());
        }
    }

    void helpText()
    {
        // The help text travels with the program; the build puts it beside the tests too.
        const QString readme = DataFolder() + QStringLiteral("readme.txt");
        QVERIFY2(QFile::exists(readme), qPrintable(readme));
        const QString script = file(QStringLiteral("scripts/a.awk"), "x\n");
        auto form = startEditing(script);
        test::Window w(*form);
        w.chooseFromMenu("pmManual", Qt::Key_F1, {}, QStringLiteral("&Help text"));
        // The viewer is deleted whenever the test ends, even after a failed check, so the cleanup
        // check for no top-level windows passes.
        const auto viewerGoes = qScopeGuard([] { delete TextViewer(); });
        QTRY_VERIFY(TextViewer() && TextViewer()->isVisible());
        const auto* memo = TextViewer()->findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
        QVERIFY(memo);
        // The file may use CR LF line ends, so both texts are compared with LF and with outer
        // whitespace trimmed.
        QCOMPARE(memo->toPlainText().trimmed(),
                 QString::fromUtf8(test::ReadFile(readme))
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                     .trimmed());
    }

    void columnSelection()
    {
        const QString script = file(QStringLiteral("scripts/a.awk"), "abcd\nefgh\nijkl\n");
        auto form = startEditing(script);
        test::Window w(*form);
        w.editor()->setFocus();
        QTest::keyClick(w.editor(), Qt::Key_Right);
        w.press(Qt::Key_F4);
        QVERIFY(w.button("sbCol")->isChecked());
        QTest::keyClick(w.editor(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(w.editor(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(w.editor(), Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(w.editor()->SendScintilla(QsciScintilla::SCI_SELECTIONISRECTANGLE) != 0);
        w.editor()->copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("bc\nfg\n"));
        // Back to normal selection.
        w.click("sbCol");
        QVERIFY(!w.editor()->columnMode());
        QTest::keyClick(w.editor(), Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(w.editor()->SendScintilla(QsciScintilla::SCI_SELECTIONISRECTANGLE) == 0);
    }

    void caretLineIsRememberedPerScript()
    {
        const QString a = file(QStringLiteral("scripts/a.awk"), "1\n2\n3\n4\n5\n6\n");
        const QString b = file(QStringLiteral("scripts/b.awk"), "1\n2\n");
        auto form = startEditing(a);
        test::Window w(*form);
        w.editor()->setCursorPosition(4, 0);
        w.press(Qt::Key_Escape);
        form->executePage()->takeScript(b);
        w.press(Qt::Key_E, Qt::ControlModifier);
        int line = -1;
        int index = -1;
        w.editor()->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        w.press(Qt::Key_Escape);
        form->executePage()->takeScript(a);
        w.press(Qt::Key_E, Qt::ControlModifier);
        w.editor()->getCursorPosition(&line, &index);
        QCOMPARE(line, 4);
    }

    void clipboardButtons()
    {
        const QString script = file(QStringLiteral("scripts/a.awk"), "abc\n");
        auto form = startEditing(script);
        test::Window w(*form);
        // "ab" is cut, then pasted after "c". Copying "c" does not enter the undo history, so Undo
        // takes back the paste and Redo brings it back.
        w.editor()->setSelection(0, 0, 0, 2);
        w.click("sbCut");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab"));
        QCOMPARE(w.text(), QStringLiteral("c\n"));
        w.editor()->setCursorPosition(0, 1);
        w.click("sbPaste");
        QCOMPARE(w.text(), QStringLiteral("cab\n"));
        w.editor()->setSelection(0, 0, 0, 1);
        w.click("sbCopy");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("c"));
        w.editor()->undo();
        QCOMPARE(w.text(), QStringLiteral("c\n"));
        w.editor()->redo();
        QCOMPARE(w.text(), QStringLiteral("cab\n"));
    }

    void newScriptSavedWithoutExtension_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("language");
        // An empty filter keeps the dialog's default entry. Choosing the AWK entry gives .awk and
        // AWK highlighting, and the "all" entry falls back to the application's extension.
        QTest::newRow("entry of its application") << QString() << "wc.pl"
                                                  << "Perl";
        QTest::newRow("entry of another application") << "AWK scripts (*.awk)"
                                                      << "wc.awk"
                                                      << "AWK";
        QTest::newRow("all") << "all (*)"
                             << "wc.pl"
                             << "Perl";
    }

    // A new script is of the selected script's application: highlighted so, offered a name in
    // that application's folder, and a name typed without an extension gets the extension of
    // the chosen entry of the dialog, else of the application.
    void newScriptSavedWithoutExtension()
    {
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QFETCH(QString, language);
        ScriptApp awk = app(QStringLiteral("AWK"), QStringLiteral("awk"), QStringLiteral("awk"));
        awk.ScriptDir = path(QStringLiteral("awk"));
        ScriptApp perl = app(QStringLiteral("Perl"), QStringLiteral("pl"), QStringLiteral("pl"));
        perl.ScriptDir = path(QStringLiteral("perl"));
        // The selected script is a Perl script, so the new one is Perl. script.pl already exists,
        // so the proposed name is script2.pl.
        const QString selected = file(QStringLiteral("perl/old.pl"), "print 1;\n");
        file(QStringLiteral("perl/script.pl"), "taken\n");
        // The AWK folder is created so that both applications have an existing folder.
        QDir().mkpath(awk.ScriptDir);
        writeSettings({awk, perl}, {selected});
        auto form = start();
        test::Window w(*form);
        w.press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w.page(), EditorPageIndex);
        QCOMPARE(w.language(), QStringLiteral("Perl"));
        w.press(Qt::Key_unknown, {}, u'x');

        QString folder;
        QString proposed;
        test::ModalAnswer dialog([&](QWidget* d) {
            auto* files = static_cast<QFileDialog*>(d);
            folder = files->directory().absolutePath();
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            proposed = name->text();
            // The filter is chosen with the keyboard: Home, then Down until it matches or the list
            // ends, where the comparison fails.
            if (!filter.isEmpty()) {
                auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                types->setFocus();
                QTest::keyClick(types, Qt::Key_Home);
                while (types->currentText() != filter && types->currentIndex() + 1 < types->count())
                    QTest::keyClick(types, Qt::Key_Down);
                QCOMPARE(types->currentText(), filter);
            }
            // The name is given without an extension.
            test::ChooseInFileDialog(d, QStringLiteral("wc"));
        });
        w.press(Qt::Key_F2);
        QVERIFY(dialog.acted());
        QCOMPARE(folder, path(QStringLiteral("perl")));
        // The first free name.
        QCOMPARE(proposed, QStringLiteral("script2.pl"));
        const QString written = path(QStringLiteral("perl/") + saved);
        QCOMPARE(form->editorPage()->editedFile(), written);
        QCOMPARE(test::ReadFile(written), QByteArray("x"));
        // No file was written under the bare name.
        QVERIFY(!QFile::exists(path(QStringLiteral("perl/wc"))));
        // The language follows the extension the file was saved with.
        QCOMPARE(w.language(), language);
    }

    void keyboardInTheTextAndBack_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("leave");
        // Each row names the control that has focus, the Ctrl key that opens the editor, and the
        // key that leaves it.
        QTest::newRow("Ctrl+E from the file list, Back")
            << "lvFiles" << int(Qt::Key_E) << int(Qt::Key_Escape);
        QTest::newRow("Ctrl+N from the script picker, Back")
            << "coScript" << int(Qt::Key_N) << int(Qt::Key_Escape);
        QTest::newRow("Ctrl+E from the output, Use")
            << "DosWindow" << int(Qt::Key_E) << int(Qt::Key_F10);
        QTest::newRow("Ctrl+E from Apply, Use") << "bbApply" << int(Qt::Key_E) << int(Qt::Key_F10);
    }

    // The editor page takes the keyboard into the text, so Enter and letters edit the script;
    // Back and Use give it back to the control that had it.
    void keyboardInTheTextAndBack()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, leave);
        const QString script = file(QStringLiteral("scripts/s.awk"), "BEGIN { }\n");
        writeSettings({app(QStringLiteral("AWK"), QStringLiteral("awk"), QStringLiteral("awk"))},
                      {script});
        auto form = start();
        test::Window w(*form);
        auto* control = form->findChild<QWidget*>(focus);
        QVERIFY(control);
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        w.press(key, Qt::ControlModifier);
        QCOMPARE(w.page(), EditorPageIndex);
        QCOMPARE(form->focusWidget(), w.editor());
        const QString before = w.text();
        // y and then Return at the start of the text give "y\n" before the old text, so Return
        // edits instead of pressing a button.
        w.press(Qt::Key_unknown, {}, u'y');
        w.press(Qt::Key_Return);
        QCOMPARE(w.page(), EditorPageIndex);
        QCOMPARE(w.text(), QStringLiteral("y\n") + before);
        // Two undos take back both keys.
        w.press(Qt::Key_Z, Qt::ControlModifier);
        w.press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.text(), before);
        w.press(leave);
        QCOMPARE(w.page(), ExecutePageIndex);
        // Focus returns to the control that had it before the editor opened.
        QCOMPARE(form->focusWidget(), control);
    }

    // Every control of the tool bar, the encoding box among them, is reached with the keyboard;
    // Ctrl+Tab leaves the text, where Tab is typed. A click on a tool keeps the text's focus.
    void toolBarByKeyboard()
    {
        const QString script = file(QStringLiteral("scripts/a.awk"), "abc\n");
        auto form = startEditing(script);
        test::Window w(*form);
        QCOMPARE(form->focusWidget(), w.editor());
        // Ctrl+Tab leaves the text. The loop presses Tab until focus is back in the text, stopping
        // after 20 presses in case it never returns.
        w.press(Qt::Key_Tab, Qt::ControlModifier);
        QStringList reached;
        for (int i = 0; i < 20 && form->focusWidget() != w.editor(); ++i) {
            reached.append(form->focusWidget()->objectName());
            w.press(Qt::Key_Tab);
        }
        QCOMPARE(reached,
                 (QStringList{"sbLoad", "sbInsertSample", "sbSave", "sbCut", "sbCopy", "sbPaste",
                              "sbCol", "sbFind", "sbReplace", "sbNext", "sbTabs", "sbManual",
                              "sbPreview", "cbEncoding", "bbUseScript", "bbCloseEditor"}));
        // None of the Tab presses typed anything into the text.
        QCOMPARE(w.text(), QStringLiteral("abc\n"));
        // Ctrl+Shift+Tab leaves the text backwards, to the last control of the tool bar.
        w.press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form->focusWidget(), w.button("bbCloseEditor"));
        // Two Shift+Tabs step back past bbUseScript to the encoding box.
        w.press(Qt::Key_Tab, Qt::ShiftModifier);
        w.press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(form->focusWidget(), w.encoding());
        // Down selects the entry after UTF-8, which is UTF-8 with BOM.
        w.press(Qt::Key_Down);
        QCOMPARE(w.encoding()->currentText(), QStringLiteral("UTF-8 with BOM"));
        // Space on the focused column button turns column mode on.
        w.button("sbCol")->setFocus();
        w.press(Qt::Key_Space);
        QVERIFY(w.editor()->columnMode());
        w.editor()->setFocus();
        // A click on a tool leaves focus in the text.
        w.click("sbCopy");
        QCOMPARE(form->focusWidget(), w.editor());
    }

    void keysNeedTheirModifiers_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("pageAfter");
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const auto row = [](const char* name, const char* focus, int key, int modifiers,
                            const char* dialog, int pageAfter) {
            QTest::newRow(name) << QString::fromLatin1(focus) << key << modifiers
                                << QString::fromLatin1(dialog) << pageAfter;
        };
        row("F2", "syScript", Qt::Key_F2, 0, "Save script as", EditorPageIndex);
        row("Meta+F2", "syScript", Qt::Key_F2, Qt::MetaModifier, "Save script as", EditorPageIndex);
        row("Alt+F2", "syScript", Qt::Key_F2, Qt::AltModifier, "", EditorPageIndex);
        row("Shift+F2 in the encoding box", "cbEncoding", Qt::Key_F2, shift, "Load script",
            EditorPageIndex);
        row("Ctrl+Shift+F2", "syScript", Qt::Key_F2, ctrl | shift, "", EditorPageIndex);
        row("Ctrl+I in the encoding box", "cbEncoding", Qt::Key_I, ctrl, "Insert sample script",
            EditorPageIndex);
        row("Ctrl+Shift+I", "syScript", Qt::Key_I, ctrl | shift, "", EditorPageIndex);
        row("Escape in the encoding box", "cbEncoding", Qt::Key_Escape, 0, "", ExecutePageIndex);
        row("Shift+Escape", "syScript", Qt::Key_Escape, shift, "", EditorPageIndex);
        row("Ctrl+F10", "syScript", Qt::Key_F10, ctrl, "", EditorPageIndex);
    }

    // The editor's keys act from each of its controls, with no other modifier than Meta held.
    void keysNeedTheirModifiers()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, dialog);
        QFETCH(int, pageAfter);
        const QString script = file(QStringLiteral("scripts/a.awk"), "x\n");
        auto form = startEditing(script);
        test::Window w(*form);
        auto* target = form->findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        // Any dialog the key opens is cancelled, and its title is kept for the comparison.
        test::ModalAnswer answer(Cancel());
        w.press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(answer.acted(), !dialog.isEmpty());
        if (answer.acted())
            QCOMPARE(answer.title(), dialog);
        QCOMPARE(w.page(), pageAfter);
        // In every row the text is left unchanged.
        QCOMPARE(w.text(), QStringLiteral("x\n"));
    }

    void helpKeyOnEveryPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("execute") << ExecutePageIndex;
        QTest::newRow("editor") << EditorPageIndex;
        QTest::newRow("settings") << SettingsPageIndex;
    }

    // F1 shows the help text wherever the user is; the editor's F1 menu has it ready for Enter.
    void helpKeyOnEveryPage()
    {
        QFETCH(int, page);
        const QString script = file(QStringLiteral("scripts/a.awk"), "x\n");
        writeSettings({app(QStringLiteral("AWK"), QStringLiteral("awk"), QStringLiteral("awk"))},
                      {script});
        auto form = start();
        test::Window w(*form);
        if (page == EditorPageIndex)
            w.press(Qt::Key_E, Qt::ControlModifier);
        else if (page == SettingsPageIndex)
            w.press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.page(), page);
        const auto viewerGoes = qScopeGuard([] { delete TextViewer(); });
        // No viewer exists before F1, so the check below shows that F1 made it.
        QVERIFY(!TextViewer());
        w.press(Qt::Key_F1);
        // On the editor page F1 opens the manuals menu, and Return picks its first entry, the help
        // text.
        if (page == EditorPageIndex) {
            QMenu* manuals = w.menu("pmManual");
            QTRY_VERIFY(manuals->isVisible());
            QTest::keyClick(manuals, Qt::Key_Return);
        }
        QTRY_VERIFY(TextViewer() && TextViewer()->isVisible());
        const auto* memo = TextViewer()->findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
        // The help text names the program.
        QVERIFY(memo->toPlainText().contains(QStringLiteral("Korvex")));
        QCOMPARE(w.page(), page);
    }

    void toolBarHints()
    {
        writeSettings({app(QStringLiteral("AWK"), QStringLiteral("awk"), QStringLiteral("awk"))});
        auto form = start();
        test::Window w(*form);
        w.press(Qt::Key_N, Qt::ControlModifier);
        const char* const buttons[] = {"sbLoad",      "sbInsertSample", "sbSave", "sbCut",
                                       "sbCopy",      "sbPaste",        "sbCol",  "sbFind",
                                       "sbReplace",   "sbNext",         "sbTabs", "sbManual",
                                       "bbUseScript", "bbCloseEditor"};
        for (const char* name : buttons) {
            QAbstractButton* b = w.button(name);
            QVERIFY2(b, name);
            // Every tool bar button must have a tooltip.
            QVERIFY2(!b->toolTip().isEmpty(), name);
        }
        // The Save tooltip names its key, F2.
        QCOMPARE(w.button("sbSave")->toolTip(), QStringLiteral("Save script (F2)"));
        // The encoding box has exactly three entries.
        QCOMPARE(w.encoding()->count(), 3);
    }
};

KORVEX_TEST_MAIN(TestEditorPage)
#include "tst_editorpage.moc"
