// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testutil.h"

#include "core/Settings.h"
#include "mainwin/FileListView.h"
#include "mainwin/MainForm.h"
#include "mainwin/RunResults.h"
#include "mainwin/ScriptPicker.h"
#include "output/OutputView.h"
#include "platform/FileUtils.h"
#include "text/ByteText.h"
#include "widgets/Qsci.h"
#include "widgets/ScriptEditor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTreeWidget>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <linux/capability.h>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korvex::test {

namespace {
// Folder of the most recent IsolatedHome, read by HomePath and HideSystemDefaults; it stays empty
// until one has been constructed, so both need an IsolatedHome to exist first.
QString homePath;
}

// Points HOME and the XDG base folders at subfolders of a fresh temporary folder, so the program
// under test reads and writes settings, data, cache and state only there.
IsolatedHome::IsolatedHome() : m_path(m_dir.path())
{
    // Without its own home every later step would touch the real user's folders, so the run ends
    // here.
    if (!m_dir.isValid())
        qFatal("cannot create a temporary home folder");
    // Each entry pairs a variable with the suffix added to the temporary path; HOME takes the
    // folder itself, as its suffix is empty.
    const struct {
        const char* name;
        const char* sub;
    } folders[] = {{"HOME", ""},
                   {"XDG_CONFIG_HOME", "/.config"},
                   {"XDG_DATA_HOME", "/.local/share"},
                   {"XDG_CACHE_HOME", "/.cache"},
                   {"XDG_STATE_HOME", "/.local/state"},
                   {"XDG_RUNTIME_DIR", "/runtime"}};
    // Each folder is made, parents included, before its variable points at it, so code that
    // expects the folder to exist finds it.
    for (const auto& f : folders) {
        const QString p = m_path + QString::fromLatin1(f.sub);
        QDir().mkpath(p);
        qputenv(f.name, QFile::encodeName(p));
    }
    // The runtime folder is limited to the owner (mode 0700), the permissions Qt expects of
    // XDG_RUNTIME_DIR before it uses that folder without complaint.
    QFile::setPermissions(m_path + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A later IsolatedHome replaces this path for HomePath and HideSystemDefaults.
    homePath = m_path;
}

// Empty before any IsolatedHome was constructed.
const QString& HomePath() { return homePath; }

// Points the system-wide config and data search lists at an empty folder inside the isolated home,
// so lookups that fall back past the user folders find nothing outside it.
void HideSystemDefaults()
{
    const QString system = homePath + QStringLiteral("/system");
    QDir().mkpath(system);
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(system));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system));
}

void ShowActive(QWidget& window)
{
    window.show();
    BringToFront(window);
}

void BringToFront(QWidget& window)
{
    // This platform leaves no window in front once a dialog has closed, and tells so, as it
    // tells of an activation, only when its events are taken; it cannot wait for one either.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // With another modal widget up, this window would only compete with the dialog for the front,
    // so it is left as it is; an already active window needs nothing either.
    const QWidget* modal = QApplication::activeModalWidget();
    if (window.isActiveWindow() || (modal && modal != &window))
        return;
    window.activateWindow();
    // qWaitFor gives up after its default of five seconds; the warning leaves the test running,
    // and later checks show whether that mattered.
    if (!QTest::qWaitFor([&window] { return window.isActiveWindow(); }))
        qWarning("the window did not come to the front");
}

// A failed save marks the current test failed with the save's own message; the caller still goes
// on, as qFail does not return from it.
void StoreSettings(const QString& path, const Settings& settings)
{
    if (const Expected<void> saved = SaveSettings(path, settings); !saved)
        QTest::qFail(qPrintable(saved.error().message()), __FILE__, __LINE__);
}

// The settings file the program finds under the config folder IsolatedHome set; SettingsFilePath
// is given the folder with its trailing slash.
QString IniPath() { return SettingsFilePath(qEnvironmentVariable("XDG_CONFIG_HOME") + u'/'); }

