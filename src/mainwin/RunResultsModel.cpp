// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/RunResultsModel.h"

#include "exec/ErrorLocation.h"
#include "i18n/Translate.h"
#include "output/OutputStore.h"
#include "platform/FileUtils.h"
#include "text/StringUtils.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace korvex {

namespace {

// More of a line is not useful in a table cell.
constexpr qint64 LongestErrorLine = 500;
// What went wrong is said near the start or the end of the error output.
constexpr qint64 ErrorEndBytes = 64 * 1024;

// The lines of error output within its first and its last ErrorEndBytes.
QStringList ErrorLines(const OutputStore& store)
{
    // Only the error parts of the store are gathered, and their lengths are summed into the total
    // amount of error output.
    QList<OutputStore::Run> runs;
    for (const OutputStore::Run& run : store.runs(0, store.size()))
        if (run.kind == OutputKind::Error)
            runs.append(run);
    qint64 total = 0;
    for (const OutputStore::Run& run : runs)
        total += run.length;
    // Where the tail starts, counted in error output; a gap before it breaks the line.
    const qint64 tailFrom = total - ErrorEndBytes;
    // A gap exists only when the head and the tail cannot overlap. With 100 KiB of error output,
    // tailFrom is 36 KiB and there is no gap: the head takes 0 to 64 KiB, and the tail start is
    // clamped up to 64 KiB, so every byte is taken exactly once.
    const bool gap = total > 2 * ErrorEndBytes;
    QByteArray text;
    qint64 seen = 0;
    for (const OutputStore::Run& run : runs) {
        // Bytes of this run that fall inside the head. tailStart is never before headEnd, so no
        // byte is taken twice. For one run of 200 KiB: headEnd is 64 KiB and tailStart is 136 KiB.
        const qint64 headEnd = std::clamp(ErrorEndBytes - seen, qint64(0), run.length);
        const qint64 tailStart = std::clamp(tailFrom - seen, headEnd, run.length);
        text += store.bytes(run.start, run.start + headEnd);
        // The newline is added only in the run that holds the start of the tail, so the cut head
        // line and the cut tail line stay separate lines.
        if (gap && seen <= tailFrom && tailFrom < seen + run.length)
            text += '\n';
        text += store.bytes(run.start + tailStart, run.start + run.length);
        seen += run.length;
    }
    // Each line is cut to 500 characters after splitting.
    QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (QString& line : lines)
        line.truncate(LongestErrorLine);
    return lines;
}

// The line of the run's error output that says what went wrong (see ErrorSummaryLine); for a
// run that did not start, the reason.
QString FirstErrorLine(const RunSummary& summary, const OutputStore& store)
{
    const RunResult& result = summary.result;
    // A failed start has no output to scan, so its reason fills the cell.
    if (result.outcome == RunResult::Outcome::FailedToStart)
        return result.error;
    // No error output at all leaves the cell empty.
    if (store.firstOf(OutputKind::Error) < 0)
        return {};
    const bool failed = result.outcome != RunResult::Outcome::Exited || result.exitCode != 0;
    return ErrorSummaryLine(ErrorLines(store), summary.command.program, failed);
}

QString ResultText(const RunResultsModel::Row& row)
{
    switch (row.outcome) {
    case RunResult::Outcome::Exited:
        // An exit with a signal shows the signal, for example "signal 9", instead of the exit
        // code.
        if (row.signal != 0)
            return FormatText(gettext("signal %u"), {QString::number(row.signal)});
        return QString::number(row.exitCode);
    case RunResult::Outcome::TimedOut:
        return gettext("time limit");
    case RunResult::Outcome::Stopped:
        return gettext("stopped");
    case RunResult::Outcome::FailedToStart:
        // FailedToStart leaves the switch and falls to "not started", as does any value not
        // listed.
        break;
    }
    return gettext("not started");
}

// For example, 1234 ms gives "1.234".
QString Seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 3); }

bool IsNumber(int column)
{
    return column == RunResultsModel::Time || column == RunResultsModel::OutputBytes ||
           column == RunResultsModel::ErrorBytes;
}

// Rows are ordered by position alone, so rows with the same position compare equal.
bool ByPosition(const RunResultsModel::Row& a, const RunResultsModel::Row& b)
{
    return a.position < b.position;
}

} // namespace

// The headers follow the order of Column.
RunResultsModel::RunResultsModel(QObject* parent)
    : QAbstractTableModel(parent), m_headers{gettext("File"),
                                             gettext("Result"),
                                             gettext("Time (s)"),
                                             gettext("Output bytes"),
                                             gettext("Error bytes"),
                                             gettext("Written"),
                                             gettext("First error line")}
{
    // A value of -1 means no widest row is known yet. Every real extent is at least 0, so the
    // first one noted always wins.
    m_widest.fill(-1);
    m_widestExtent.fill(-1);
}

