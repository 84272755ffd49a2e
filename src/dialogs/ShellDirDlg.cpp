// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ShellDirDlg.h"

#include "dialogs/SelectDlg.h"
#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "platform/ProgramPaths.h"
#include "platform/ShellOps.h"
#include "text/StringUtils.h"
#include "ui_ShellDirDlg.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ThemeIcon.h"
#include "widgets/TranslateComponent.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QShortcut>
#include <QSortFilterProxyModel>

namespace korvex {

namespace {

// The file-system folder that stands for the network neighbourhood.
QString NetworkFolder()
{
    // With XDG_RUNTIME_DIR unset the candidate is "/gvfs". Whenever the candidate is not a folder,
    // "/mnt" is used instead.
    const QString gvfs = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/gvfs");
    return QFileInfo(gvfs).isDir() ? gvfs : QStringLiteral("/mnt");
}

// How long the question before a deletion may count what would go.
constexpr int CountLimitMs = 2000;

QString DocumentsFolder() { return GetSpecialFolder(SpecialFolder::Personal); }

// The folder plus "/" is compared, so "/home/ab" is not below "/home/a" while "/home/a/b" is, and
// "/" holds every path. A trailing delimiter on folder would make every deeper path fail this
// test.
bool IsBelow(const QString& folder, const QString& path)
{
    return folder == u'/' || path == folder || path.startsWith(folder + u'/');
}

} // namespace

/// Shows the tree's root folder itself as the one top node, as a tree of folders does.
class FolderTreeModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Persistent indexes keep pointing at the same folders while the file system model adds rows.
    // The filter is re-run so that the root's siblings disappear.
    void setRootFolder(const QModelIndex& sourceRoot)
    {
        m_root = sourceRoot;
        m_rootParent = sourceRoot.parent();
        invalidateFilter();
    }

    // The index whose one child is the root folder's node.
    QModelIndex viewRoot() const { return mapFromSource(m_rootParent); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& sourceParent) const override
    {
        // Rows under any other parent all pass. Only at the level of the root's parent does the
        // filter narrow to the root itself; for example, root /home/a leaves only "a" under /home.
        if (sourceParent != m_rootParent)
            return true;
        return sourceModel()->index(row, 0, sourceParent) == m_root;
    }

    // Only the name column shows in the tree.
    bool filterAcceptsColumn(int column, const QModelIndex&) const override { return column == 0; }

private:
    QPersistentModelIndex m_root;
    QPersistentModelIndex m_rootParent;
};

/// The files of the shown folder. The file system model below keeps the folders: one that left
/// them out would drop the folders on the way to the shown one, and the list's place with them,
/// whenever one of those folders changed.
class FolderFilesModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setFolder(const QString& folder)
    {
        m_folder = folder;
        invalidateFilter();
    }

    // The file system model sorts as a file manager does; a sort of the shown texts would not.
    void sort(int column, Qt::SortOrder order) override { sourceModel()->sort(column, order); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& sourceParent) const override
    {
        // The cast holds because createModels sets a QFileSystemModel as the source.
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex entry = files->index(row, 0, sourceParent);
        // Files always pass. A folder passes only when it is the shown folder or one of its
        // ancestors, so for /home/a the folders /, /home and /home/a stay while /home/a/sub and
        // /tmp are filtered out. The list, rooted at the shown folder, therefore shows only files.
        return !files->isDir(entry) || IsBelow(files->filePath(entry), m_folder);
    }

private:
    QString m_folder;
};

// createModels must come before connectHandlers, which connects to the tree view's selection
// model; that model exists only once the view has a model.
ShellDirDialog::ShellDirDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ShellDirDialog>())
{
    ui->setupUi(this);
    TranslateComponent(this, "dialogs");
    setIcons();
    createModels();
    createMenu();
    connectHandlers();
}

ShellDirDialog::~ShellDirDialog() = default;

