// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/AppDlg.h"

#include "dialogs/ShellDirDlg.h"
#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "text/StringUtils.h"
#include "ui_AppDlg.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ThemeIcon.h"
#include "widgets/TranslateComponent.h"
#include "widgets/WindowKeyFilter.h"

namespace korvex {

namespace {

// The characters that make a manual's path need quotes in the comma list.
QString CharsToQuote()
{
    // Space, comma and the double quote come first; the loop then adds every control character
    // from 1 to 31, so a chosen path holding a tab is quoted too. Character 0 is not included.
    QString chars = QStringLiteral(" ,\"");
    for (char16_t c = 1; c < 32; ++c)
        chars += QChar(c);
    return chars;
}

} // namespace

// With CustomizeWindowHint only the listed hints apply, so the window gets a title bar without the
// usual close, minimise and maximise buttons.
AppDialog::AppDialog(ShellDirDialog& dirDialog, const QString& userPath, const QString& progPath,
                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::AppDialog>()), m_dirDialog(dirDialog), m_userPath(userPath),
      m_progPath(progPath)
{
    // setupUi creates the widgets that translation, the icons and the connections below all work
    // on, so it must come first.
    ui->setupUi(this);
    TranslateComponent(this);
    setIcons();
    connectHandlers();
}

AppDialog::~AppDialog() = default;

void AppDialog::setIcons()
{
    ui->sbPath->setIcon(ThemeIcon(QStringLiteral("document-open")));
    ui->sbManuals->setIcon(ThemeIcon(QStringLiteral("help-contents")));
    ui->sbScriptDir->setIcon(ThemeIcon(QStringLiteral("folder-open")));
    ui->OKBtn->setIcon(ThemeIcon(QStringLiteral("dialog-ok")));
    ui->CancelBtn->setIcon(ThemeIcon(QStringLiteral("dialog-cancel")));
    for (QToolButton* placeholder : {ui->sbPhScript, ui->sbPhFile}) {
        QFont bold = placeholder->font();
        bold.setBold(true);
        placeholder->setFont(bold);
    }
}

void AppDialog::connectHandlers()
{
    connect(ui->sbPath, &QToolButton::clicked, this, &AppDialog::onChooseInterpreter);
    connect(ui->sbManuals, &QToolButton::clicked, this, &AppDialog::onChooseManuals);
    connect(ui->sbPhScript, &QToolButton::clicked, this, &AppDialog::onInsertScriptPlaceholder);
    connect(ui->sbPhFile, &QToolButton::clicked, this, &AppDialog::onInsertFilePlaceholder);
    connect(ui->sbScriptDir, &QToolButton::clicked, this, &AppDialog::onChooseScriptDir);
    connect(ui->OKBtn, &QPushButton::clicked, this, &AppDialog::onOk);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Every Ctrl key press goes to FormKeyDown. The result tells the filter whether the key was
    // one of the five shortcuts FormKeyDown acts on: A, I, D, M or S.
    new WindowKeyFilter(this, [this](int key, Qt::KeyboardModifiers modifiers) {
        // Keypad is masked out, so Ctrl with a keypad key still counts, while Ctrl+Shift or
        // Ctrl+Alt does not.
        const bool ctrlOnly = (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
        if (!ctrlOnly)
            return false;
        FormKeyDown(key, modifiers);
        return key == Qt::Key_A || key == Qt::Key_I || key == Qt::Key_D || key == Qt::Key_M ||
               key == Qt::Key_S;
    });
}

bool AppDialog::Execute(QPoint APos, ScriptApp& ScApp)
{
    m_pos = APos;
    ui->edName->setText(ScApp.Name);
    ui->edExt->setText(ScApp.Extensions);
    ui->edPath->setText(ScApp.Path);
    ui->edManuals->setText(ScApp.Manuals);
    ui->edCmdLine->setText(ScApp.CmdLine);
    ui->edScriptDir->setText(ScApp.ScriptDir);
    ui->edName->setFocus();
    // Cancel returns before any field is read back, so ScApp stays exactly as it was.
    if (exec() != QDialog::Accepted)
        return false;
    ScApp.Name = ui->edName->text();
    ScApp.Extensions = ui->edExt->text();
    ScApp.Path = ui->edPath->text();
    ScApp.Manuals = ui->edManuals->text();
    ScApp.CmdLine = ui->edCmdLine->text();
    // Only the script folder has its leading ~ expanded; the interpreter path and the manuals are
    // stored as typed.
    ScApp.ScriptDir = ExpandHome(ui->edScriptDir->text());
    // CutToken is given a copy, so Extensions keeps its whole list while DefExt takes the part
    // before the first comma; for example "py,pyw" gives "py".
    QString extensions = ScApp.Extensions;
    ScApp.DefExt = CutToken(extensions, u',');
    return true;
}

// The modifiers are not looked at, because the key filter has already made sure only Ctrl is held.
void AppDialog::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    switch (key) {
    case Qt::Key_A:
        onChooseInterpreter();
        break;
    case Qt::Key_I:
        onInsertFilePlaceholder();
        break;
    case Qt::Key_D:
        onChooseScriptDir();
        break;
    case Qt::Key_M:
        onChooseManuals();
        break;
    case Qt::Key_S:
        onInsertScriptPlaceholder();
        break;
    default:
        break;
    }
}

void AppDialog::onChooseInterpreter()
{
    // Filters are written as caption|pattern pairs. An empty result means the chooser was
    // cancelled, and the field is left alone.
    const QString path = OpenFileName(this, gettext("Select application"), m_progPath,
                                      gettext("all") + QStringLiteral("|*.*"));
    if (!path.isEmpty())
        ui->edPath->setText(path);
}

void AppDialog::onChooseManuals()
{
    const QStringList files = OpenFileNames(this, gettext("Select manuals"), m_progPath,
                                            gettext("PDF documents|*.pdf|all|*.*"));
    if (files.isEmpty())
        return;
    const QString chars = CharsToQuote();
    QStringList entries;
    for (const QString& file : files)
        entries.append(QuoteIfNeeded(file, chars));
    // New entries are appended to what the field already holds, joined with commas. A field
    // holding a.pdf plus a chosen b.pdf gives a.pdf,b.pdf, and each chosen path passes through
    // QuoteIfNeeded first.
    QString manuals = ui->edManuals->text();
    if (!manuals.isEmpty())
        manuals += u',';
    ui->edManuals->setText(manuals + entries.join(u','));
}

void AppDialog::insertPlaceholder(const QString& placeholder)
{
    // insert replaces any selected text at the caret. Focus goes back to the command line, so
    // typing can continue after a button or shortcut.
    ui->edCmdLine->insert(placeholder);
    ui->edCmdLine->setFocus();
}

// The trailing space keeps the next typed argument apart from the placeholder.
void AppDialog::onInsertScriptPlaceholder() { insertPlaceholder(QStringLiteral("%scriptfile% ")); }

void AppDialog::onInsertFilePlaceholder() { insertPlaceholder(QStringLiteral("%inputfile% ")); }

void AppDialog::onChooseScriptDir()
{
    // The chooser starts at the current folder with ~ expanded, or at m_userPath when the field is
    // empty.
    QString dir = ExpandHome(ui->edScriptDir->text());
    if (dir.isEmpty())
        dir = m_userPath;
    const QString title =
        FormatText(gettext("Select directory for %s scripts"), {ui->edName->text()});
    // The chosen folder comes back in dir and is stored with a trailing path delimiter. When
    // Execute returns false, the field keeps its text.
    if (m_dirDialog.Execute(title, true, true, m_userPath, dir))
        ui->edScriptDir->setText(AddPathDelimiter(dir));
}

void AppDialog::onOk()
{
    // A typed folder is checked here, where it can be mended; one the chooser gave exists.
    QLineEdit* field = ui->edScriptDir;
    const QString dir = ExpandHome(field->text());
    // setText clears the modified flag, so a folder filled in by Execute or by the chooser is not
    // rechecked. An empty field always passes.
    if (field->isModified() && !dir.isEmpty() && !IsDirectory(dir)) {
        ErrorDialog(BottomRightPos(ui->OKBtn), FormatText(gettext("Directory not found: %s"), {dir}));
        field->setFocus();
        // Selecting the text lets the user type the corrected folder over it.
        field->selectAll();
        return;
    }
    accept();
}

void AppDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placing after the base showEvent uses the frame size of the window as it is shown, so the
    // whole framed window is fitted.
    place();
}

void AppDialog::place() { move(PlacedPos(m_pos, frameGeometry().size())); }

} // namespace korvex
