#include "mainwin/RunResults.h"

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
                     gettext("Output bytes"), gettext("Error bytes"), gettext("First error line")});
    header()->setStretchLastSection(true);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmResults"));
    m_menu->addAction(gettext("&Copy table"), QKeySequence::Copy, this, &RunResults::copyTable)
        ->setObjectName(QStringLiteral("itCopyResults"));
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            Q_EMIT outputChosen(output(indexOfTopLevelItem(item)));
    });
}

RunResults::~RunResults() = default;

void RunResults::clearResults(const QString& filesDir)
{
    m_filesDir = filesDir;
    clear();
    m_outputs.clear();
    m_inputs.clear();
}

void RunResults::addResult(const RunSummary& summary, std::shared_ptr<OutputStore> store)
{
    auto* item = new QTreeWidgetItem;
    item->setText(File, MakeRelativePath(m_filesDir, summary.input));
    item->setToolTip(File, summary.input);
    item->setText(Result, resultText(summary.result));
    item->setText(Time, Seconds(summary.elapsedMs));
    item->setText(OutputBytes, QString::number(summary.outputBytes));
    item->setText(ErrorBytes, QString::number(summary.errorBytes));
    item->setText(FirstError, firstErrorLine(summary.result, *store));
    item->setToolTip(FirstError, item->text(FirstError));
    for (const int column : {int(Result), int(Time), int(OutputBytes), int(ErrorBytes)})
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    m_outputs.push_back(std::move(store));
    m_inputs.push_back(summary.input);
    addTopLevelItem(item);
    if (topLevelItemCount() == 1)
        fitColumns();
}

void RunResults::fitColumns()
{
    for (int column = 0; column < FirstError; ++column)
        resizeColumnToContents(column);
}

std::shared_ptr<OutputStore> RunResults::output(int row) const
{
    return row >= 0 && row < int(m_outputs.size()) ? m_outputs[std::size_t(row)] : nullptr;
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
        header.append(cell(headerItem()->text(column)));
    QString result = header.join(u'\t') + u'\n';
    for (int row = 0; row < topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = topLevelItem(row);
        QStringList cells{cell(m_inputs[std::size_t(row)])};
        for (int column = 1; column < ColumnCount; ++column)
            cells.append(cell(item->text(column)));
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

QString RunResults::firstErrorLine(const RunResult& result, const OutputStore& store)
{
    if (result.outcome == RunResult::Outcome::FailedToStart)
        return result.error;
    const qint64 start = store.firstOf(OutputKind::Error);
    if (start < 0)
        return {};
    const qint64 end = std::min(store.lineEnd(store.lineOf(start)), start + LongestErrorLine);
    return QString::fromUtf8(store.bytes(start, end)).trimmed();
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
