#include "mainwin/ExecutePage.h"

#include "core/Settings.h"
#include "dialogs/EditStringListDlg.h"
#include "exec/CommandLine.h"
#include "exec/ScriptRunner.h"
#include "i18n/Translate.h"
#include "mainwin/FileListView.h"
#include "mainwin/RunControl.h"
#include "mainwin/ScriptPicker.h"
#include "output/OutputPane.h"
#include "platform/FileUtils.h"
#include "platform/TextEditorDiscovery.h"
#include "ui_ExecutePage.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ThemeIcon.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QUrl>

#include <algorithm>

namespace korvex {

namespace {

constexpr int TopPanelHeight = 231;
const QString Copyright = QStringLiteral("Copyright (c) Korvex developers");
const QString Contact = QStringLiteral("E-Mail: korvex@example.org");

bool IsFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool IsDirectory(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

} // namespace

ExecutePage::ExecutePage(Settings& settings, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ExecutePage>()), m_settings(settings)
{
    ui->setupUi(this);
    createControls();
    createMenus();
    connectHandlers();
    m_run = new RunControl(ui->bbApply, itApply, ui->DosWindow, this);
}

ExecutePage::~ExecutePage() = default;

void ExecutePage::createControls()
{
    const struct {
        QPushButton* button;
        const char* icon;
    } pictures[] = {
        {ui->bbLoadScript, "document-open"}, {ui->bbEditScript, "document-edit"},
        {ui->bbNewScript, "document-new"},   {ui->bbAddFile, "list-add"},
        {ui->bbRemoveFile, "list-remove"},   {ui->bbClearFileList, "edit-clear-list"},
        {ui->bbCopyResult, "edit-copy"},     {ui->bbSettings, "preferences-system"},
        {ui->InfoBtn, "help-about"},         {ui->EndeBtn, "application-exit"},
    };
    for (const auto& p : pictures)
        p.button->setIcon(ThemeIcon(QString::fromLatin1(p.icon)));
    ui->bbApply->setIconSize({32, 32});
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({TopPanelHeight, height() - TopPanelHeight});
}

void ExecutePage::createMenus()
{
    pmFileList = new QMenu(this);
    pmFileList->setObjectName(QStringLiteral("pmFileList"));
    itApply = pmFileList->addAction(gettext("&Apply selected script to file"), this,
                                    &ExecutePage::bbApplyClick);
    itApply->setObjectName(QStringLiteral("itApply"));
    pmFileList
        ->addAction(gettext("&Open file with associated application"), this,
                    &ExecutePage::itOpenClick)
        ->setObjectName(QStringLiteral("itOpen"));
    pmFileList->addAction(gettext("Open file with text &editor"), this, &ExecutePage::itEditClick)
        ->setObjectName(QStringLiteral("itEdit"));
    pmFileList->addSeparator();
    pmFileList->addAction(gettext("&Cancel"))->setObjectName(QStringLiteral("itCancel"));

    pmHistList = new QMenu(this);
    pmHistList->setObjectName(QStringLiteral("pmHistList"));
    pmHistList->addAction(gettext("Edit list"), this, &ExecutePage::itTLEditClick)
        ->setObjectName(QStringLiteral("itTLEdit"));
    pmHistList->addAction(gettext("Clear list"), this, &ExecutePage::itTlClearClick)
        ->setObjectName(QStringLiteral("itTlClear"));
    pmHistList->addSeparator();
    pmHistList->addAction(gettext("Cancel"))->setObjectName(QStringLiteral("itTlCancel"));
}

void ExecutePage::connectHandlers()
{
    const struct {
        QPushButton* button;
        void (ExecutePage::*handler)();
    } clicks[] = {
        {ui->bbApply, &ExecutePage::bbApplyClick},
        {ui->bbLoadScript, &ExecutePage::bbLoadScriptClick},
        {ui->bbEditScript, &ExecutePage::bbEditScriptClick},
        {ui->bbNewScript, &ExecutePage::bbNewScriptClick},
        {ui->bbAddFile, &ExecutePage::bbAddFileClick},
        {ui->bbRemoveFile, &ExecutePage::bbRemoveFileClick},
        {ui->bbClearFileList, &ExecutePage::bbClearFileListClick},
        {ui->bbCopyResult, &ExecutePage::bbCopyResultClick},
        {ui->bbSettings, &ExecutePage::bbSettingsClick},
        {ui->InfoBtn, &ExecutePage::InfoBtnClick},
        {ui->EndeBtn, &ExecutePage::EndeBtnClick},
    };
    for (const auto& c : clicks)
        connect(c.button, &QPushButton::clicked, this, c.handler);
    connect(ui->coScript, &ScriptPicker::closedUp, this, &ExecutePage::coScriptCloseUp);
    connect(ui->lvFiles, &FileListView::pathsDropped, this, &ExecutePage::HandleDroppedFiles);
    connect(ui->lvFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        pmFileList->popup(ui->lvFiles->viewport()->mapToGlobal(pos));
    });
    connect(ui->coScript, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmHistList->popup(ui->coScript->mapToGlobal(pos)); });
}

