// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>

class QFileSystemModel;
class QMenu;

namespace Ui {
class ShellDirDialog;
}

namespace korvex {

class FolderFilesModel;
class FolderTreeModel;

/// Lets the user pick a folder in a tree of the file system, optionally with the files of the
/// selected folder beside it; creates and deletes folders. Meant to be made once and reused,
/// so that its size, "Show files" and the history of accepted paths carry over.
class ShellDirDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShellDirDialog(QWidget* parent = nullptr);
    ~ShellDirDialog() override;

    /// Shows the tree modally with ATitle as caption, at Dir (or HomeDir when Dir is empty;
    /// the documents folder when that folder is missing). Hidden shows hidden folders and
    /// files; FileView offers "Show files"; HomeDir is the folder of the Home button. On OK
    /// Dir is the path box's text with one trailing '/' and the result is true.
    bool Execute(const QString& ATitle, bool Hidden, bool FileView, const QString& HomeDir,
                 QString& Dir);

    /// The accepted paths of this run, in the order they were first accepted.
    QStringList history() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setIcons();
    void createModels();
    // Replaces the folder model by a fresh one, which reads the file system anew.
    void createFolderModel();
    QDir::Filters entryFilter(QDir::Filters kind) const;
    void createMenu();
    void connectHandlers();
    QString pathText() const;
    void setPathText(const QString& text);
    // Makes folder the tree's one top node and selects it.
    void setRoot(const QString& folder);
    // Selects the folder when the tree reaches it; false, changing nothing, otherwise.
    bool selectPath(const QString& path);
    QString selectedPath() const;
    void showSelected();
    void onSelectionChanged();
    void onUp();
    void onHome();
    void onNewFolder();
    void onDeleteFolder();
    void refreshSelected();
    void showPopupMenu(QPoint pos);
    void onShowFiles(bool checked);
    void setShowFiles(bool show);
    void onOk();

    std::unique_ptr<Ui::ShellDirDialog> ui;
    FolderTreeModel* m_tree = nullptr;
    QFileSystemModel* m_folders = nullptr;
    QFileSystemModel* m_files = nullptr; // with the folders, which m_fileList leaves out
    FolderFilesModel* m_fileList = nullptr;
    QMenu* m_popupMenu = nullptr;
    QString m_defaultDir;
    QString m_root;
    bool m_hidden = true;
    bool m_placed = false;
    int m_rightWidth = 390; // of the file list, as designed until the user changes it
};

} // namespace korvex
