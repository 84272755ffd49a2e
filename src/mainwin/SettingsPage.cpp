// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/SettingsPage.h"

#include "core/ScriptApp.h"
#include "core/Settings.h"
#include "dialogs/AppDlg.h"
#include "dialogs/ShellDirDlg.h"
#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "platform/ProgramPaths.h"
#include "text/StringUtils.h"
#include "ui_SettingsPage.h"
#include "widgets/FileDialogs.h"
#include "widgets/KeyActions.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ThemeIcon.h"

#include <QHeaderView>
#include <QStyle>

namespace korvex {

namespace {

// The pixel width of the first two columns; the last column stretches.
constexpr int NameColumnWidth = 100;
// The pipe size is kept in bytes but shown in KiB. For example, 5000 bytes shows as 4.
constexpr int KiB = 1024;

// The program files folder with a trailing delimiter, used as the start folder when choosing
// programs.
QString ProgramFilesFolder()
{
    return AddPathDelimiter(GetSpecialFolder(SpecialFolder::ProgramFiles));
}

} // namespace

// The script folder chooser stays disabled until a row is selected. Enter reaches onEnter through
// the key actions made in createKeys.
SettingsPage::SettingsPage(Settings& settings, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::SettingsPage>()), m_settings(settings)
{
    ui->setupUi(this);
    QHeaderView* header = ui->lvApps->header();
    header->setSectionsClickable(false);
    header->setStretchLastSection(true);
    header->resizeSection(0, NameColumnWidth);
    header->resizeSection(1, NameColumnWidth);
    setIcons();
    connectHandlers();
    createKeys();
    ui->sbScriptDir->setEnabled(false);
    // The field is filled by its chooser only: Enter or a double-click opens the chooser.
    ui->edScriptDir->installEventFilter(this);
    showReadOnly(ui->edScriptDir);
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::setIcons()
{
    ui->bbAddApp->setIcon(ThemeIcon(QStringLiteral("list-add")));
    ui->bbEditApp->setIcon(ThemeIcon(QStringLiteral("document-edit")));
    ui->bbRemApp->setIcon(ThemeIcon(QStringLiteral("list-remove")));
    ui->sbScriptDir->setIcon(ThemeIcon(QStringLiteral("folder-open")));
    ui->sbFilesDir->setIcon(ThemeIcon(QStringLiteral("folder-open")));
    ui->sbEditor->setIcon(ThemeIcon(QStringLiteral("document-open")));
    ui->bbSetOK->setIcon(ThemeIcon(QStringLiteral("dialog-ok")));
}

// Setting the field's own palette stops it from following the page's palette, so changeEvent
// reapplies it.
void SettingsPage::showReadOnly(QLineEdit* field)
{
    // Not a field to type in: it wears the window's colour, taken from the page so that it
    // follows a change of the desktop's palette.
    QPalette own = palette();
    own.setColor(QPalette::Base, own.color(QPalette::Window));
    field->setPalette(own);
}

void SettingsPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        showReadOnly(ui->edScriptDir);
    QWidget::changeEvent(event);
}

// The double-click is consumed, so the field does not also select a word.
bool SettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->edScriptDir && event->type() == QEvent::MouseButtonDblClick) {
        onChooseScriptDir();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPage::connectHandlers()
{
    connect(ui->lvApps, &QTreeWidget::itemSelectionChanged, this, &SettingsPage::onAppSelected);
    connect(ui->lvApps, &QTreeWidget::itemDoubleClicked, this, &SettingsPage::onEditApp);
    connect(ui->bbAddApp, &QPushButton::clicked, this, &SettingsPage::onAddApp);
    connect(ui->bbEditApp, &QPushButton::clicked, this, &SettingsPage::onEditApp);
    connect(ui->bbRemApp, &QPushButton::clicked, this, &SettingsPage::onRemoveApp);
    connect(ui->sbScriptDir, &QToolButton::clicked, this, &SettingsPage::onChooseScriptDir);
    connect(ui->sbFilesDir, &QToolButton::clicked, this, &SettingsPage::onChooseFilesDir);
    connect(ui->sbEditor, &QToolButton::clicked, this, &SettingsPage::onChooseEditor);
    connect(ui->bbSetOK, &QPushButton::clicked, this, &SettingsPage::onOk);
    // The runner takes the waiting time shown here, from the next start on.
    connect(ui->udWait, &QSpinBox::valueChanged, this,
            [this](int seconds) { m_settings.WaitSeconds = seconds; });
}

// Return and Enter do the same, with any modifiers held.
void SettingsPage::createKeys()
{
    const KeyAction keys[] = {
        {Qt::Key_Return, NewAction(this, &SettingsPage::onEnter), AnyModifiers},
        {Qt::Key_Enter, NewAction(this, &SettingsPage::onEnter), AnyModifiers},
        {Qt::CTRL | Qt::Key_A, NewAction(this, &SettingsPage::onAddApp), AnyModifiers},
        {Qt::CTRL | Qt::Key_E, NewAction(this, &SettingsPage::onChooseEditor), AnyModifiers},
        {Qt::CTRL | Qt::Key_F, NewAction(this, &SettingsPage::onChooseFilesDir), AnyModifiers},
        {Qt::CTRL | Qt::Key_S, NewAction(this, &SettingsPage::onEditApp), AnyModifiers},
    };
    AddKeyActions(this, keys);
}

// The dialogs are made on first use, after the main window has translated its own texts.
ShellDirDialog& SettingsPage::dirDialog()
{
    if (!m_dirDialog)
        m_dirDialog = new ShellDirDialog(this);
    return *m_dirDialog;
}

// The application dialog shares the one folder dialog with the page.
AppDialog& SettingsPage::appDialog()
{
    if (!m_appDialog)
        m_appDialog = new AppDialog(dirDialog(), m_settings.UserPath, ProgramFilesFolder(), this);
    return *m_appDialog;
}

// UpdateAppList runs first, then the rows are rebuilt and the first one is selected. With no rows
// nothing is selected, the chooser is disabled, and the folder field keeps its text because
// showScriptDirOf returns early.
void SettingsPage::showAppList()
{
    korvex::UpdateAppList(m_settings);
    QTreeWidget* list = ui->lvApps;
    list->clear();
    for (const ScriptApp& app : std::as_const(m_settings.ScriptApps)) {
        auto* row = new QTreeWidgetItem(list, {app.Name, app.Extensions, app.Path});
        // A missing interpreter is shown, not refused: it may be installed later.
        if (const Expected<QString> interpreter = FindInterpreter(app); !interpreter) {
            row->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
            for (int column = 0; column < 3; ++column)
                row->setToolTip(column, interpreter.error().message());
        }
    }
    // -1 selects nothing and disables the script folder chooser.
    selectRow(list->topLevelItemCount() > 0 ? 0 : -1);
    showScriptDirOf(selectedRow());
}

// When SelApp is out of range, the fields are filled but no row is selected and focus stays where
// it was.
void SettingsPage::enter()
{
    ui->edFilesDir->setText(m_settings.DocRoot);
    ui->edTextEditor->setText(m_settings.Editor);
    ui->udBufSize->setValue(m_settings.PipeSize / KiB);
    ui->udWait->setValue(m_settings.WaitSeconds);
    ui->udJobs->setValue(m_settings.Jobs);
    if (m_settings.SelApp < 0 || m_settings.SelApp >= m_settings.ScriptApps.size())
        return;
    showScriptDirOf(m_settings.SelApp);
    selectRow(m_settings.SelApp);
    ui->bbSetOK->setFocus();
}

// Only an empty field takes the editor that was found; a typed one is kept.
void SettingsPage::takeFoundEditor()
{
    if (ui->edTextEditor->text().trimmed().isEmpty())
        ui->edTextEditor->setText(m_settings.Editor);
}

void SettingsPage::setNotice(const QString& text)
{
    ui->laNotice->setText(text);
    ui->laNotice->setVisible(!text.isEmpty());
}

int SettingsPage::selectedRow() const
{
    const auto selected = ui->lvApps->selectedItems();
    return selected.isEmpty() ? -1 : ui->lvApps->indexOfTopLevelItem(selected.first());
}

// A row out of range gives a null item, which clears the selection and disables the folder
// chooser.
void SettingsPage::selectRow(int row)
{
    QTreeWidgetItem* item = ui->lvApps->topLevelItem(row);
    ui->lvApps->setCurrentItem(item);
    if (!item)
        ui->lvApps->clearSelection();
    ui->sbScriptDir->setEnabled(item != nullptr);
}

void SettingsPage::showScriptDirOf(int index)
{
    if (index < 0 || index >= m_settings.ScriptApps.size())
        return;
    // ShowAppScriptDir fills ShownScriptDir and ScriptName in the settings, and both are then
    // shown.
    korvex::ShowAppScriptDir(m_settings, index);
    ui->edScriptDir->setText(m_settings.ShownScriptDir);
    ui->laScriptDir->setText(
        FormatText(gettext("Directory for %s scripts:"), {m_settings.ScriptName}));
}

void SettingsPage::onAppSelected()
{
    const int row = selectedRow();
    // The chosen folder belongs to the selected application; without one there is no target.
    ui->sbScriptDir->setEnabled(row >= 0);
    showScriptDirOf(row);
}

// A new application is appended only when the dialog is accepted. The rebuilt list then selects
// row 0, not the new row.
void SettingsPage::onAddApp()
{
    ScriptApp app;
    if (!appDialog().Execute(BottomRightPos(ui->bbAddApp), app))
        return;
    m_settings.ScriptApps.append(app);
    showAppList();
}

void SettingsPage::onEditApp()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The dialog edits a copy, so a cancel leaves the settings untouched.
    ScriptApp app = m_settings.ScriptApps[row];
    if (!appDialog().Execute(BottomRightPos(ui->bbEditApp), app))
        return;
    m_settings.ScriptApps[row] = app;
    showAppList();
}