void ExecutePage::loadSettings(const Settings& settings)
{
    ui->coScript->clear();
    for (const QString& path : settings.Scripts)
        AddScriptEntry(path);
    // Entries of equal file names were merged, so the stored index may point past the end.
    ui->coScript->setCurrentIndex(
        settings.ScriptIndex < ui->coScript->count() ? settings.ScriptIndex : 0);
    ui->lvFiles->clearFiles();
    for (const QString& path : settings.Files)
        AddFileEntry(path);
    ui->lvFiles->selectPosition(0);
}

void ExecutePage::storeSettings(Settings& settings) const
{
    settings.Scripts = ui->coScript->scriptPaths();
    settings.ScriptIndex = ui->coScript->currentIndex();
    settings.Files = ui->lvFiles->filePaths();
}

MainPage ExecutePage::FormShow()
{
    if (!hasTextEditor()) {
        const QString editor = FindTextEditor();
        if (IsFile(editor))
            m_settings.Editor = editor;
    }
    m_settings.SelApp = FindAppByExt(m_settings.ScriptApps, ui->coScript->currentText());
    ShowAppScriptDir(m_settings, std::max(m_settings.SelApp, 0));

    if (!m_settings.CmdScript.isEmpty()) {
        if (GetExt(m_settings.CmdScript).isEmpty())
            m_settings.CmdScript = NewExt(m_settings.CmdScript, QStringLiteral("awk"));
        if (!ContainsFullPath(m_settings.CmdScript))
            m_settings.CmdScript = ExpandPath(m_settings.ShownScriptDir, m_settings.CmdScript);
        // Without a script folder the name is taken from the current folder; the picker keeps
        // the full path, as the next start may run elsewhere.
        if (IsFile(m_settings.CmdScript))
            takeScript(QFileInfo(m_settings.CmdScript).absoluteFilePath());
    }

    if (hasTextEditor() && IsDirectory(m_settings.ShownScriptDir) &&
        IsDirectory(m_settings.DocRoot)) {
        ui->bbApply->setFocus();
        return MainPage::Execute;
    }
    return MainPage::Settings;
}

void ExecutePage::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    static const struct {
        int key;
        bool needsControl;
        void (ExecutePage::*action)();
    } keys[] = {
        {Qt::Key_F2, false, &ExecutePage::bbLoadScriptClick},
        {Qt::Key_F3, false, &ExecutePage::bbAddFileClick},
        {Qt::Key_F9, false, &ExecutePage::bbApplyClick},
        {Qt::Key_A, true, &ExecutePage::openPickerList},
        {Qt::Key_C, true, &ExecutePage::bbCopyResultClick},
        {Qt::Key_E, true, &ExecutePage::bbEditScriptClick},
        {Qt::Key_I, true, &ExecutePage::InfoBtnClick},
        {Qt::Key_N, true, &ExecutePage::bbNewScriptClick},
        {Qt::Key_Q, true, &ExecutePage::EndeBtnClick},
        {Qt::Key_R, true, &ExecutePage::bbRemoveFileClick},
        {Qt::Key_S, true, &ExecutePage::bbSettingsClick},
        {Qt::Key_X, true, &ExecutePage::bbClearFileListClick},
    };
    // Function keys act whatever modifiers are held; letters need Ctrl, and allow more.
    for (const auto& k : keys) {
        if (k.key == key && (!k.needsControl || modifiers.testFlag(Qt::ControlModifier))) {
            (this->*k.action)();
            return;
        }
    }
}

void ExecutePage::FormClose() { m_run->end(); }

void ExecutePage::takeScript(const QString& path)
{
    ui->coScript->setCurrentIndex(AddScriptEntry(path));
    m_settings.SelApp = FindAppByExt(m_settings.ScriptApps, ui->coScript->currentText());
}

int ExecutePage::AddScriptEntry(const QString& path) { return ui->coScript->AddScriptEntry(path); }

int ExecutePage::AddFileEntry(const QString& path)
{
    return ui->lvFiles->AddFileEntry(path, m_settings.DocRoot);
}

void ExecutePage::bbApplyClick()
{
    if (m_run->isRunning())
        m_run->stop();
    else
        startRun();
}

