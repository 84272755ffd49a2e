// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/RunResults.h"

#include "exec/ErrorLocation.h"
#include "i18n/Translate.h"
#include "output/OutputStore.h"
#include "platform/FileUtils.h"
#include "text/StringUtils.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace korvex {

namespace {

// More of a line is not useful in a table cell.
constexpr qint64 LongestErrorLine = 500;
// What went wrong is said near the start or the end of the error output.
constexpr qint64 ErrorEndBytes = 64 * 1024;

// The lines of error output within its first and its last ErrorEndBytes.
QStringList ErrorLines(const OutputStore& store)
{
    QList<OutputStore::Run> runs;
    for (const OutputStore::Run& run : store.runs(0, store.size()))
        if (run.kind == OutputKind::Error)
            runs.append(run);
    qint64 total = 0;
    for (const OutputStore::Run& run : runs)
        total += run.length;
    // Where the tail starts, counted in error output; a gap before it breaks the line.
    const qint64 tailFrom = total - ErrorEndBytes;
    const bool gap = total > 2 * ErrorEndBytes;
    QByteArray text;
    qint64 seen = 0;
    for (const OutputStore::Run& run : runs) {
        const qint64 headEnd = std::clamp(ErrorEndBytes - seen, qint64(0), run.length);
        const qint64 tailStart = std::clamp(tailFrom - seen, headEnd, run.length);
        text += store.bytes(run.start, run.start + headEnd);
        if (gap && seen <= tailFrom && tailFrom < seen + run.length)
            text += '\n';
        text += store.bytes(run.start + tailStart, run.start + run.length);
        seen += run.length;
    }
    QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (QString& line : lines)
        line.truncate(LongestErrorLine);
    return lines;
}

QString Seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 3); }

} // namespace

RunResults::RunResults(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnCount(ColumnCount);
    setHeaderLabels({gettext("File"), gettext("Result"), gettext("Time (s)"),
                     gettext("Output bytes"), gettext("Error bytes"), gettext("Written"),
                     gettext("First error line")});
    setColumnHidden(Written, true);
    m_comingTimer.setSingleShot(true);
    m_comingTimer.setInterval(0);
    connect(&m_comingTimer, &QTimer::timeout, this, &RunResults::insertRows);
    // The last column stretches by hand, so that its header is never cut off (fitLastColumn).
    header()->setStretchLastSection(false);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmResults"));
    m_menu->addAction(gettext("&Copy table"), QKeySequence::Copy, this, &RunResults::copyTable)
        ->setObjectName(QStringLiteral("itCopyResults"));
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            Q_EMIT outputChosen(output(indexOfTopLevelItem(item)));
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        const QString& path = m_written[std::size_t(indexOfTopLevelItem(item))];
        if (column == Written && !path.isEmpty())
            Q_EMIT fileOpenRequested(path);
    });
}

RunResults::~RunResults() = default;

void RunResults::clearResults(const QString& filesDir, const QString& writtenDir)
{
    m_filesDir = filesDir;
    m_writtenDir = writtenDir;
    clear();
    m_coming.clear();
    m_comingTimer.stop();
    m_outputs.clear();
    m_inputs.clear();
    m_positions.clear();
    m_written.clear();
    setColumnHidden(Written, writtenDir.isEmpty());
}

void RunResults::addResult(const BatchRunEnd& end, std::unique_ptr<OutputDocument> output)
{
    const RunSummary& summary = end.summary;
    auto* item = new QTreeWidgetItem;
    item->setText(File, MakeRelativePath(m_filesDir, summary.input));
    item->setToolTip(File, summary.input);
    item->setText(Result, resultText(summary.result));
    item->setText(Time, Seconds(summary.elapsedMs));
    item->setText(OutputBytes, QString::number(summary.outputBytes));
    item->setText(ErrorBytes, QString::number(summary.errorBytes));
    item->setText(FirstError, firstErrorLine(summary, output->store()));
    item->setToolTip(FirstError, item->text(FirstError));
    if (end.written.isEmpty()) {
        item->setText(Written, end.note);
    } else {
        item->setText(Written, MakeRelativePath(m_writtenDir, end.written));
        item->setToolTip(Written, end.written);
    }
    for (const int column : {int(Result), int(Time), int(OutputBytes), int(ErrorBytes)})
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    m_coming.push_back({end.index, std::unique_ptr<QTreeWidgetItem>(item), std::move(output),
                        summary.input, end.written});
    if (!m_comingTimer.isActive())
        m_comingTimer.start();
}