void ShellDirDialog::setIcons()
{
    ui->spbDesktop->setIcon(ThemeIcon(QStringLiteral("user-desktop")));
    ui->spbMyFiles->setIcon(ThemeIcon(QStringLiteral("folder-documents")));
    ui->spbComputer->setIcon(ThemeIcon(QStringLiteral("computer")));
    ui->spbNetwork->setIcon(ThemeIcon(QStringLiteral("network-workgroup")));
    // The four root buttons get large icons.
    for (QToolButton* root : {ui->spbDesktop, ui->spbMyFiles, ui->spbComputer, ui->spbNetwork})
        root->setIconSize(QSize(32, 32));
    ui->spbHome->setIcon(ThemeIcon(QStringLiteral("go-home")));
    ui->spbUp->setIcon(ThemeIcon(QStringLiteral("go-up")));
    ui->spbNew->setIcon(ThemeIcon(QStringLiteral("folder-new")));
    ui->btbOK->setIcon(ThemeIcon(QStringLiteral("dialog-ok")));
    ui->btbCancel->setIcon(ThemeIcon(QStringLiteral("dialog-cancel")));
}

void ShellDirDialog::createModels()
{
    // The proxy exists before createFolderModel, which sets its source.
    m_tree = new FolderTreeModel(this);
    m_tree->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_tree->setSortLocaleAware(true);
    m_tree->setDynamicSortFilter(true);
    ui->ShellTreeView->setModel(m_tree);
    createFolderModel();

    m_files = new QFileSystemModel(this);
    m_files->setReadOnly(false);
    m_fileList = new FolderFilesModel(this);
    m_fileList->setSourceModel(m_files);
    ui->ShellListView->setModel(m_fileList);
    // The sort goes through FolderFilesModel::sort to the file system model.
    ui->ShellListView->sortByColumn(0, Qt::AscendingOrder);
    // Column widths in characters, as wide as that many "X" in the list's font.
    const int x = ui->ShellListView->fontMetrics().horizontalAdvance(u'X');
    // These are the four columns of a file system model: name, size, type and date. With an "X" 8
    // pixels wide, the widths are 160, 80, 120 and 120.
    const int characters[] = {20, 10, 15, 15};
    for (int column = 0; column < 4; ++column)
        ui->ShellListView->header()->resizeSection(column, characters[column] * x);
}

void ShellDirDialog::createFolderModel()
{
    // The tree is switched to the new model before the old one is deleted, so the proxy never
    // refers to a deleted source.
    QFileSystemModel* old = m_folders;
    m_folders = new QFileSystemModel(this);
    m_folders->setReadOnly(true);
    // Hidden folders appear only if m_hidden was set before this model was built; Execute rebuilds
    // the model when that flag changes.
    m_folders->setFilter(entryFilter(QDir::AllDirs));
    // Watching from "/" lets any root chosen later be found in this one model.
    m_folders->setRootPath(QStringLiteral("/"));
    // Folders are read in the background: the selection is shown once its folder is read.
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
        const QString selected = selectedPath();
        // Both the selected folder and its parent count, since either one finishing loading can
        // move the selected row.
        if (folder == selected || folder == QFileInfo(selected).path())
            ui->ShellTreeView->scrollTo(ui->ShellTreeView->currentIndex());
    });
    m_tree->setSourceModel(m_folders);
    // Sorting on column 0 with dynamic sorting enabled keeps folders that load later in order.
    m_tree->sort(0);
    delete old;
}

QDir::Filters ShellDirDialog::entryFilter(QDir::Filters kind) const
{
    // For example, AllDirs with m_hidden set gives AllDirs | NoDotAndDotDot | Hidden.
    return kind | QDir::NoDotAndDotDot | (m_hidden ? QDir::Hidden : QDir::Filters());
}