void SettingsPage::onRemoveApp()
{
    const int row = selectedRow();
    if (row < 0 ||
        !ConfirmDialog(BottomRightPos(ui->bbRemApp), gettext("Remove selected application?")))
        return;
    m_settings.ScriptApps.removeAt(row);
    showAppList();
}

// The folder goes into the application and ShownScriptDir at once, not at OK. The field shows it
// with a trailing delimiter, while the settings keep it without one.
void SettingsPage::onChooseScriptDir()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    QString dir = ui->edScriptDir->text();
    if (dir.isEmpty())
        dir = m_settings.UserPath;
    const QString title =
        FormatText(gettext("Select directory for %s scripts"), {m_settings.ScriptName});
    if (!dirDialog().Execute(title, true, true, m_settings.UserPath, dir))
        return;
    ui->edScriptDir->setText(AddPathDelimiter(dir));
    m_settings.ScriptApps[row].ScriptDir = dir;
    m_settings.ShownScriptDir = dir;
}

void SettingsPage::onChooseFilesDir()
{
    QString dir = ExpandHome(ui->edFilesDir->text());
    if (dir.isEmpty())
        dir = m_settings.UserPath;
    // The files folder lives only in the field until OK writes it.
    if (dirDialog().Execute(gettext("Select default directory for files"), true, true,
                            m_settings.UserPath, dir))
        ui->edFilesDir->setText(AddPathDelimiter(dir));
}