// Settings are stored before the form is made, so that the form reads them as it starts; an
// invalid size, such as QSize(), keeps the size the form picks itself.
std::unique_ptr<MainForm> StartMainForm(const Settings& settings, QSize size)
{
    StoreSettings(IniPath(), settings);
    auto form = std::make_unique<MainForm>();
    if (size.isValid())
        form->resize(size);
    ShowActive(*form);
    return form;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first, so a path into folders that do not exist yet can still be
    // written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Through the system's bytes, so that any file name can be made (see DecodeBytes).
    FILE* stream = std::fopen(EncodeBytes(path).constData(), "wb");
    const auto size = static_cast<size_t>(bytes.size());
    // Counts as written only when every byte went out; a null stream from a failed open counts as
    // not written.
    bool written = stream && std::fwrite(bytes.constData(), 1, size, stream) == size;
    // fclose can fail while flushing buffered bytes, so its result decides too.
    if (stream && std::fclose(stream) != 0)
        written = false;
    // QFAIL returns from WriteFile only; the caller goes on with the test already failed.
    if (!written)
        QFAIL(qPrintable(QStringLiteral("cannot write ") + path));
}

QString KorvexBinary()
{
    // The test runner can name the binary in KORVEX_BINARY; otherwise the korvex next to the test
    // program is used.
    const QString fromCTest = qEnvironmentVariable("KORVEX_BINARY");
    return fromCTest.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/korvex")
                               : fromCTest;
}

// Starts the program with a fresh config folder, waits until its window has been painted, asks it
// to quit and returns everything it wrote to standard error, or an empty string when the window
// never came up.
QString SettingsErrorOnQuit(const QString& program, const QStringList& arguments)
{
    QTemporaryDir config;
    // The settings path is named after the program's base name, as in korvex giving korvex.ini,
    // and is made a folder, so that reading or writing the settings there must fail and the
    // program has an error to report.
    const QString settings =
        config.filePath(QFileInfo(program).completeBaseName() + QStringLiteral(".ini"));
    if (!QDir().mkpath(settings))
        return {};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these the program would take the locale of whoever runs the tests.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // This logging category writes "Flushing top level" to standard error when a window is drawn,
    // which the loop below waits for as the sign that the window is up.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess process;
    process.setProcessEnvironment(env);
    // Standard output goes nowhere, so no unread pipe can fill and stall the child.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    process.start(program, arguments);
    QByteArray errors;
    // Asked to quit only once the window is up, when the quit signals are handled.
    QDeadlineTimer deadline(60000);
    // Ends on the marker, on a minute without new output (such as after the process exited), or at
    // the deadline.
    while (!errors.contains("Flushing top level") && process.waitForReadyRead(60000) &&
           !deadline.hasExpired())
        errors += process.readAllStandardError();
    const bool painted = errors.contains("Flushing top level");
    // On Unix terminate sends SIGTERM; what the program writes while quitting is read after it has
    // finished.
    process.terminate();
    process.waitForFinished(60000);
    errors += process.readAllStandardError();
    // A painted run never gives an empty string, as its errors hold the marker; empty means the
    // window never came up.
    return painted ? QString::fromUtf8(errors) : QString();
}

QByteArray ReadFile(const QString& path)
{
    // Any read failure gives an empty array, so a missing file and an empty one look the same to
    // the caller.
    const Expected<QByteArray> bytes = ReadFileWhole(path);
    return bytes ? *bytes : QByteArray();
}

// The modal widget and active window at construction are remembered: that modal is never answered,
// and that window is brought back to the front afterwards. The timer's own object is the
// connection's context, so polling ends with the ModalAnswer.
ModalAnswer::ModalAnswer(Action act)
    : m_act(std::move(act)), m_before(QApplication::activeModalWidget()),
      m_window(QApplication::activeWindow())
{
    m_timer.setInterval(10);
    // Every 10 ms poll looks for a new modal dialog.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
    m_timer.start();
}

ModalAnswer::ModalAnswer(QMessageBox::StandardButton button)
    : ModalAnswer([button](QWidget* dialog) { ClickStandardButton(dialog, button); })
{
}