// A row each time a run ends would lay out and paint the table for every run.
void RunResults::insertRows()
{
    m_comingTimer.stop();
    if (m_coming.empty())
        return;
    const bool first = topLevelItemCount() == 0;
    for (Row& coming : m_coming) {
        const auto at = std::upper_bound(m_positions.begin(), m_positions.end(), coming.position);
        const auto row = at - m_positions.begin();
        m_positions.insert(at, coming.position);
        m_outputs.insert(m_outputs.begin() + row, std::move(coming.output));
        m_inputs.insert(m_inputs.begin() + row, coming.input);
        m_written.insert(m_written.begin() + row, coming.written);
        insertTopLevelItem(int(row), coming.item.release());
    }
    m_coming.clear();
    if (first)
        fitColumns();
}

void RunResults::fitColumns()
{
    insertRows();
    for (int column = 0; column < FirstError; ++column)
        resizeColumnToContents(column);
    fitLastColumn();
}

void RunResults::fitLastColumn()
{
    int used = 0;
    for (int column = 0; column < FirstError; ++column)
        used += columnWidth(column);
    header()->resizeSection(
        FirstError, std::max(header()->sectionSizeHint(FirstError), viewport()->width() - used));
}

void RunResults::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    fitLastColumn();
}

const OutputDocument* RunResults::output(int row) const
{
    return row >= 0 && row < int(m_outputs.size()) ? m_outputs[std::size_t(row)].get() : nullptr;
}

QString RunResults::tabSeparated() const
{
    // Tabs and line breaks inside a cell would break the table apart.
    const auto cell = [](QString text) {
        text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        return text;
    };
    QStringList header;
    for (int column = 0; column < ColumnCount; ++column)
        if (!isColumnHidden(column))
            header.append(cell(headerItem()->text(column)));
    QString result = header.join(u'\t') + u'\n';
    for (int row = 0; row < topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = topLevelItem(row);
        QStringList cells{cell(m_inputs[std::size_t(row)])};
        for (int column = 1; column < ColumnCount; ++column)
            if (!isColumnHidden(column))
                cells.append(column == Written && !m_written[std::size_t(row)].isEmpty()
                                 ? cell(m_written[std::size_t(row)])
                                 : cell(item->text(column)));
        result += cells.join(u'\t') + u'\n';
    }
    return result;
}

void RunResults::copyTable() { QGuiApplication::clipboard()->setText(tabSeparated()); }

QString RunResults::resultText(const RunResult& result)
{
    switch (result.outcome) {
    case RunResult::Outcome::Exited:
        if (result.signal != 0)
            return FormatText(gettext("signal %u"), {QString::number(result.signal)});
        return QString::number(result.exitCode);
    case RunResult::Outcome::TimedOut:
        return gettext("time limit");
    case RunResult::Outcome::Stopped:
        return gettext("stopped");
    case RunResult::Outcome::FailedToStart:
        break;
    }
    return gettext("not started");
}

QString RunResults::firstErrorLine(const RunSummary& summary, const OutputStore& store)
{
    const RunResult& result = summary.result;
    if (result.outcome == RunResult::Outcome::FailedToStart)
        return result.error;
    if (store.firstOf(OutputKind::Error) < 0)
        return {};
    const bool failed = result.outcome != RunResult::Outcome::Exited || result.exitCode != 0;
    return ErrorSummaryLine(ErrorLines(store), summary.command.program, failed);
}

void RunResults::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyTable();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void RunResults::contextMenuEvent(QContextMenuEvent* event) { m_menu->popup(event->globalPos()); }

} // namespace korvex
