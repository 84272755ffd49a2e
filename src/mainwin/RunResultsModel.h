// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/BatchRun.h"
#include "output/OutputDocument.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace korvex {

/// The rows of a run over all files in the order of the files, a compact record per run whose
/// cells are made when they are shown. Each row keeps its run's output.
class RunResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { File, Result, Time, OutputBytes, ErrorBytes, Written, FirstError, ColumnCount };

    /// A finished run as its row keeps it.
    struct Row {
        int position = 0; // in the list of files
        RunResult::Outcome outcome = RunResult::Outcome::Exited;
        int exitCode = 0;
        int signal = 0;
        bool wroteFile = false;
        qint64 elapsedMs = 0;
        qint64 outputBytes = 0;
        qint64 errorBytes = 0;
        QString input;   // full path
        QString written; // full path of the file written, else why none was
        QString firstError;
        std::unique_ptr<OutputDocument> output;
    };

    explicit RunResultsModel(QObject* parent = nullptr);
    ~RunResultsModel() override;

    /// Removes all rows, those still to come too, and the outputs they keep; inputs below
    /// filesDir are named by their path there, as in the file list, and written files by their
    /// path below writtenDir.
    void clear(const QString& filesDir, const QString& writtenDir);

    /// Keeps the row of a finished run, which keeps the output, until takeComing().
    void add(const BatchRunEnd& end, std::unique_ptr<OutputDocument> output);
    bool hasComing() const { return !m_coming.empty(); }

    /// Puts the rows added since the last call in their places among the others by position,
    /// rows with the same position after those there already; rows that land side by side come
    /// in together.
    void takeComing();

    const OutputDocument* output(int row) const;
    /// The full path of the row's input.
    const QString& input(int row) const { return m_rows[std::size_t(row)].input; }
    /// The full path of the file written for the row; empty when none was.
    QString writtenFile(int row) const;
    /// A row whose cell in column has the longest text (the largest number); -1 when none.
    int widestRow(int column) const { return m_widest[std::size_t(column)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    using Extents = std::array<qint64, ColumnCount>;

    QString text(const Row& row, int column) const;
    qint64 extent(const Row& row, int column) const;
    std::vector<int> insertTogether(std::vector<Row>& rows, int at);
    std::vector<int> insertScattered(std::vector<Row>& rows);
    void noteWidest(const std::vector<int>& arrived, const std::vector<Extents>& extents);

    std::vector<Row> m_rows;
    std::vector<Row> m_coming;
    std::vector<Extents> m_comingExtents; // of m_coming, measured as the rows come
    QStringList m_headers;
    QString m_filesDir;
    QString m_writtenDir;
    std::array<int, ColumnCount> m_widest;
    std::array<qint64, ColumnCount> m_widestExtent;
};

} // namespace korvex