void ModalAnswer::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // Skips when no modal is up, when it is the one that was open at construction, or when it is
    // not shown yet.
    if (!modal || modal == m_before || !modal->isVisible())
        return;
    // Keys and focus belong to the active window; a platform that never activates it
    // still gets its answer after a while.
    if (!modal->isActiveWindow() && ++m_inactivePolls < 100)
        return;
    // Stopped before acting, so the dialog is answered once even when the action runs a nested
    // event loop in which the timer could fire again.
    m_timer.stop();
    m_acted = true;
    // Title and text are kept before the action, which may close or delete the dialog.
    m_title = modal->windowTitle();
    if (const auto* box = qobject_cast<QMessageBox*>(modal))
        m_text = box->text();
    // The QPointer becomes null if the action deleted the dialog, so the checks below never touch
    // a deleted widget.
    const QPointer<QWidget> guard(modal);
    m_act(modal);
    // An action that failed to close the dialog must not leave the test waiting forever.
    if (guard && guard->isVisible() && QTest::currentTestFailed()) {
        if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
            dialog->reject();
        else
            guard->close();
    }
    // This platform leaves no window active when a dialog closes, and a window's shortcuts
    // act only while it is active.
    if ((!guard || !guard->isVisible()) && m_window && m_window->isVisible() &&
        !m_window->isActiveWindow()) {
        BringToFront(*m_window);
    }
}

// Like ModalAnswer for popup menus: acts once on the first visible QMenu that is the active popup;
// another kind of popup, such as a combo box's list, is passed over.
MenuAnswer::MenuAnswer(Action act) : m_act(std::move(act))
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        m_timer.stop();
        m_acted = true;
        m_act(menu);
        // A failed action must not leave the menu's loop waiting forever.
        if (menu->isVisible() && QTest::currentTestFailed())
            menu->close();
    });
    m_timer.start();
}

// Colours of the character cell at a position: one cell is the width of "x" by the line spacing,
// which covers exactly one character only in a monospaced font (see IsMonospaced).
QSet<QRgb> CellColours(OutputView& view, qint64 position)
{
    const QImage image = view.viewport()->grab().toImage();
    const QFontMetrics metrics(view.font());
    // QRect from a point and a size has right = left + width - 1, so the inclusive loops below
    // take width by height pixels, for example x 0 to 7 and y 0 to 15 for an 8 by 16 cell.
    const QRect cell(view.pointOf(position),
                     QSize(metrics.horizontalAdvance(u'x'), metrics.lineSpacing()));
    QSet<QRgb> colours;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    }
    return colours;
}

bool IsMonospaced(const QFont& font)
{
    const QFontMetrics metrics(font);
    // A narrow and a wide letter of equal advance show a monospaced font.
    return metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'W');
}

bool HasColour(const QSet<QRgb>& colours, const QColor& want)
{
    // A colour matches when its summed channel differences stay under 200, which allows for
    // antialiased edges: against pure red (255, 0, 0), a pixel (200, 30, 10) differs by 55 + 30 +
    // 10 = 95 and matches.
    return std::any_of(colours.begin(), colours.end(), [&want](QRgb rgb) {
        const QColor c(rgb);
        return std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                   std::abs(c.blue() - want.blue()) <
               200;
    });
}

QPalette SchemePalette(const QString& name)
{
    // "light" is the Fusion style's own palette; every other name comes from the table below.
    if (name == u"light") {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion->standardPalette();
    }
    // The colours of every palette role in QPalette::ColorRole order, as qt6ct's scheme files
    // list them.
    const QHash<QString, const char*> schemes = {
        {QStringLiteral("darker"),
         "#ffffff #424245 #979797 #5e5c5b #302f2e #4a4947 #ffffff #ffffff #ffffff #3d3d3d #222020 "
         "#e7e4e0 #12608a #f9f9f9 #0986d3 #a70b06 #5c5b5a #ffffff #3f3f36 #ffffff #ffffff"},
        {QStringLiteral("dusk"),
         "#000000 #7f7f7f #ffffff #cbc7c4 #7f7f7f #b8b5b2 #000000 #ffffff #000000 #7f7f7f #7f7f7f "
         "#707070 #308cc6 #ffffff #0000ff #ff00ff #7f7f7f #000000 #7f7f7f #000000 #000000"},
        {QStringLiteral("breeze dark"),
         "#fcfcfc #31363b #40464c #363b40 #191b1d #25292c #fcfcfc #ffffff #fcfcfc #1b1e20 #2a2e32 "
         "#000000 #3daee9 #fcfcfc #1d99f3 #9b59b6 #232629 #000000 #31363b #fcfcfc #a1a9b1"},
    };
    // An unknown name gives a null string, which splits into a single empty item, so it fails the
    // count check like a malformed entry.
    const QStringList colours = QString::fromLatin1(schemes.value(name)).split(u' ');
    if (colours.size() != QPalette::NColorRoles)
        qFatal("no colour scheme %s", qPrintable(name));
    QPalette palette;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        // NoRole takes no colour, but its slot in the list is still used, which keeps each list
        // index equal to its role number.
        if (role != QPalette::NoRole)
            palette.setColor(QPalette::All, QPalette::ColorRole(role), QColor(colours[role]));
    }
    return palette;
}