void ShellDirDialog::createMenu()
{
    m_popupMenu = new QMenu(this);
    m_popupMenu->addAction(dgettext("dialogs", "Create folder"), this,
                           &ShellDirDialog::onNewFolder);
    m_popupMenu->addAction(dgettext("dialogs", "Delete folder"), this,
                           &ShellDirDialog::onDeleteFolder);
    m_popupMenu->addSeparator();
    m_popupMenu->addAction(dgettext("dialogs", "Update"), this, &ShellDirDialog::refreshSelected);
    // This entry has no handler; choosing it only closes the menu.
    m_popupMenu->addAction(dgettext("dialogs", "Cancel"));
}

void ShellDirDialog::connectHandlers()
{
    // Each of the four root buttons rebuilds the tree around its folder.
    connect(ui->spbDesktop, &QToolButton::clicked, this,
            [this] { setRoot(GetSpecialFolder(SpecialFolder::Desktop)); });
    connect(ui->spbMyFiles, &QToolButton::clicked, this, [this] { setRoot(DocumentsFolder()); });
    connect(ui->spbComputer, &QToolButton::clicked, this, [this] { setRoot(QStringLiteral("/")); });
    connect(ui->spbNetwork, &QToolButton::clicked, this, [this] { setRoot(NetworkFolder()); });
    connect(ui->spbUp, &QToolButton::clicked, this, &ShellDirDialog::onUp);
    connect(ui->spbHome, &QToolButton::clicked, this, &ShellDirDialog::onHome);
    connect(ui->spbNew, &QToolButton::clicked, this, &ShellDirDialog::onNewFolder);
    connect(ui->cbxFiles, &QCheckBox::toggled, this, &ShellDirDialog::onShowFiles);
    connect(ui->btbOK, &QPushButton::clicked, this, &ShellDirDialog::onOk);
    connect(ui->btbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->ShellTreeView, &QTreeView::customContextMenuRequested, this,
            &ShellDirDialog::showPopupMenu);
    connect(ui->ShellTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ShellDirDialog::onSelectionChanged);
    // F5 reloads the tree, like the menu's Update.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            &ShellDirDialog::refreshSelected);
}

bool ShellDirDialog::Execute(const QString& ATitle, bool Hidden, bool FileView,
                             const QString& HomeDir, QString& Dir)
{
    setWindowTitle(ATitle);
    m_defaultDir = HomeDir;
    // The folder model's filter is set only when the model is built, so a change of the hidden
    // flag needs a fresh model. The file model below just gets a new filter.
    if (Hidden != m_hidden) {
        m_hidden = Hidden;
        createFolderModel();
    }
    m_files->setFilter(entryFilter(QDir::Files | QDir::AllDirs));

    // Dir takes precedence over HomeDir. An empty or non-folder start falls back to the documents
    // folder, which also becomes the root, and to the current folder when that is empty.
    QString start = ExpandHome(Dir.isEmpty() ? HomeDir : Dir);
    QString root;
    if (start.isEmpty() || !QFileInfo(start).isDir()) {
        start = DocumentsFolder();
        root = start;
        if (start.isEmpty())
            start = root = QDir::currentPath();
    } else {
        start = WithoutPathDelimiter(QFileInfo(start).absoluteFilePath());
        // A start inside the network folder gets that folder as the root; any other start sees the
        // whole tree from "/".
        root = IsBelow(NetworkFolder(), start) ? NetworkFolder() : QStringLiteral("/");
    }
    setRoot(root);
    // Only a folder that could be selected is expanded.
    if (selectPath(start))
        ui->ShellTreeView->expand(ui->ShellTreeView->currentIndex());

    ui->cbxFiles->setVisible(FileView);
    // The check box keeps its state between runs. Without FileView, the list stays hidden whatever
    // the box says.
    setShowFiles(FileView && ui->cbxFiles->isChecked());
    setPathText(selectedPath());
    if (exec() != QDialog::Accepted)
        return false;
    const QString chosen = ExpandHome(pathText());
    // An empty text stays empty. Any other text has its delimiter stripped and then one added
    // back.
    Dir = chosen.isEmpty() ? chosen : AddPathDelimiter(WithoutPathDelimiter(chosen));
    return true;
}