void ExecutePage::startRun()
{
    const QString script = ui->coScript->selectedPath();
    const int position = ui->lvFiles->selectedPosition();
    if (script.isEmpty() || position < 0)
        return;
    ui->DosWindow->clearOutput();
    if (m_settings.SelApp < 0 || m_settings.SelApp >= m_settings.ScriptApps.size()) {
        ErrorDialog(BottomRightPos(ui->bbApply),
                    gettext("Application for selected script not found!"));
        return;
    }
    const ScriptApp& app = m_settings.ScriptApps[m_settings.SelApp];
    const RunRequest request{BuildCommand(app, script, ui->lvFiles->filePath(position)),
                             app.ScriptDir, m_settings.PipeSize, m_settings.WaitSeconds};
    m_run->start(request);
}

void ExecutePage::bbLoadScriptClick()
{
    QString folder = m_settings.LastScript;
    if (folder.isEmpty())
        folder = m_settings.ShownScriptDir;
    if (folder.isEmpty())
        folder = m_settings.UserPath;
    const QString file = OpenFileName(this, ui->laScript->text(), folder, m_settings.ScriptFilter);
    if (file.isEmpty())
        return;
    m_settings.LastScript = AddPathDelimiter(QFileInfo(file).absolutePath());
    takeScript(file);
}

void ExecutePage::bbAddFileClick()
{
    QString folder = m_settings.LastFile;
    if (folder.isEmpty())
        folder = m_settings.DocRoot;
    if (folder.isEmpty())
        folder = m_settings.UserPath;
    const QString file = OpenFileName(this, gettext("Select file to be processed"), folder,
                                      gettext("TEX files|*.tex|Csv files|*.csv|all|*.*"));
    if (file.isEmpty())
        return;
    m_settings.LastFile = AddPathDelimiter(QFileInfo(file).absolutePath());
    ui->lvFiles->selectPosition(AddFileEntry(file));
}

void ExecutePage::bbRemoveFileClick()
{
    const int position = ui->lvFiles->selectedPosition();
    if (position <= 0)
        return;
    if (!ConfirmDialog(BottomRightPos(ui->bbRemoveFile),
                       gettext("Remove selected file from list?")))
        return;
    ui->lvFiles->removeFile(position);
    ui->lvFiles->selectPosition(std::min(position, ui->lvFiles->count() - 1));
}

void ExecutePage::bbClearFileListClick()
{
    if (ConfirmDialog(BottomRightPos(ui->bbClearFileList), gettext("Remove all files from list?")))
        ui->lvFiles->clearFiles();
}

void ExecutePage::bbCopyResultClick()
{
    ui->DosWindow->selectAll(true);
    ui->DosWindow->copy();
    ui->DosWindow->selectAll(false);
}

void ExecutePage::bbEditScriptClick() { Q_EMIT editScriptRequested(ui->coScript->selectedPath()); }

void ExecutePage::bbNewScriptClick() { Q_EMIT newScriptRequested(); }

void ExecutePage::bbSettingsClick() { Q_EMIT settingsRequested(); }

void ExecutePage::coScriptCloseUp()
{
    if (ui->coScript->currentIndex() >= 0)
        m_settings.SelApp = FindAppByExt(m_settings.ScriptApps, ui->coScript->currentText());
}

void ExecutePage::HandleDroppedFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.exists() && !info.isDir())
            ui->lvFiles->selectPosition(AddFileEntry(path));
    }
}

void ExecutePage::itOpenClick()
{
    const QString path = selectedFilePath();
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ExecutePage::itEditClick()
{
    const QString path = selectedFilePath();
    if (hasTextEditor() && !path.isEmpty())
        QProcess::startDetached(m_settings.Editor, {path});
}

void ExecutePage::itTLEditClick()
{
    StringItemList entries = ui->coScript->entries();
    int index = ui->coScript->currentIndex();
    if (EditStringList(CursorPos(), QString(), ui->coScript->toolTip(), entries, true, index))
        ui->coScript->setEntries(entries, index);
}

void ExecutePage::itTlClearClick()
{
    if (ConfirmDialog(CursorPos(), gettext("Remove all items from list?")))
        ui->coScript->clear();
}

void ExecutePage::InfoBtnClick()
{
    InfoDialog(BottomRightPos(ui->InfoBtn), m_settings.ProgVersName + QStringLiteral(" - ") +
                                                m_settings.ProgVersDate + u'\n' + Copyright +
                                                u'\n' + Contact);
}

void ExecutePage::EndeBtnClick() { window()->close(); }

void ExecutePage::openPickerList()
{
    ui->coScript->setFocus();
    ui->coScript->showPopup();
}

QString ExecutePage::selectedFilePath() const
{
    return ui->lvFiles->filePath(ui->lvFiles->selectedPosition());
}

bool ExecutePage::hasTextEditor() const { return IsFile(m_settings.Editor); }

} // namespace korvex