void SetAppPalette(const QPalette& palette)
{
    QApplication::setPalette(palette);
    // The window colour, which no widget sets for itself, shows that a widget took the palette.
    const auto taken = [window = palette.color(QPalette::Active, QPalette::Window)] {
        const QWidgetList widgets = QApplication::allWidgets();
        return std::all_of(widgets.cbegin(), widgets.cend(), [&window](const QWidget* w) {
            return w->palette().color(QPalette::Active, QPalette::Window) == window;
        });
    };
    QTRY_VERIFY(taken());
}

void ClickStandardButton(QWidget* dialog, QMessageBox::StandardButton button)
{
    QAbstractButton* target = nullptr;
    // A message box's own buttons come first; other dialogs use their first button box, with the
    // message box button cast to the button box enum, whose values Qt keeps the same.
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        target = box->button(button);
    else if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        target = buttons->button(static_cast<QDialogButtonBox::StandardButton>(button));
    if (!target)
        QFAIL(qPrintable(QStringLiteral("no such button in ") + dialog->windowTitle()));
    // A file dialog enables its button once it has looked up the typed name, which takes a
    // while on a loaded machine; a click before that does nothing and the dialog stays.
    QTRY_VERIFY_WITH_TIMEOUT(target->isEnabled(), 10000);
    QTest::mouseClick(target, Qt::LeftButton);
}

void ClickButton(QWidget* dialog, const QString& objectName)
{
    // Found by object name among all the dialog's descendants; QFAIL returns from ClickButton
    // only.
    auto* target = dialog->findChild<QAbstractButton*>(objectName);
    if (!target)
        QFAIL(qPrintable(QStringLiteral("no button ") + objectName + QStringLiteral(" in ") +
                         dialog->windowTitle()));
    QTest::mouseClick(target, Qt::LeftButton);
}

