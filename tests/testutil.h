// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ScriptApp.h"
#include "text/Failure.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace korvex {
class FileListView;
class MainForm;
class OutputView;
class RunResults;
struct Settings;
class ScriptEditor;
class ScriptPicker;
} // namespace korvex

namespace korvex::test {

/// Points HOME and the XDG folders into a fresh temporary folder for the whole test run,
/// so that no test reads or writes the real user's files.
class IsolatedHome {
public:
    IsolatedHome();
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

/// Writes the settings file a test starts from; a failed write fails the test.
void StoreSettings(const QString& path, const Settings& settings);

/// The message of a failed result, empty for a value: the text for QVERIFY2.
template <typename T> QString FailureText(const Expected<T>& result)
{
    return result ? QString() : result.error().message();
}

/// The isolated home of this test run.
const QString& HomePath();

/// Hides the machine's own default applications and desktop configuration: the test's
/// settings alone decide which editor or viewer is used.
void HideSystemDefaults();

/// Shows the window and waits until it is active, as a user's window would be.
void ShowActive(QWidget& window);

/// Makes the window the active one, as a user's click on it would, unless a dialog of the
/// program holds the keys.
void BringToFront(QWidget& window);

/// The settings file that a MainForm started by the test reads and writes.
QString IniPath();

/// Stores settings as the program's file and starts the window on them, active and, when a
/// size is given, of that size.
std::unique_ptr<MainForm> StartMainForm(const Settings& settings, QSize size = {});

/// Writes bytes to path, creating its folders; fails the test on error. Any file name can be
/// given, also one that is not valid UTF-8 (see DecodeBytes).
void WriteFile(const QString& path, const QByteArray& bytes);

/// The built program: $KORVEX_BINARY (set by CTest), else korvex beside the test.
QString KorvexBinary();

/// Starts a copy of the program offscreen with arguments and a settings file it can neither
/// read nor replace (a folder of that name below a fresh settings folder), asks it to quit
/// once its window is painted, and returns what it wrote on its error stream: the program's
/// message about the settings file, in the language it chose. Empty when it never painted.
QString SettingsErrorOnQuit(const QString& program, const QStringList& arguments);

/// Reads the whole file; any file name, as WriteFile; empty when it cannot be read.
QByteArray ReadFile(const QString& path);

/// Acts once on the next modal widget that becomes active after construction, from the event
/// loop, so a test can answer a dialog that the code under test runs with exec(). Keep the
/// object alive until that dialog has closed; acted() says whether it ran. Once the dialog is
/// closed, the window that was active at construction is active again, as a desktop makes it.
class ModalAnswer {
public:
    using Action = std::function<void(QWidget*)>;
    explicit ModalAnswer(Action act);
    /// Clicks the standard button of the message box or of the dialog's button box.
    explicit ModalAnswer(QMessageBox::StandardButton button);
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool acted() const { return m_acted; }
    /// Caption and, for a message box, text of the widget acted on.
    const QString& title() const { return m_title; }
    const QString& text() const { return m_text; }

private:
    void poll();

    Action m_act;
    QPointer<QWidget> m_before;
    QPointer<QWidget> m_window;
    QTimer m_timer;
    bool m_acted = false;
    int m_inactivePolls = 0;
    QString m_title;
    QString m_text;
};

/// Acts once on the next menu that pops up after construction, from the event loop: a button's
/// menu runs a loop of its own until it closes. Keep the object alive until then.
class MenuAnswer {
public:
    using Action = std::function<void(QMenu*)>;
    explicit MenuAnswer(Action act);
    MenuAnswer(const MenuAnswer&) = delete;
    MenuAnswer& operator=(const MenuAnswer&) = delete;

    bool acted() const { return m_acted; }

private:
    Action m_act;
    QTimer m_timer;
    bool m_acted = false;
};

/// Presses a key as the keyboard delivers it: to the window's focused control.
void Press(QWidget& window, int key, Qt::KeyboardModifiers modifiers = {});

/// Replaces the text of a field by typing into it.
void TypeInto(QWidget* field, const QString& text);

/// Answers Qt's own file dialog as a user does: puts the names (one, or several as
/// "\"a\" \"b\"") into its name field and presses Return there; fails the test when the
/// dialog neither takes them nor asks about them (whether to replace a file).
void ChooseInFileDialog(QWidget* dialog, const QString& names);

/// The gawk of this machine; empty when it has none.
QString Gawk();

/// An application whose program is found on the search path, its scripts in scriptDir.
ScriptApp App(const QString& name, const QString& program, const QString& extension,
              const QString& commandLine, const QString& scriptDir);

/// The main window as a user drives it: its controls found by their names as a user finds
/// them by sight, keys to the focused control, clicks with the mouse.
class Window {
public:
    explicit Window(MainForm& form);

