// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>
#include <QTreeView>

namespace korvex {

class FileListModel;

/// The list of input files: the entry "<none>" at position 0, then the files sorted by their
/// names, each entry carrying its full path. Local files and folders dropped onto it are
/// handed on by pathsDropped().
class FileListView : public QTreeView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);

    /// Removes every file entry; the entry "<none>" stays.
    void clearFiles();

    /// Adds an entry named by path relative to filesDir (the full path outside it), dated by
    /// the file's last change in local time, keeping the files sorted by name; returns its
    /// position.
    int AddFileEntry(const QString& path, const QString& filesDir);

    /// Adds all paths as AddFileEntry does one by one, in one step; returns the position of
    /// the last one, -1 when paths is empty.
    int addFileEntries(const QStringList& paths, const QString& filesDir);

    /// Removes the file entry at position; the entry "<none>" is never removed.
    void removeFile(int position);

    /// Full path of the entry at position; empty for "<none>".
    QString filePath(int position) const;

    /// Full paths of all file entries, in list order.
    QStringList filePaths() const;

    /// Position of the entry of that full path; 0 ("<none>") for an empty path, -1 when the
    /// path is not listed.
    int positionOf(const QString& path) const;

    /// Number of entries, "<none>" included.
    int count() const;

    /// Text of the entry at position in column (0 name, 1 date), as shown.
    QString text(int position, int column) const;

    /// Position of the selected entry; -1 when none is selected.
    int selectedPosition() const;

    /// Selects the entry at position and shows it.
    void selectPosition(int position);

    /// Looks again whether each file is there (F5, and whenever the window is activated): an
    /// entry whose file is missing is greyed, "missing" in its date, with its path as a hint.
    void refresh();

Q_SIGNALS:
    /// Local paths of a drop onto the list, files and folders alike, in the order of the drop.
    void pathsDropped(const QStringList& paths);

protected:
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    FileListModel* m_model;
};

} // namespace korvex