QStringList ShellDirDialog::history() const
{
    // The entries are the texts that onOk added.
    QStringList paths;
    for (int i = 0; i < ui->cbxSelectedDir->count(); ++i)
        paths.append(ui->cbxSelectedDir->itemText(i));
    return paths;
}

void ShellDirDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show centres the window; later shows keep its place. Every show fits the
    // window into the work area.
    if (!m_placed) {
        m_placed = true;
        move(CenteredPos(frameGeometry().size()));
    }
    FitFormToWorkArea(this);
    ui->spbHome->setVisible(!m_defaultDir.isEmpty());
    ui->spbHome->setToolTip(dgettext("dialogs", "Default: ") + m_defaultDir);
    const bool withHistory = ui->cbxSelectedDir->count() > 0;
    // Read before the switch below so that the typed path survives it.
    const QString text = pathText();
    ui->pathBox->setCurrentWidget(withHistory ? static_cast<QWidget*>(ui->cbxSelectedDir)
                                              : ui->edSelectedDir);
    setPathText(text);
    ui->ShellTreeView->scrollTo(ui->ShellTreeView->currentIndex());
    ui->ShellTreeView->setFocus();
}

QString ShellDirDialog::pathText() const
{
    return ui->pathBox->currentWidget() == ui->cbxSelectedDir ? ui->cbxSelectedDir->currentText()
                                                              : ui->edSelectedDir->text();
}

void ShellDirDialog::setPathText(const QString& text)
{
    ui->edSelectedDir->setText(text);
    // The index is cleared first, so the edit text does not pick a history entry.
    ui->cbxSelectedDir->setCurrentIndex(-1);
    ui->cbxSelectedDir->setEditText(text);
}

void ShellDirDialog::setRoot(const QString& folder)
{
    // An empty folder means the home folder.
    m_root = WithoutPathDelimiter(folder.isEmpty() ? QDir::homePath() : folder);
    m_tree->setRootFolder(m_folders->index(m_root));
    ui->ShellTreeView->setRootIndex(m_tree->viewRoot());
    // The root folder is the only child of the view's root, so row 0 is its node.
    const QModelIndex top = m_tree->index(0, 0, m_tree->viewRoot());
    ui->ShellTreeView->setCurrentIndex(top);
    ui->ShellTreeView->expand(top);
    showSelected();
}

bool ShellDirDialog::selectPath(const QString& path)
{
    const QString folder = WithoutPathDelimiter(path);
    // Fails for a path outside the current root or no longer a folder, and also when no tree node
    // maps to it.
    if (!IsBelow(m_root, folder) || !QFileInfo(folder).isDir())
        return false;
    const QModelIndex index = m_tree->mapFromSource(m_folders->index(folder));
    if (!index.isValid())
        return false;
    ui->ShellTreeView->setCurrentIndex(index);
    showSelected();
    return true;
}

QString ShellDirDialog::selectedPath() const
{
    const QModelIndex current = ui->ShellTreeView->currentIndex();
    // Empty when nothing is current.
    return current.isValid() ? m_folders->filePath(m_tree->mapToSource(current)) : QString();
}

void ShellDirDialog::showSelected()
{
    ui->ShellTreeView->scrollTo(ui->ShellTreeView->currentIndex());
    ui->ShellTreeView->setFocus();
}

void ShellDirDialog::onSelectionChanged()
{
    const QString path = selectedPath();
    // The file model's root, the list filter and the list's root all follow the selected folder.
    m_files->setRootPath(path);
    m_fileList->setFolder(path);
    ui->ShellListView->setRootIndex(m_fileList->mapFromSource(m_files->index(path)));
    QString target = path;
    // A linked folder stands for the folder it points to.
    if (QFileInfo(path).isSymLink())
        ReadShellLink(path, target);
    setPathText(target);
}