void Press(QWidget& window, int key, Qt::KeyboardModifiers modifiers)
{
    // A user types into the window in front, and its shortcuts act only while it is. An open
    // list or menu takes the keys itself.
    if (!QApplication::activePopupWidget())
        BringToFront(window);
    // Keys go to the focused widget, as a user's would; without one, to the window itself.
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

void TypeInto(QWidget* field, const QString& text)
{
    // The field's old text is selected and deleted before typing, so the new text replaces it; a
    // widget that is neither a line edit nor a spin box only gets Delete at its caret.
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

void ChooseInFileDialog(QWidget* dialog, const QString& names)
{
    auto* files = qobject_cast<QFileDialog*>(dialog);
    QVERIFY2(files, "not a file dialog");
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    // While the field lacks the focus, the dialog replaces its text with the files selected in
    // its list, and keeps files selected before in what it returns.
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    // Set whole: typing opens the name completer's list, which would take the next click.
    name->setText(names);
    // The Open or Save button follows the dialog's look-up of the names in the background, late
    // on a loaded machine, and a click before then does nothing; Return in the name field
    // accepts what it names, looked up at once. Either is tried again only while it changed
    // nothing: a question the dialog asked, such as whether to replace a file, has its answer.
    auto* buttons = files->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QAbstractButton* take =
        buttons->button(files->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                       : QDialogButtonBox::Save);
    QVERIFY(take);
    // Guards against the dialog being deleted while the loop runs.
    const QPointer<QFileDialog> open(files);
    bool asked = false;
    // Any window other than the dialog taking focus counts as a question asked, and no further
    // click or Return is sent; the lambda holds a reference to a local, so it is disconnected
    // below before that local ends.
    const QMetaObject::Connection question = QObject::connect(
        qApp, &QGuiApplication::focusWindowChanged, files,
        [&asked, files](QWindow* now) { asked = asked || (now && now != files->windowHandle()); });
    // At most twenty seconds overall; each pass waits up to two seconds for the button to become
    // enabled and presses Return in the name field instead if it does not.
    QDeadlineTimer deadline(20000);
    while (open && open->isVisible() && !asked && !deadline.hasExpired()) {
        if (QTest::qWaitFor([take] { return take->isEnabled(); }, 2000))
            QTest::mouseClick(take, Qt::LeftButton);
        else
            QTest::keyClick(name, Qt::Key_Return);
    }
    QObject::disconnect(question);
    // Passes when the dialog closed, was deleted or asked a question.
    QVERIFY2(!open || !open->isVisible() || asked,
             qPrintable(QStringLiteral("the file dialog stays open on ") + names));
}

// Empty when gawk is not on PATH.
QString Gawk() { return QStandardPaths::findExecutable(QStringLiteral("gawk")); }

// The program is looked up on PATH, giving an empty path when it is not installed; the one
// extension serves both as the list and as the default.
ScriptApp App(const QString& name, const QString& program, const QString& extension,
              const QString& commandLine, const QString& scriptDir)
{
    ScriptApp a;
    a.Name = name;
    a.Path = QStandardPaths::findExecutable(program);
    a.Extensions = a.DefExt = extension;
    a.ScriptDir = scriptDir;
    a.CmdLine = commandLine;
    return a;
}

// Each widget is found once by object name and is null when the form has none of that name;
// editor, name and encoding are looked up at each call instead.
Window::Window(MainForm& f)
    : form(f), pages(f.findChild<QStackedWidget*>(QStringLiteral("pcMain"))),
      files(f.findChild<FileListView*>(QStringLiteral("lvFiles"))),
      picker(f.findChild<ScriptPicker*>(QStringLiteral("coScript"))),
      apply(f.findChild<QPushButton*>(QStringLiteral("bbApply"))),
      applyAll(f.findChild<QPushButton*>(QStringLiteral("bbApplyAll"))),
      pane(f.findChild<OutputView*>(QStringLiteral("DosWindow"))),
      results(f.findChild<RunResults*>(QStringLiteral("lvResults"))),
      progress(f.findChild<QLabel*>(QStringLiteral("laProgress"))),
      apps(f.findChild<QTreeWidget*>(QStringLiteral("lvApps"))),
      scriptDir(f.findChild<QLineEdit*>(QStringLiteral("edScriptDir"))),
      scriptDirLabel(f.findChild<QLabel*>(QStringLiteral("laScriptDir"))),
      filesDir(f.findChild<QLineEdit*>(QStringLiteral("edFilesDir"))),
      textEditor(f.findChild<QLineEdit*>(QStringLiteral("edTextEditor"))),
      bufSize(f.findChild<QSpinBox*>(QStringLiteral("udBufSize"))),
      wait(f.findChild<QSpinBox*>(QStringLiteral("udWait"))),
      ok(f.findChild<QPushButton*>(QStringLiteral("bbSetOK")))
{
}

int Window::page() const { return pages->currentIndex(); }

ScriptEditor* Window::editor() const
{
    return form.findChild<ScriptEditor*>(QStringLiteral("syScript"));
}

QLabel* Window::name() const { return form.findChild<QLabel*>(QStringLiteral("laScriptName")); }

QComboBox* Window::encoding() const
{
    return form.findChild<QComboBox*>(QStringLiteral("cbEncoding"));
}

QAbstractButton* Window::button(const char* objectName) const
{
    return form.findChild<QAbstractButton*>(QString::fromLatin1(objectName));
}

void Window::click(const char* objectName) const
{
    QAbstractButton* b = button(objectName);
    // QVERIFY2 returns from click only; the caller goes on with the test failed.
    QVERIFY2(b, objectName);
    QTest::mouseClick(b, Qt::LeftButton);
}

void Window::press(int key, Qt::KeyboardModifiers modifiers) const { Press(form, key, modifiers); }

// Unlike the two-argument press, sends the given character as the event's text and does not bring
// the window to the front first.
void Window::press(int key, Qt::KeyboardModifiers modifiers, QChar c) const
{
    QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
    QTest::sendKeyEvent(QTest::Click, target, static_cast<Qt::Key>(key), QString(c), modifiers);
}

QMenu* Window::menu(const char* objectName) const
{
    return form.findChild<QMenu*>(QString::fromLatin1(objectName));
}

QStringList Window::menuTexts(const char* objectName) const
{
    QStringList texts;
    for (QAction* a : menu(objectName)->actions())
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Opens the menu with its key, then clicks the entry whose QAction text equals the given text as
// it stands, mnemonic ampersands included.
void Window::chooseFromMenu(const char* menuName, int key, Qt::KeyboardModifiers modifiers,
                            const QString& text) const
{
    press(key, modifiers);
    QMenu* m = menu(menuName);
    QVERIFY2(m, menuName);
    QTRY_VERIFY(m->isVisible());
    for (QAction* a : m->actions()) {
        if (a->text() == text) {
            QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + text));
}

void Window::chooseFromContextMenu(QWidget* owner, const char* menuName, const char* entry) const
{
    // The event is sent straight to the owner at (5, 5) inside it, as a right click there would
    // deliver it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            owner->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(owner, &event);
    QMenu* m = menu(menuName);
    QVERIFY2(m, menuName);
    QTRY_VERIFY(m->isVisible());
    // The entry is found by the action's object name, not its text; the wait afterwards ensures
    // the menu has closed before the test goes on.
    auto* action = m->findChild<QAction*>(QString::fromLatin1(entry));
    QVERIFY2(action, entry);
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(action).center());
    QTRY_VERIFY(!m->isVisible());
}

QStringList Window::fileNames() const
{
    QStringList names;
    for (int i = 0; i < files->count(); ++i)
        names.append(files->text(i, 0));
    return names;
}

QStringList Window::scriptNames() const
{
    QStringList names;
    for (int i = 0; i < picker->count(); ++i)
        names.append(picker->itemText(i));
    return names;
}

void Window::selectScript(const QString& scriptName) const
{
    picker->setCurrentIndex(picker->findText(scriptName));
}

// The display text of every cell, row by row, in the order the model holds them.
QList<QStringList> Window::resultRows() const
{
    QList<QStringList> rows;
    const QAbstractItemModel* model = results->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells.append(model->index(row, column).data().toString());
        rows.append(cells);
    }
    return rows;
}

void Window::clickResult(int row) const
{
    const QModelIndex index = results->model()->index(row, 0);
    QVERIFY(index.isValid());
    // Scrolled into view first, so the row's visual rectangle lies inside the viewport that is
    // clicked.
    results->scrollTo(index);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualRect(index).center());
}