RunResultsModel::~RunResultsModel() = default;

void RunResultsModel::clear(const QString& filesDir, const QString& writtenDir)
{
    m_coming.clear();
    m_comingExtents.clear();
    // Rows removed rather than a reset, which would forget the widths of the columns.
    if (!m_rows.empty()) {
        // Rows are removed only when there are some, so beginRemoveRows is never given an empty
        // range.
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    m_filesDir = filesDir;
    m_writtenDir = writtenDir;
    m_widest.fill(-1);
    m_widestExtent.fill(-1);
}

void RunResultsModel::add(const BatchRunEnd& end, std::unique_ptr<OutputDocument> output)
{
    const RunSummary& summary = end.summary;
    Row row;
    row.position = end.index;
    row.outcome = summary.result.outcome;
    row.exitCode = summary.result.exitCode;
    row.signal = summary.result.signal;
    // wroteFile decides whether written holds a path or the note saying why no file was written.
    row.wroteFile = !end.written.isEmpty();
    row.elapsedMs = summary.elapsedMs;
    row.outputBytes = summary.outputBytes;
    row.errorBytes = summary.errorBytes;
    row.input = summary.input;
    row.written = row.wroteFile ? end.written : end.note;
    // Read before the output is moved into the row, which leaves the output pointer empty.
    row.firstError = FirstErrorLine(summary, output->store());
    row.output = std::move(output);
    // Measured as each run ends, so that taking many rows in at once stays quick.
    Extents extents;
    // Measured before the row is moved into m_coming.
    for (int column = 0; column < ColumnCount; ++column)
        extents[std::size_t(column)] = extent(row, column);
    m_coming.push_back(std::move(row));
    m_comingExtents.push_back(extents);
}

void RunResultsModel::takeComing()
{
    if (m_coming.empty())
        return;
    // Both lists are emptied together, so their entries stay paired by index.
    std::vector<Row> rows = std::exchange(m_coming, {});
    std::vector<Extents> extents = std::exchange(m_comingExtents, {});
    // Rows that are out of order are sorted through a permutation of indexes, so each row keeps
    // its own Extents. stable_sort keeps rows with the same position in the order they arrived.
    if (!std::is_sorted(rows.begin(), rows.end(), ByPosition)) {
        std::vector<std::size_t> order(rows.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(), [&rows](std::size_t a, std::size_t b) {
            return ByPosition(rows[a], rows[b]);
        });
        std::vector<Row> sorted;
        std::vector<Extents> sortedExtents;
        sorted.reserve(rows.size());
        sortedExtents.reserve(rows.size());
        for (const std::size_t i : order) {
            sorted.push_back(std::move(rows[i]));
            sortedExtents.push_back(extents[i]);
        }
        rows = std::move(sorted);
        extents = std::move(sortedExtents);
    }
    // upper_bound places a row after any rows already there with the same position.
    const auto place = [this](const Row& row) {
        return int(std::upper_bound(m_rows.begin(), m_rows.end(), row, ByPosition) -
                   m_rows.begin());
    };
    const int at = place(rows.front());
    // When the first and the last new rows land in the same place, no existing row falls between
    // them, so they go in as one block. For example, with existing positions 2 and 5, new rows 3
    // and 4 both land at 1, while new rows 1 and 6 land at 0 and 2 and are merged instead.
    noteWidest(at == place(rows.back()) ? insertTogether(rows, at) : insertScattered(rows),
               extents);
}

// Returns the new rows.
std::vector<int> RunResultsModel::insertTogether(std::vector<Row>& rows, int at)
{
    const int count = int(rows.size());
    // Announced before m_rows changes, as Qt's model protocol requires.
    beginInsertRows({}, at, at + count - 1);
    if (m_rows.empty())
        m_rows = std::move(rows);
    else
        m_rows.insert(m_rows.begin() + at, std::make_move_iterator(rows.begin()),
                      std::make_move_iterator(rows.end()));
    endInsertRows();
    // Widest rows at or after the insertion point move down by the count: widest row 3 with 2 rows
    // inserted at 1 becomes 5.
    for (int& widest : m_widest)
        if (widest >= at)
            widest += count;
    std::vector<int> arrived(static_cast<std::size_t>(count));
    std::iota(arrived.begin(), arrived.end(), at);
    return arrived;
}

// Many places at once: one merge and one new layout instead of an insertion at each place.
// Returns the new rows.
std::vector<int> RunResultsModel::insertScattered(std::vector<Row>& rows)
{
    // One layout change replaces many separate insertions; views keep their places through the
    // persistent indexes remapped below.
    Q_EMIT layoutAboutToBeChanged();
    std::vector<Row> merged;
    merged.reserve(m_rows.size() + rows.size());
    std::vector<int> moved(m_rows.size()); // the new row of each old one
    std::vector<int> arrived;
    arrived.reserve(rows.size());
    auto next = rows.begin();
    for (std::size_t old = 0; old < m_rows.size(); ++old) {
        // New rows that sort before this old row go first. At equal positions ByPosition is false,
        // so the old row stays ahead, which matches upper_bound in takeComing.
        for (; next != rows.end() && ByPosition(*next, m_rows[old]); ++next) {
            arrived.push_back(int(merged.size()));
            merged.push_back(std::move(*next));
        }
        // For example, old rows at positions 2 and 5 and new rows at 1, 3 and 6 merge to 1, 2, 3,
        // 5, 6, giving moved {1, 3} and arrived {0, 2, 4}.
        moved[old] = int(merged.size());
        merged.push_back(std::move(m_rows[old]));
    }
    for (; next != rows.end(); ++next) {
        arrived.push_back(int(merged.size()));
        merged.push_back(std::move(*next));
    }
    m_rows = std::move(merged);
    // The persistent indexes still carry the old row numbers, which moved maps to the new ones.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(moved[std::size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
    for (int& widest : m_widest)
        if (widest >= 0)
            widest = moved[std::size_t(widest)];
    return arrived;
}

// Noted as rows arrive, so that fitting a column to its contents measures one row of it, not
// every row.
void RunResultsModel::noteWidest(const std::vector<int>& arrived,
                                 const std::vector<Extents>& extents)
{
    // arrived and extents are both in sorted order, so index i pairs a row with its measures. Only
    // a strictly larger extent replaces the widest, so a tie keeps the row noted first.
    for (std::size_t column = 0; column < ColumnCount; ++column) {
        for (std::size_t i = 0; i < arrived.size(); ++i) {
            if (extents[i][column] > m_widestExtent[column]) {
                m_widestExtent[column] = extents[i][column];
                m_widest[column] = arrived[i];
            }
        }
    }
}

qint64 RunResultsModel::extent(const Row& row, int column) const
{
    // Number columns compare by value, because a larger value gives longer text; the other columns
    // compare by character count.
    switch (column) {
    case Time:
        return row.elapsedMs;
    case OutputBytes:
        return row.outputBytes;
    case ErrorBytes:
        return row.errorBytes;
    default:
        return text(row, column).size();
    }
}

QString RunResultsModel::text(const Row& row, int column) const
{
    switch (column) {
    case File:
        // Shown relative to filesDir.
        return MakeRelativePath(m_filesDir, row.input);
    case Result:
        return ResultText(row);
    case Time:
        return Seconds(row.elapsedMs);
    case OutputBytes:
        return QString::number(row.outputBytes);
    case ErrorBytes:
        return QString::number(row.errorBytes);
    case Written:
        // A written file is shown relative to writtenDir; otherwise the reason is shown as it
        // stands.
        return row.wroteFile ? MakeRelativePath(m_writtenDir, row.written) : row.written;
    case FirstError:
        return row.firstError;
    default:
        return {};
    }
}

const OutputDocument* RunResultsModel::output(int row) const
{
    // A row out of range gives nullptr.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)].output.get() : nullptr;
}

QString RunResultsModel::writtenFile(int row) const
{
    const Row& r = m_rows[std::size_t(row)];
    // A row with no written file gives an empty string, even though written holds its reason.
    return r.wroteFile ? r.written : QString();
}

int RunResultsModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RunResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RunResultsModel::data(const QModelIndex& index, int role) const
{
    // An invalid index, or one from another model or out of range, gives an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, column);
    case Qt::ToolTipRole:
        // The tooltip shows the full path where the cell shows only a relative one.
        if (column == File)
            return row.input;
        if (column == Written && row.wroteFile)
            return row.written;
        if (column == FirstError && !row.firstError.isEmpty())
            return row.firstError;
        return {};
    case Qt::TextAlignmentRole:
        if (column == Result || IsNumber(column))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant RunResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // QStringList::value gives an empty string for a section out of range.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RunResultsModel::flags(const QModelIndex& index) const
{
    // An invalid index gets no flags.
    if (!index.isValid())
        return {};
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace korvex