    /// The page shown, in MainPage's order.
    int page() const;
    QAbstractButton* button(const char* objectName) const;
    void click(const char* objectName) const;
    void press(int key, Qt::KeyboardModifiers modifiers = {}) const;
    /// A key that types the character, to the focused control.
    void press(int key, Qt::KeyboardModifiers modifiers, QChar c) const;
    QMenu* menu(const char* objectName) const;
    /// The entries of the menu, "-" for a separator.
    QStringList menuTexts(const char* objectName) const;
    /// Opens the menu with its key and clicks the entry of that text with the mouse.
    void chooseFromMenu(const char* menuName, int key, Qt::KeyboardModifiers modifiers,
                        const QString& text) const;
    /// Opens the owner's context menu as a right click does and clicks its entry of that
    /// object name.
    void chooseFromContextMenu(QWidget* owner, const char* menuName, const char* entry) const;

    // The execute page.
    QStringList fileNames() const;
    QStringList scriptNames() const;
    void selectScript(const QString& name) const;
    /// The cells of the results table, row by row, as shown.
    QList<QStringList> resultRows() const;
    void clickResult(int row) const;
    /// Drags urls onto the file list and drops them there, as a file manager does.
    void drop(const QList<QUrl>& urls) const;
    /// Runs the selected script with F9 from Apply and waits for the report line.
    void run() const;
    /// Clicks Apply and returns the first line of the output, which for scripts that print
    /// their interpreter's name says which one ran them; or the message of a run that could
    /// not start.
    QString firstLineOfRun() const;
    /// Clicks the middle of the text of an output line, as a user clicks a link.
    void clickLine(qint64 line) const;

    // The editor page, which exists once it was first shown.
    ScriptEditor* editor() const;
    QLabel* name() const;
    QComboBox* encoding() const;
    QString text() const;
    /// The language the editor colours the script as; empty without colouring.
    QString language() const;
    int caretLine() const;
    bool lineInView(int line) const;

    // The settings page.
    QStringList appNames() const;
    /// The row of the selected application; -1 for none.
    int selectedApp() const;
    void clickApp(int row) const;

    MainForm& form;
    QStackedWidget* pages;
    FileListView* files;
    ScriptPicker* picker;
    QPushButton* apply;
    QPushButton* applyAll;
    OutputView* pane;
    RunResults* results;
    QLabel* progress;
    QTreeWidget* apps;
    QLineEdit* scriptDir;
    QLabel* scriptDirLabel;
    QLineEdit* filesDir;
    QLineEdit* textEditor;
    QSpinBox* bufSize;
    QSpinBox* wait;
    QPushButton* ok;
};

/// While alive, receives the file URLs the desktop is asked to open instead of the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher();
    ~UrlCatcher() override;

    QList<QUrl> urls;

public Q_SLOTS:
    void openUrl(const QUrl& url) { urls.append(url); }
};

/// The colours painted in the cell of the output view where position is, without their alpha.
QSet<QRgb> CellColours(OutputView& view, qint64 position);

/// True when the font draws every letter equally wide, judged by its advances: some monospaced
/// fonts (Noto Sans Mono) do not declare a fixed pitch.
bool IsMonospaced(const QFont& font);

/// True when a colour close to the pure one was painted: glyph edges are blended with paper.
bool HasColour(const QSet<QRgb>& colours, const QColor& pure);

/// The palette of a desktop colour scheme: "light" (Fusion's own), qt6ct's "darker" (the
/// grey 61,61,61 of its base) and "dusk" (a base of middle grey), "breeze dark" (KDE's).
QPalette SchemePalette(const QString& name);

/// Sets the application's palette, as a desktop does, and waits until every widget has taken
/// it (the change reaches widgets through the event loop).
void SetAppPalette(const QPalette& palette);

/// Clicks, with the mouse, the standard button of a message box or of a dialog's button box;
/// fails the test when there is none.
void ClickStandardButton(QWidget* dialog, QMessageBox::StandardButton button);

/// Clicks, with the mouse, the dialog's button of that object name; fails the test when missing.
void ClickButton(QWidget* dialog, const QString& objectName);

/// While alive, file permissions bind the calling thread even when it runs as root (the
/// capabilities that override them are dropped from this thread); enforced() says whether a
/// folder without write permission now really refuses new files.
class PermissionsEnforced {
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

    bool enforced() const { return m_enforced; }

private:
    bool m_dropped = false;
    bool m_enforced = false;
    quint32 m_savedEffective = 0;
};

/// While alive, files this process writes may not grow beyond limit bytes: writing past it
/// fails as on a full disk (EFBIG), without the signal that would end the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(quint64 limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    quint64 m_saved = 0;
    void (*m_handler)(int) = nullptr;
};

/// A folder on a tmpfs of the given size, mounted for the life of the object when this process
/// may mount (tests that need it skip where it may not).
class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    /// Why it could not be mounted.
    const QString& reason() const { return m_reason; }

    /// Writes the file "filler" until the disk refuses more.
    void fill() const;

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_reason;
};

} // namespace korvex::test

/// Like QTEST_MAIN, with the isolated home set up before the application object exists.
#define KORVEX_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        korvex::test::IsolatedHome home;                                                           \
        QApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