void Window::drop(const QList<QUrl>& urls) const
{
    QMimeData mime;
    mime.setUrls(urls);
    // A drag enter must be accepted before a drop, as in a real drag; both go to the file list's
    // viewport at (10, 10).
    QWidget* target = files->viewport();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QVERIFY(dropped.isAccepted());
}

void Window::run() const
{
    // F9 goes to the focused widget, so the apply button gets the focus first; the run then counts
    // as done once the pane shows either the error or the success text, within twenty seconds.
    apply->setFocus();
    press(Qt::Key_F9);
    QTRY_VERIFY_WITH_TIMEOUT(pane->text().contains(QStringLiteral("Error processing script")) ||
                                 pane->text().contains(QStringLiteral("successfully")),
                             20000);
}

QString Window::firstLineOfRun() const
{
    // A run that cannot start says why in a message box instead, which is answered and told.
    const ModalAnswer refusal(QMessageBox::Ok);
    QTest::mouseClick(apply, Qt::LeftButton);
    const auto reported = [this, &refusal] {
        return refusal.acted() ||
               pane->text().contains(QStringLiteral("Error processing script")) ||
               pane->text().contains(QStringLiteral("successfully"));
    };
    // QTRY_VERIFY returns on failure; inside the lambda it returns from the lambda only, so this
    // function still returns a value.
    [&reported] { QTRY_VERIFY_WITH_TIMEOUT(reported(), 20000); }();
    // The message box's text when one came, otherwise the pane's first line.
    return refusal.acted() ? refusal.text() : pane->text().section(u'\n', 0, 0);
}

void Window::clickLine(qint64 line) const
{
    const QFontMetrics metrics(pane->font());
    const qint64 start = pane->document()->store().lineStart(line);
    // Middle byte of the line, such as 105 for a line from 100 to 110; the click lands half a line
    // below that byte's point and one pixel right of it.
    const qint64 middle = start + (pane->document()->store().lineEnd(line) - start) / 2;
    pane->showLine(line);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {},
                      pane->pointOf(middle) + QPoint(1, metrics.lineSpacing() / 2));
}

QString Window::text() const { return QString::fromUtf8(editor()->scriptText()); }

