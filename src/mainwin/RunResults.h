// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "mainwin/PacedCall.h"
#include "mainwin/RunResultsModel.h"

#include <QTreeView>

#include <memory>

class QMenu;

namespace korvex {

/// The results of a run over all files, a row per file: name, result (exit code, signal, time
/// limit, stop or why it did not start), seconds, bytes of output and of error output, and the
/// first error line, and for runs whose output goes to files the file written or why none was. Rows
/// are in the order of the files, whatever order the runs end in. Each row keeps its run's output;
/// choosing a row hands it on. Ctrl+C and the context menu copy the table as tab-separated text.
class RunResults : public QTreeView {
    Q_OBJECT
public:
    using enum RunResultsModel::Column;

    explicit RunResults(QWidget* parent = nullptr);
    ~RunResults() override;

    /// Removes all rows and the outputs they keep; files below filesDir are named by their path
    /// there, as in the file list, and written files by their path below writtenDir. The column of
    /// written files shows when writtenDir is given.
    void clearResults(const QString& filesDir, const QString& writtenDir = {});

    /// Adds the row of a finished run in its place, which keeps the run's output. Rows come in
    /// paced (PacedCall), all that finished meanwhile together, and at once with fitColumns().
    void addResult(const BatchRunEnd& end, std::unique_ptr<OutputDocument> output);

    int rowCount() const { return m_model->rowCount(); }

    /// Widens the columns, but the last, to their contents; the last takes the room left, and at
    /// least what its header needs.
    void fitColumns();

    /// The output kept for the row.
    const OutputDocument* output(int row) const { return m_model->output(row); }

    /// The table as tab-separated text: a header row, then a line per run with the input's full
    /// path and the written file's.
    QString tabSeparated() const;

    /// Puts tabSeparated() on the clipboard.
    void copyTable();

Q_SIGNALS:
    /// The current row changed to one whose output is output.
    void outputChosen(const korvex::OutputDocument* output);
    /// A written file was double-clicked.
    void fileOpenRequested(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    int sizeHintForColumn(int column) const override;

private:
    void takeComing();
    void fitLastColumn();

    RunResultsModel* m_model = nullptr;
    PacedCall m_coming{[this] { takeComing(); }};
    QMenu* m_menu = nullptr;
};

} // namespace korvex