void ShellDirDialog::onUp()
{
    const QString path = selectedPath();
    const QString parent = QFileInfo(path).path();
    // Nothing happens without a selection or at "/", whose parent is itself.
    if (path.isEmpty() || parent == path)
        return;
    // At the root, the tree is widened to "/" so the parent has a node: with root /home/a and
    // /home/a selected, the selection moves to /home.
    if (path == m_root)
        setRoot(QStringLiteral("/"));
    selectPath(parent);
    showSelected();
}

void ShellDirDialog::onHome()
{
    const QString home =
        WithoutPathDelimiter(QFileInfo(ExpandHome(m_defaultDir)).absoluteFilePath());
    // A missing default folder is reported and dropped from the history, compared without case.
    // The first remaining entry is then shown.
    if (m_defaultDir.isEmpty() || !QFileInfo(home).isDir()) {
        ErrorDialog(FormatText(dgettext("dialogs", "Directory not found:\n%s!"), {m_defaultDir}));
        const int known = ui->cbxSelectedDir->findText(m_defaultDir, Qt::MatchFixedString);
        if (known >= 0)
            ui->cbxSelectedDir->removeItem(known);
        if (ui->cbxSelectedDir->count() > 0)
            setPathText(ui->cbxSelectedDir->itemText(0));
        ui->ShellTreeView->setFocus();
        return;
    }
    if (!IsBelow(m_root, home))
        setRoot(QStringLiteral("/"));
    selectPath(home);
    showSelected();
}

void ShellDirDialog::onNewFolder()
{
    const QString parent = selectedPath();
    bool ok = false;
    // The parent path serves as the input dialog's title.
    const QString name = QInputDialog::getText(
        this, parent, dgettext("dialogs", "New subdirectory:"), QLineEdit::Normal, QString(), &ok);
    if (ok && !name.isEmpty()) {
        const QString full = AddPathDelimiter(parent) + name;
        // mkpath also creates missing levels, so a name "a/b" makes both folders.
        if (QDir().mkpath(full))
            selectPath(full);
        else
            ErrorDialog(
                FormatText(dgettext("dialogs", "Could not create directory:\n%s!"), {full}));
    }
    showSelected();
}

void ShellDirDialog::onDeleteFolder()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    if (IsProtectedFolder(path)) {
        ErrorDialog(FormatText(
            dgettext("dialogs", "\"%s\" is not deleted: it is a system folder or holds your "
                                "home folder."),
            {path}));
        return;
    }
    // Held open from here on: "Definitely" deletes what was counted, wherever the path leads.
    FolderDeletion folder(path);
    // Counting stops after CountLimitMs; size.complete is then false, and the question says "at
    // least".
    const FolderSize size = folder.size(CountLimitMs);
    const QString question = size.complete
                                 ? dgettext("dialogs", "Delete \"%s\": %u folders, %u files?")
                                 : dgettext("dialogs", "Delete \"%s\": at least %u folders, %u "
                                                       "files (counting took too long)?");
    // Answer 0 is "Definitely", 1 is the recycle bin and -1 is the closing Cancel. preSelection -1
    // focuses Cancel, and the empty option means no bit 256 is added.
    const int answer = ChoiceDialog(
        dgettext("dialogs", "Delete directory"),
        FormatText(question, {path, QString::number(size.folders), QString::number(size.files)}),
        MsgDlgType::mtConfirmation, FontStyle::Bold,
        {dgettext("dialogs", "Definitely"), dgettext("dialogs", "To recycle bin")}, QString(), 0,
        -1, QString());
    if (answer < 0)
        return;
    // The selection leaves the folder before it is removed.
    onUp();
    bool failed = false;
    if (answer == 1) {
        // Any nonzero result counts as failure. The path is passed with a delimiter added.
        failed = ShellDelete(AddPathDelimiter(path), true) != 0;
        if (!failed)
            InfoDialog(FormatText(dgettext("dialogs", "%s moved to Recycle Bin!"), {path}));
    } else {
        DeleteCounts counts;
        folder.remove(true, counts);
        const QStringList deleted = {QString::number(counts.folders),
                                     QString::number(counts.files)};
        // Folders left on other mounted file systems are reported apart from errors. When there
        // are errors as well, the general error message follows.
        failed = counts.errors > 0;
        if (!counts.left.isEmpty())
            ErrorDialog(FormatText(dgettext("dialogs", "%u directories with %u files deleted. "
                                                       "Left where another file system is "
                                                       "mounted:\n%s"),
                                   deleted + QStringList{counts.left.join(u'\n')}));
        else if (!failed)
            InfoDialog(
                FormatText(dgettext("dialogs", "%u directories with %u files deleted!"), deleted));
    }
    if (failed)
        ErrorDialog(FormatText(dgettext("dialogs", "Error deleting directory:\n%s!"), {path}));
    // A fresh model drops the deleted folder from the tree.
    refreshSelected();
}

