// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/RunResults.h"

#include "i18n/Translate.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace korvex {

// The model is the view's child. The Written column starts hidden and shows only after
// clearResults is given a folder for written files.
RunResults::RunResults(QWidget* parent) : QTreeView(parent), m_model(new RunResultsModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnHidden(Written, true);
    // The last column stretches by hand, so that its header is never cut off (fitLastColumn).
    header()->setStretchLastSection(false);
    // Fitting measures the rows in view; the model names the widest row (sizeHintForColumn).
    header()->setResizeContentsPrecision(0);
    // Copy is offered in this menu and is also caught in keyPressEvent, so Ctrl+C copies the whole
    // table rather than only the current cell.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmResults"));
    m_menu->addAction(gettext("&Copy table"), QKeySequence::Copy, this, &RunResults::copyTable)
        ->setObjectName(QStringLiteral("itCopyResults"));
    // A request is emitted only for a double click in the Written cell of a row that wrote a file.
    // Rows whose Written cell holds a reason give an empty path and emit nothing.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const QString path = m_model->writtenFile(index.row());
        if (index.column() == Written && !path.isEmpty())
            Q_EMIT fileOpenRequested(path);
    });
}

RunResults::~RunResults() = default;

void RunResults::clearResults(const QString& filesDir, const QString& writtenDir)
{
    // A pending paced call is dropped; the model's clear also discards the rows still waiting.
    m_coming.cancel();
    m_model->clear(filesDir, writtenDir);
    setColumnHidden(Written, writtenDir.isEmpty());
}

void RunResults::addResult(const BatchRunEnd& end, std::unique_ptr<OutputDocument> output)
{
    // The row waits in the model. The paced request later takes every row waiting at that moment
    // in one go.
    m_model->add(end, std::move(output));
    m_coming.request();
}

// A row each time a run ends would lay out and paint the table for every run.
void RunResults::takeComing()
{
    if (!m_model->hasComing())
        return;
    // Columns are fitted here only when the first rows reach an empty table; fitColumns fits them
    // again over all rows.
    const bool first = m_model->rowCount() == 0;
    m_model->takeComing();
    if (first)
        fitColumns();
}

void RunResults::fitColumns()
{
    // Waiting rows are taken in first, so the measured widths cover every row.
    m_coming.flush();
    // FirstError is the last column and is left out of this loop; fitLastColumn gives it the room
    // that is left.
    for (int column = 0; column < FirstError; ++column)
        resizeColumnToContents(column);
    fitLastColumn();
}

int RunResults::sizeHintForColumn(int column) const
{
    // With a resize precision of 0, Qt measures only the rows in view. The delegate's width for
    // the model's widest row is added, so a long cell outside the view is covered too.
    int width = QTreeView::sizeHintForColumn(column);
    const int widest = m_model->widestRow(column);
    if (widest >= 0) {
        const QModelIndex index = m_model->index(widest, column);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return width;
}

void RunResults::fitLastColumn()
{
    int used = 0;
    for (int column = 0; column < FirstError; ++column)
        used += columnWidth(column);
    // For example, a viewport of 800 px with 500 px used by the other columns gives 300 px, unless
    // the header needs more, in which case the table scrolls sideways.
    header()->resizeSection(
        FirstError, std::max(header()->sectionSizeHint(FirstError), viewport()->width() - used));
}

void RunResults::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // Refitted after every resize so the last column keeps filling the viewport.
    fitLastColumn();
}

void RunResults::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // An invalid current index emits nothing.
    if (current.isValid())
        Q_EMIT outputChosen(output(current.row()));
}

QString RunResults::tabSeparated() const
{
    // Tabs and line breaks inside a cell would break the table apart.
    const auto cell = [](QString text) {
        // For example, "a\tb" becomes "a b".
        text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        return text;
    };
    QStringList header;
    for (int column = 0; column < ColumnCount; ++column)
        if (!isColumnHidden(column))
            header.append(cell(m_model->headerData(column, Qt::Horizontal).toString()));
    QString result = header.join(u'\t') + u'\n';
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Column 0 is always included, with the input's full path rather than the relative text
        // shown in the table.
        QStringList cells{cell(m_model->input(row))};
        for (int column = 1; column < ColumnCount; ++column) {
            if (isColumnHidden(column))
                continue;
            // A written file gives its full path; otherwise the cell's shown text is used, which
            // is the reason no file was written.
            const QString written = column == Written ? m_model->writtenFile(row) : QString();
            cells.append(
                cell(!written.isEmpty() ? written : m_model->index(row, column).data().toString()));
        }
        result += cells.join(u'\t') + u'\n';
    }
    return result;
}

void RunResults::copyTable() { QGuiApplication::clipboard()->setText(tabSeparated()); }

void RunResults::keyPressEvent(QKeyEvent* event)
{
    // The Copy shortcut takes the whole table; every other key goes to the tree view.
    if (event->matches(QKeySequence::Copy)) {
        copyTable();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void RunResults::contextMenuEvent(QContextMenuEvent* event) { m_menu->popup(event->globalPos()); }

} // namespace korvex