void SettingsPage::onChooseEditor()
{
    const QString editor = OpenFileName(this, gettext("Select text editor"), ProgramFilesFolder(),
                                        gettext("all") + QStringLiteral("|*.*"));
    if (!editor.isEmpty())
        ui->edTextEditor->setText(editor);
}

// firstApp is the first application whose folder is missing, or -1 when only the files folder is.
// For example, if application A lacks "/s", the line reads "Directory not found: A scripts (/s)";
// an empty folder leaves the parenthesis out.
QString SettingsPage::missingFolders(int& firstApp) const
{
    // Each application runs its scripts in its own folder, so each needs one.
    QStringList lines;
    firstApp = -1;
    const auto line = [](const QString& what, const QString& folder) {
        return FormatText(gettext("Directory not found: %s"),
                          {folder.isEmpty() ? what : what + QStringLiteral(" (") + folder + u')'});
    };
    for (int i = 0; i < m_settings.ScriptApps.size(); ++i) {
        const ScriptApp& app = m_settings.ScriptApps[i];
        if (IsDirectory(app.ScriptDir))
            continue;
        if (firstApp < 0)
            firstApp = i;
        lines.append(line(app.Name + gettext(" scripts"), app.ScriptDir));
    }
    const QString filesDir = ExpandHome(ui->edFilesDir->text());
    if (!IsDirectory(filesDir))
        lines.append(line(gettext("user files"), filesDir));
    return lines.join(u'\n');
}

void SettingsPage::onEnter()
{
    // Enter in the script folder field opens its chooser, since that field is not typed in.
    // Anywhere else Enter accepts.
    if (focusWidget() == ui->edScriptDir)
        onChooseScriptDir();
    else
        onOk();
}

// Folders are checked before anything is written, so a refusal changes only the default
// application it may have created. The editor path is expanded but not checked.
void SettingsPage::onOk()
{
    // Without any application the default one comes back, in the folder shown.
    if (m_settings.ScriptApps.isEmpty()) {
        CreateDefaultApp(m_settings.ScriptApps);
        m_settings.ScriptApps[0].ScriptDir = ui->edScriptDir->text();
        showAppList();
    }
    int firstApp = -1;
    if (const QString missing = missingFolders(firstApp); !missing.isEmpty()) {
        ErrorDialog(BottomRightPos(ui->bbSetOK),
                    missing + u'\n' +
                        gettext("Please select valid directories for scripts and user files!"));
        // The first folder missing is shown, ready to be chosen or typed anew.
        if (firstApp >= 0) {
            // Selecting that application's row brings its folder into the field to be chosen anew.
            selectRow(firstApp);
            ui->edScriptDir->setFocus();
        } else {
            ui->edFilesDir->setFocus();
            ui->edFilesDir->selectAll();
        }
        return;
    }
    const QString filesDir = ExpandHome(ui->edFilesDir->text());
    ui->edFilesDir->setText(filesDir);
    ui->edTextEditor->setText(ExpandHome(ui->edTextEditor->text()));
    m_settings.PipeSize = ui->udBufSize->value() * KiB;
    m_settings.Jobs = ui->udJobs->value();
    m_settings.DocRoot = filesDir;
    m_settings.Editor = ui->edTextEditor->text();
    setNotice({});
    showAppList();
    Q_EMIT accepted();
}

} // namespace korvex