void ShellDirDialog::refreshSelected()
{
    // A fresh model reads the folders anew; the selection and the root stay where they were.
    const QString path = selectedPath();
    createFolderModel();
    setRoot(m_root);
    QString existing = path;
    // Walks up to the nearest folder that can be selected: after /a/b/c is gone it tries /a/b,
    // then /a, and stops at "/" because its parent is itself.
    while (!existing.isEmpty() && !selectPath(existing) && QFileInfo(existing).path() != existing)
        existing = QFileInfo(existing).path();
}

void ShellDirDialog::showPopupMenu(QPoint pos)
{
    const QModelIndex clicked = ui->ShellTreeView->indexAt(pos);
    // A right-clicked node becomes current, so the menu acts on it. A click on empty space keeps
    // the current selection.
    if (clicked.isValid())
        ui->ShellTreeView->setCurrentIndex(clicked);
    m_popupMenu->exec(ui->ShellTreeView->viewport()->mapToGlobal(pos));
}

void ShellDirDialog::onShowFiles(bool checked)
{
    // Before the first show, Execute calls setShowFiles itself.
    if (isVisible())
        setShowFiles(checked);
}

void ShellDirDialog::setShowFiles(bool show)
{
    // Nothing to do when the list is already in the requested state.
    if (show == !ui->PanelRight->isHidden())
        return;
    // The folder side keeps its width; the window grows or shrinks by the file list. Until the
    // window has been laid out, the file list counts with its last (or designed) width.
    const int handle = ui->Splitter->handleWidth();
    const bool laidOut = isVisible();
    if (show) {
        const int left = ui->PanelLeft->width();
        ui->PanelRight->show();
        // For example, width 400, handle 5 and m_rightWidth 300 give 705, leaving the folder side
        // as wide as it was.
        resize(width() + handle + m_rightWidth, height());
        if (laidOut) {
            // The splitter counts the handle of the list only once it knows the list is back.
            layout()->activate();
            ui->Splitter->refresh();
            ui->Splitter->setSizes({left, m_rightWidth});
        }
    } else {
        if (laidOut)
            m_rightWidth = ui->Splitter->width() - ui->PanelLeft->width() - handle;
        ui->PanelRight->hide();
        resize(width() - handle - m_rightWidth, height());
    }
}

void ShellDirDialog::onOk()
{
    const QString text = pathText();
    // New texts join the history, compared without case, so a path differing only in case is not
    // added again.
    if (!text.isEmpty() && ui->cbxSelectedDir->findText(text, Qt::MatchFixedString) < 0)
        ui->cbxSelectedDir->addItem(text);
    accept();
}

} // namespace korvex