QString Window::language() const
{
    return editor()->lexer() ? QString::fromLatin1(editor()->lexer()->language()) : QString();
}

int Window::caretLine() const
{
    int line = 0;
    int index = 0;
    editor()->getCursorPosition(&line, &index);
    // Scintilla counts lines from zero; tests count from one.
    return line + 1;
}

bool Window::lineInView(int line) const
{
    const int first = editor()->firstVisibleLine();
    const auto shown = int(editor()->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
    return line - 1 >= first && line - 1 < first + shown;
}

QStringList Window::appNames() const
{
    QStringList list;
    for (int i = 0; i < apps->topLevelItemCount(); ++i)
        list.append(apps->topLevelItem(i)->text(0));
    return list;
}

int Window::selectedApp() const
{
    const auto selected = apps->selectedItems();
    // -1 when no app is selected.
    return selected.isEmpty() ? -1 : apps->indexOfTopLevelItem(selected.first());
}

void Window::clickApp(int row) const
{
    QTest::mouseClick(apps->viewport(), Qt::LeftButton, {},
                      apps->visualItemRect(apps->topLevelItem(row)).center());
}

UrlCatcher::UrlCatcher()
{
    // File URLs opened through QDesktopServices go to this object's openUrl slot, called by name,
    // instead of a real program; the destructor restores the normal handling.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
}

UrlCatcher::~UrlCatcher() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

namespace {

// Capabilities that let root ignore file permissions.
constexpr quint32 OverrideCapabilities = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Gets or sets the capabilities of the calling thread (pid 0 in the header); version 3 takes two
// data entries for 64 bits, and the two override capabilities lie in the first.
bool ThreadCapabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

} // namespace

// As root, drops the two override capabilities from the effective set only, keeping them permitted
// so the destructor can bring them back, and then checks whether a file can still be created in a
// read-only folder.
PermissionsEnforced::PermissionsEnforced()
{
    __user_cap_data_struct data[2]{};
    if (::geteuid() == 0 && ThreadCapabilities(data, false)) {
        m_savedEffective = data[0].effective;
        data[0].effective &= ~OverrideCapabilities;
        m_dropped = ThreadCapabilities(data, true);
    }
    QTemporaryDir probe;
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadUser | QFileDevice::ExeUser;
    QFile::setPermissions(probe.path(), readOnly);
    QFile file(probe.filePath(QStringLiteral("probe")));
    // Permissions are enforced when the write into the read-only folder fails.
    m_enforced = !file.open(QIODevice::WriteOnly);
    file.close();
    // Write permission is given back so the temporary folder can be removed.
    QFile::setPermissions(probe.path(),
                          readOnly | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

PermissionsEnforced::~PermissionsEnforced()
{
    __user_cap_data_struct data[2]{};
    if (m_dropped && ThreadCapabilities(data, false)) {
        data[0].effective = m_savedEffective;
        ThreadCapabilities(data, true);
    }
}

FileSizeLimit::FileSizeLimit(quint64 limit)
{
    // Only the soft limit changes; the hard limit is kept.
    rlimit current{};
    ::getrlimit(RLIMIT_FSIZE, &current);
    m_saved = current.rlim_cur;
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process;
    // the old handler and limit come back in the destructor.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    current.rlim_cur = rlim_t(limit);
    ::setrlimit(RLIMIT_FSIZE, &current);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit current{};
    ::getrlimit(RLIMIT_FSIZE, &current);
    current.rlim_cur = rlim_t(m_saved);
    ::setrlimit(RLIMIT_FSIZE, &current);
    std::signal(SIGXFSZ, m_handler);
}

// Mounts a tmpfs of the given size, which needs privileges; when that fails m_reason holds the
// system's error text.
SmallDisk::SmallDisk(const QString& folder, qint64 bytes) : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                        MS_NOSUID | MS_NODEV, options.constData()) == 0;
    if (!m_mounted)
        m_reason = QString::fromLocal8Bit(std::strerror(errno));
}

SmallDisk::~SmallDisk()
{
    // A lazy unmount succeeds even while files on it are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void SmallDisk::fill() const
{
    QFile filler(m_folder + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Unbuffered writes of 4096 bytes reach the file system one block at a time, so the loop ends
    // at the first short or failed write, when the disk is full.
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
}

} // namespace korvex::test
