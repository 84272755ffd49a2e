// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OutputView.h"

#include "i18n/Translate.h"
#include "output/OutputAccessible.h"
#include "output/OutputFindBar.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolTip>
#include <QWheelEvent>

#include <climits>
#include <cmath>

namespace korvex {

namespace {

// New output is shown at most once per frame.
constexpr int FrameMilliseconds = 16;
// Text kept off the left border, as in any text field.
constexpr int TextIndent = 4;
// Lines longer than this are decoded only around the part in view; in them a byte counts as
// a column, so that no position needs the whole line.
constexpr qint64 LongLine = 64 * 1024;
// Tabs advance to the next multiple of this many columns: layoutLine moves a tab at column 3 by 8
// - 3 % 8 = 5, to column 8.
constexpr int TabWidth = 8;
// Copies beyond this size run piece by piece under a progress dialog.
constexpr qint64 LargeCopy = qint64(64) << 20;
// Each piece of a large copy starts as 4 MiB and is stretched to the next character start, so a
// 100 MiB copy runs in about 25 steps of the progress dialog.
constexpr qint64 CopyPiece = qint64(4) << 20;
// Typing in the find bar searches once it pauses this long.
constexpr int SearchDelayMilliseconds = 150;
// The longest selection that the find bar takes as its text.
constexpr qint64 FindTextLimit = 200;
// New output is announced to screen readers at most this often, however many frames show it in
// between.
constexpr int AnnounceMilliseconds = 250;

// A UTF-8 continuation byte has its top two bits 10. Callers step over such bytes to land on the
// first byte of a character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes the code point takes in UTF-8, for example 2 for U+00E9 and 4 for anything beyond U+FFFF.
// layoutLine uses it to keep the stored offset in step with the decoded characters.
int Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Letters, digits and underscore make up a word for double-click selection.
bool IsWordChar(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c); }

} // namespace

// The characters of a line, or of the part of a long line around the view: where each one
// starts in the text, in the stored bytes and on screen, and what kind of output it is.
struct OutputView::Layout {
    // The UTF-8 bytes from the first character to the end entry, decoded; Char::index points into
    // it.
    QString text;
    struct Char {
        qint32 index;  // in text
        qint64 byte;   // stored offset
        qint64 column; // on screen
        char32_t code; // 0 past the last character
        OutputKind kind;
    };
    QList<Char> chars; // one more than there are characters: the end

    // The character at or before the column, or the first.
    qsizetype charAtColumn(qint64 column) const
    {
        // upper_bound finds the first character that starts right of the column, and the one
        // before it holds the column. With characters at columns 0, 1 and 8 (a tab at 1), column 5
        // finds index 2 and gives 1, the tab. A column left of the first character would give -1,
        // which is raised to 0.
        const auto after = std::upper_bound(chars.begin(), chars.end(), column,
                                            [](qint64 c, const Char& ch) { return c < ch.column; });
        return std::max<qsizetype>(after - chars.begin() - 1, 0);
    }

    // A byte inside a multi-byte character lands on the next character. Bytes past the end give
    // the end entry, so the result is always a valid index into chars.
    qsizetype charAtByte(qint64 byte) const
    {
        const auto at = std::lower_bound(chars.begin(), chars.end(), byte,
                                         [](const Char& ch, qint64 b) { return ch.byte < b; });
        return std::min<qsizetype>(at - chars.begin(), chars.size() - 1);
    }
};

OutputView::OutputView(QWidget* parent)
    : QAbstractScrollArea(parent), m_colours(TextColoursFor(palette()))
{
    // The function-local static runs the lambda once per process, so the accessibility factory is
    // installed once however many views are made.
    static const bool accessible = [] {
        QAccessible::installFactory(OutputAccessible::create);
        return true;
    }();
    Q_UNUSED(accessible);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Runs of text are drawn whole, while selection, matches and the caret sit on a grid of
    // whole pixels: spacing the letters out to the grid keeps both together on long lines.
    const qreal advance = QFontMetricsF(fixed).horizontalAdvance(u'x');
    // Each cell is the font's advance rounded up to a whole pixel, at least 1. The letter spacing
    // adds the difference, so an advance of 7.2 gives cells of 8 with 0.8 spacing.
    m_charWidth = std::max(int(std::ceil(advance)), 1);
    fixed.setLetterSpacing(QFont::AbsoluteSpacing, m_charWidth - advance);
    setFont(fixed);
    viewport()->setFont(fixed);
    const QFontMetrics metrics(fixed);
    // The line height divides pixel offsets in visibleLines and rowAt, so it is kept at 1 or more.
    m_lineHeight = std::max(metrics.lineSpacing(), 1);
    m_ascent = metrics.ascent();
    viewport()->setCursor(Qt::IBeamCursor);
    // Tracking moves without a button lets mouseMoveEvent switch to the pointing hand over marked
    // lines.
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport with the paper colour itself.
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The frame timer is single-shot, and outputAppended only starts it while idle. Appends within
    // 16 ms therefore share one repaint.
    m_frame.setSingleShot(true);
    m_frame.setInterval(FrameMilliseconds);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, &OutputView::showFrame);
    // Each change of the query restarts this timer, so only a pause in typing starts a search.
    m_searchDelay.setSingleShot(true);
    m_searchDelay.setInterval(SearchDelayMilliseconds);
    connect(&m_searchDelay, &QTimer::timeout, this, &OutputView::startSearch);
    connect(&m_search, &OutputSearch::progressed, this, &OutputView::searchProgressed);
    // showFrame starts this only while it is idle, so steady output is announced in batches.
    m_announceDelay.setSingleShot(true);
    m_announceDelay.setInterval(AnnounceMilliseconds);
    connect(&m_announceDelay, &QTimer::timeout, this, &OutputView::announceOutput);
    // Sets the ranges for the present store before anything is painted.
    updateScrollBars();
}

OutputView::~OutputView() = default;

// A failure is drawn in the error colour by recursion. Every kind other than Error and Failure
// gets the accent colour.
QColor OutputView::textColour(OutputKind kind) const
{
    // A failure says what went wrong, as error output does.
    if (kind == OutputKind::Failure)
        return textColour(OutputKind::Error);
    return kind == OutputKind::Error ? m_colours.error : m_colours.accent;
}

void OutputView::changeEvent(QEvent* event)
{
    // A change of the application's palette arrives as a change of the view's own.
    if (event->type() == QEvent::PaletteChange) {
        // The colours are derived from the palette, so they are rebuilt whenever it changes and
        // the text is repainted.
        m_colours = TextColoursFor(palette());
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

// A null document is replaced by the view's own empty one, so m_document and m_store point at
// something after this returns.
void OutputView::setDocument(const OutputDocument* document)
{
    if (!document)
        document = &m_empty;
    // Setting the same document again keeps the selection, the scroll position and any search.
    if (document == m_document)
        return;
    // Drops the old document's connections, so its later signals no longer reach this view.
    if (m_document)
        m_document->disconnect(this);
    m_document = document;
    m_store = &document->store();
    // The view's own document stays empty, and goes when the view is half gone.
    if (document != &m_empty) {
        connect(document, &OutputDocument::appended, this, &OutputView::outputAppended);
        connect(document, &OutputDocument::reported, this, &OutputView::reportAppended);
        connect(document, &OutputDocument::cleared, this, &OutputView::restart);
        // m_document is cleared first, so setDocument neither returns early on the same pointer
        // nor disconnects from the object being destroyed.
        connect(document, &QObject::destroyed, this, [this] {
            m_document = nullptr;
            setDocument(nullptr);
        });
    }
    // restart uses the new m_store, so it must come after the pointers are switched.
    restart();
}

// Used for a new document and when the document is cleared. It drops the search, the selection,
// the scroll position and pending frames, because offsets into the old output mean nothing in the
// new one.
void OutputView::restart()
{
    m_search.clear();
    m_announced = 0;
    m_announceDelay.stop();
    m_top = m_topRow = 0;
    // Output still arriving is followed; a complete one is read from its start.
    m_follow = !m_document->isComplete();
    m_widest = 0;
    m_anchor = m_caret = 0;
    m_goalColumn = -1;
    m_pressedMark = -1;
    m_frame.stop();
    updateScrollBars();
    if (m_follow)
        scrollToEnd();
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    // Screen readers and listeners learn that the caret went back to 0.
    announceSelection();
    Q_EMIT selectionChanged();
}

// Appends only arm the frame timer, so output that arrives every millisecond is repainted at most
// once per 16 ms.
void OutputView::outputAppended()
{
    if (!m_frame.isActive())
        m_frame.start();
}

// A report is shown at once, without waiting for the frame. With showEnd the caret goes to the end
// and following is switched on, so showFrame scrolls the end into view.
void OutputView::reportAppended(bool showEnd)
{
    if (showEnd) {
        m_anchor = m_caret = m_store->size();
        m_follow = true;
        Q_EMIT selectionChanged();
    }
    showFrame();
}

void OutputView::setMarkHint(const QString& hint) { m_markHint = hint; }

void OutputView::showLine(qint64 line)
{
    // Selects the line's text without its line break, then centres it if it is out of view.
    select(m_store->lineStart(line), m_store->lineEnd(line));
    revealSelection();
}

// The marked line whose text is under the point, or -1.
qint64 OutputView::markAt(const QPoint& point) const
{
    // Most output has no marked lines, so the row lookup is skipped then. A point above the view
    // holds no mark either.
    if (m_document->markedLines().empty() || point.y() < 0)
        return -1;
    // rowAt gives lineCount() for a point below the last row, which the next check rejects.
    const Row row = rowAt(point.y());
    if (row.line >= m_store->lineCount() || !m_document->isMarked(row.line))
        return -1;
    // rowStart is the first column of this wrapped row.
    const qint64 rowStart = row.row * wrapColumns();
    // x is the pixel offset from the line's first column. With 80 wrap columns and 8-pixel cells,
    // row 1 adds 640 pixels; unwrapped, the horizontal scroll is added instead.
    const qint64 x =
        point.x() - TextIndent + (m_wrap ? rowStart * m_charWidth : horizontalScrollBar()->value());
    qint64 end = endColumn(row.line);
    if (m_wrap)
        end = std::min(end, rowStart + wrapColumns());
    // Only a point over the row's text counts: from the row's first column to the line's end
    // column, or to the end of the row when wrapping. Blank space right of the text is not a hit.
    return x >= (m_wrap ? rowStart * m_charWidth : 0) && x < end * m_charWidth ? row.line : -1;
}

// What arrived since the last frame is shown at once.
void OutputView::showFrame()
{
    // Stopped here as well, because reportAppended calls this directly while a frame may be
    // pending.
    m_frame.stop();
    updateScrollBars();
    if (m_follow)
        scrollToEnd();
    viewport()->update();
    // A pending announcement is not restarted, so one is made at most every 250 ms while output
    // keeps coming.
    if (QAccessible::isActive() && !m_announceDelay.isActive())
        m_announceDelay.start();
}

// New output in the text that screen readers see is announced as one insertion.
void OutputView::announceOutput()
{
    // Another interface type, or none, means there is nothing to announce to.
    auto* access = dynamic_cast<OutputAccessible*>(QAccessible::queryAccessibleInterface(this));
    if (!access)
        return;
    // Announces from the first byte not announced yet, but not before the first position the
    // accessible text covers. That position is then turned into a character offset of that text.
    const int offset = access->offsetOf(std::max(m_announced, access->positionOf(0)));
    const QString text = access->text(offset, access->characterCount());
    // Everything stored counts as announced from now on, even when the text is empty.
    m_announced = m_store->size();
    if (text.isEmpty())
        return;
    QAccessibleTextInsertEvent event(this, offset, text);
    QAccessible::updateAccessibility(&event);
}

void OutputView::announceSelection()
{
    if (!QAccessible::isActive())
        return;
    auto* access = dynamic_cast<OutputAccessible*>(QAccessible::queryAccessibleInterface(this));
    if (!access)
        return;
    // A selection is reported with both ends and the caret; without one, only the caret position.
    if (hasSelectedText()) {
        QAccessibleTextSelectionEvent event(this, access->offsetOf(selectionStart()),
                                            access->offsetOf(selectionEnd()));
        event.setCursorPosition(access->offsetOf(m_caret));
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextCursorEvent event(this, access->offsetOf(m_caret));
        QAccessible::updateAccessibility(&event);
    }
}

// Whole lines that fit, at least 1: a viewport 100 pixels high with 16-pixel lines shows 6.
int OutputView::visibleLines() const { return std::max(viewport()->height() / m_lineHeight, 1); }

// The top at which the last row of the output is at the bottom of the view.
OutputView::Row OutputView::lastTopRow() const
{
    // Unwrapped, every line is one row: 10 lines with 6 visible give a top line of 4.
    if (!m_wrap)
        return {std::max<qint64>(m_store->lineCount() - visibleLines(), 0), 0};
    // Walks back from the last line until the rows fill the view. With 6 visible rows, a last line
    // of 2 rows and one of 5 rows before it, left drops to 4 and the top becomes row 1 of the
    // earlier line. Output shorter than the view gives {0, 0}.
    qint64 left = visibleLines();
    for (qint64 line = m_store->lineCount() - 1; line >= 0; --line) {
        const qint64 rows = rowsOf(line);
        if (rows >= left)
            return {line, rows - left};
        left -= rows;
    }
    return {};
}

void OutputView::setWrapLines(bool wrap)
{
    if (wrap == m_wrap)
        return;
    m_wrap = wrap;
    // Rows of the old layout mean nothing in the new one, so the top starts at the line's first
    // row.
    m_topRow = 0;
    // Wrapped rows never reach past the view, so the horizontal bar is off.
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setValue(0);
    // The line at the top stays there; the end, when in view, stays in view.
    const bool follow = m_follow;
    updateScrollBars();
    if (follow)
        scrollToEnd();
    viewport()->update();
}

// Whole cells that fit right of the indent, at least 1: a width of 644 with an indent of 4 and
// cells of 8 gives 80.
qint64 OutputView::wrapColumns() const
{
    return std::max<qint64>((viewport()->width() - TextIndent) / m_charWidth, 1);
}

// The column just past the line's last character, tabs expanded.
qint64 OutputView::endColumn(qint64 line) const { return columnOf(m_store->lineEnd(line)); }

// Only the lines asked about are measured, so wrapping costs nothing for the lines out of view.
qint64 OutputView::rowsOf(qint64 line) const
{
    if (!m_wrap)
        return 1;
    const qint64 columns = wrapColumns();
    // Rounds up, so an end column of 170 with 80 columns takes 3 rows, and an empty line still
    // takes 1.
    return std::max<qint64>((endColumn(line) + columns - 1) / columns, 1);
}

// The row is the column divided by the row width, capped at the last row. With an end column of
// 160 and 80 columns, the line end at 160 stays on row 1 instead of an empty row 2.
OutputView::Row OutputView::rowOf(qint64 position) const
{
    const qint64 line = m_store->lineOf(position);
    if (!m_wrap)
        return {line, 0};
    return {line, std::min(columnOf(position) / wrapColumns(), rowsOf(line) - 1)};
}

// The row that many rows after (before, when negative) from, within the output.
OutputView::Row OutputView::stepRows(Row from, qint64 rows) const
{
    const qint64 lines = m_store->lineCount();
    // Unwrapped, a step is a line, kept within the output.
    if (!m_wrap)
        return {std::clamp<qint64>(from.line + rows, 0, lines - 1), 0};
    Row at = from;
    while (rows > 0) {
        const qint64 count = rowsOf(at.line);
        // The step stays in this line when it fits, or when this is the last line, which caps it
        // at its last row.
        if (at.row + rows < count || at.line + 1 >= lines) {
            at.row = std::min(at.row + rows, count - 1);
            return at;
        }
        // From row r of a line with count rows, count - r steps reach row 0 of the next line.
        rows -= count - at.row;
        at = {at.line + 1, 0};
    }
    while (rows < 0) {
        if (at.row + rows >= 0 || at.line == 0) {
            at.row = std::max<qint64>(at.row + rows, 0);
            return at;
        }
        // Reaching the previous line's last row costs r + 1 steps from row r.
        rows += at.row + 1;
        at.line -= 1;
        at.row = rowsOf(at.line) - 1;
    }
    return at;
}

// Rows from the top of the view down to row (negative above it); rows far out of view are
// counted as one per line.
qint64 OutputView::rowsFromTop(Row row) const
{
    if (!m_wrap)
        return row.line - m_top;
    // Past a screenful and one row, the exact distance no longer matters. Lines beyond it count
    // one row each, so far rows are not laid out.
    const qint64 limit = visibleLines() + 1;
    // At or below the top: the top line's rows above m_topRow are taken off first, then every line
    // down to row's line is added.
    if (row >= Row{m_top, m_topRow}) {
        qint64 rows = -m_topRow;
        for (qint64 line = m_top; line < row.line; ++line) {
            if (rows > limit)
                return rows + (row.line - line) + row.row;
            rows += rowsOf(line);
        }
        return rows + row.row;
    }
    // Above the top: m_topRow rows of the top line, then the rows of each earlier line, down to
    // row's line.
    qint64 rows = m_topRow - row.row;
    for (qint64 line = m_top - 1; line >= row.line; --line) {
        if (rows > limit)
            return -(rows + (line - row.line + 1));
        rows += rowsOf(line);
    }
    return -rows;
}

// The row painted at y (the one above the view for any y above it); past the last row its
// line is lineCount().
OutputView::Row OutputView::rowAt(int y) const
{
    // Any negative y gives row -1, the row just above the view.
    const qint64 rows = y < 0 ? -1 : y / m_lineHeight;
    if (!m_wrap)
        return {m_top + rows, 0};
    const Row at = stepRows({m_top, m_topRow}, rows);
    // stepRows stops at the last row of the output, so a step shorter than asked for means y lies
    // below the text.
    if (rows > 0 && rowsFromTop(at) < rows)
        return {m_store->lineCount(), 0};
    return at;
}

// The top is clamped between the start and the last top, and following is on exactly when the top
// reaches the last top. The flag stops scrollContentsBy from deriving the top again from the
// coarser bar value.
void OutputView::setTop(Row top)
{
    const Row last = lastTopRow();
    top = std::clamp(top, Row{}, last);
    m_top = top.line;
    m_topRow = top.row;
    m_follow = top >= last;
    m_settingScroll = true;
    verticalScrollBar()->setValue(int(m_top / m_lineScale));
    m_settingScroll = false;
    viewport()->update();
}

// The vertical range counts lines; past the range of the scroll bar a step is several lines.
void OutputView::updateScrollBars()
{
    const Row lastRow = lastTopRow();
    const qint64 last = lastRow.line;
    // Lines per bar step, so the range fits in an int: below INT_MAX lines it is 1, and 3e9 lines
    // give a scale of 2 and a range of 1.5e9.
    m_lineScale = last / INT_MAX + 1;
    m_settingScroll = true;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, int(last / m_lineScale));
    vertical->setPageStep(int(std::max<qint64>(visibleLines() / m_lineScale, 1)));
    vertical->setSingleStep(1);
    // Set while m_settingScroll is true, so scrollContentsBy leaves m_top alone.
    vertical->setValue(int(std::min(m_top, last) / m_lineScale));
    // A top past the last top, after a resize or shorter output, is pulled back so the view ends
    // at the last row.
    if (Row{m_top, m_topRow} > lastRow) {
        m_top = lastRow.line;
        m_topRow = lastRow.row;
    }
    // The widest painted column can exceed the store's longest line, since tabs widen a line. One
    // more cell leaves room for the caret after the text: 100 columns of 8 pixels in a 500-pixel
    // view give a range of 800 + 8 + 4 - 500 = 312.
    const qint64 columns = std::max(m_store->longestLine(), m_widest);
    const qint64 width =
        m_wrap ? 0 : columns * m_charWidth + m_charWidth + TextIndent - viewport()->width();
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, int(std::clamp<qint64>(width, 0, INT_MAX)));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(m_charWidth);
    m_settingScroll = false;
}

// Puts the last row at the bottom, which also turns following on.
void OutputView::scrollToEnd() { setTop(lastTopRow()); }

void OutputView::setFirstVisibleLine(qint64 line) { setTop({std::max<qint64>(line, 0), 0}); }

// Reached when the user moves a scroll bar; calls made while the view sets bar values itself are
// skipped.
void OutputView::scrollContentsBy(int, int)
{
    if (!m_settingScroll) {
        const QScrollBar* vertical = verticalScrollBar();
        const Row last = lastTopRow();
        // The bar's maximum maps to the exact last top, which a scaled value could miss. Any other
        // value gives row 0 of its line.
        const Row top = vertical->value() == vertical->maximum()
                            ? last
                            : std::min(Row{qint64(vertical->value()) * m_lineScale, 0}, last);
        m_top = top.line;
        m_topRow = top.row;
        // Scrolling up stops following; showing the end again resumes it.
        m_follow = top >= last;
    }
    viewport()->update();
}

// The scroll bar moves by lines; the wheel moves by rows, so that a wrapped line taller than
// the view can be read.
void OutputView::wheelEvent(QWheelEvent* event)
{
    // Unwrapped, the scroll area moves the bar by lines as usual.
    if (!m_wrap) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // One notch is 120 in angleDelta. A notch down (-120) with 3 wheel lines gives 3 rows, a notch
    // up gives -3.
    const qint64 rows = -qint64(event->angleDelta().y()) * QApplication::wheelScrollLines() / 120;
    if (rows != 0)
        setTop(stepRows({m_top, m_topRow}, rows));
    event->accept();
}

void OutputView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The find bar keeps its place at the viewport's top right corner.
    placeFindBar();
    const bool follow = m_follow;
    // Narrower rows change how many rows the top line has, so m_topRow is kept within them. Empty
    // output has no top line to measure.
    if (m_wrap && m_store->lineCount() > 0)
        m_topRow = std::min(m_topRow, rowsOf(m_top) - 1);
    updateScrollBars();
    if (follow)
        scrollToEnd();
}

bool OutputView::isLongLine(qint64 line) const
{
    // In such lines a byte counts as a column, so no position needs the whole line to be decoded.
    return m_store->lineEnd(line) - m_store->lineStart(line) > LongLine;
}

OutputView::Layout OutputView::layoutLine(qint64 line, qint64 fromColumn, qint64 toColumn) const
{
    // For short lines the columns are ignored and the whole line is laid out.
    Layout layout;
    const qint64 lineStart = m_store->lineStart(line);
    const qint64 lineEnd = m_store->lineEnd(line);
    qint64 from = lineStart;
    qint64 to = lineEnd;
    qint64 column = 0;
    if (lineEnd - lineStart > LongLine) {
        // fromColumn is a byte count from the line start, capped at the line end. It then moves
        // back to the start of the character it falls in.
        from = std::min(lineStart + std::max<qint64>(fromColumn, 0), lineEnd);
        while (from > lineStart && IsContinuation(m_store->byteAt(from)))
            --from;
        // Four bytes past toColumn, then forward to the next character start, so the character
        // starting at toColumn is whole.
        to = std::min(lineStart + toColumn + 4, lineEnd);
        while (to < lineEnd && IsContinuation(m_store->byteAt(to)))
            ++to;
        // In a long line the first column is the byte distance from the line start.
        column = from - lineStart;
    }
    const QByteArray bytes = m_store->bytes(from, to);
    layout.text = QString::fromUtf8(bytes);
    layout.chars.reserve(layout.text.size() + 1);
    const QList<OutputStore::Run> runs = m_store->runs(from, to);
    qsizetype run = 0;
    qint64 byte = from;
    for (qsizetype i = 0; i < layout.text.size();) {
        // A high surrogate followed by its low half is combined into one code point. A lone one is
        // taken as it stands.
        const char32_t code = layout.text.at(i).isHighSurrogate() && i + 1 < layout.text.size()
                                  ? QChar::surrogateToUcs4(layout.text.at(i), layout.text.at(i + 1))
                                  : char32_t(layout.text.at(i).unicode());
        // Runs come in order, so the pointer only moves forward as byte grows. Runs ending at or
        // before byte are passed.
        while (run < runs.size() && runs[run].start + runs[run].length <= byte)
            ++run;
        const OutputKind kind =
            run < runs.size() && runs[run].start <= byte ? runs[run].kind : OutputKind::Standard;
        layout.chars.append({qint32(i), byte, column, code, kind});
        // A tab reaches the next tab stop; any other character takes one column.
        column += code == U'\t' ? TabWidth - column % TabWidth : 1;
        byte += Utf8Length(code);
        // Code points beyond U+FFFF take two QChars in text.
        i += code >= 0x10000 ? 2 : 1;
    }
    // The end entry gives the column and offset just past the last character, so ranges and the
    // caret can refer to the end.
    layout.chars.append({qint32(layout.text.size()), to, column, 0, OutputKind::Standard});
    return layout;
}

qint64 OutputView::columnOf(qint64 position) const
{
    const qint64 line = m_store->lineOf(position);
    // In long lines the column equals the byte distance, with no decoding.
    if (isLongLine(line))
        return position - m_store->lineStart(line);
    const Layout layout = layoutLine(line, 0, 0);
    // A position inside a character maps to the next character's column.
    return layout.chars[layout.charAtByte(position)].column;
}

qint64 OutputView::positionInLine(qint64 line, qint64 column) const
{
    // Only the columns around the target are laid out, which matters for long lines.
    const Layout layout = layoutLine(line, column - 1, column + 1);
    const qsizetype at = layout.charAtColumn(column);
    const Layout::Char& ch = layout.chars[at];
    // A click in the right half of a character places the caret after it.
    if (at + 1 < layout.chars.size() && column > ch.column &&
        2 * (column - ch.column) >= layout.chars[at + 1].column - ch.column)
        return layout.chars[at + 1].byte;
    return ch.byte;
}

qint64 OutputView::nextPosition(qint64 position) const
{
    // Stays at the end; it never passes size().
    if (position >= m_store->size())
        return m_store->size();
    ++position;
    // Moves to the next character start by skipping continuation bytes.
    while (position < m_store->size() && IsContinuation(m_store->byteAt(position)))
        ++position;
    return position;
}

qint64 OutputView::previousPosition(qint64 position) const
{
    // Stays at 0; it never goes below.
    if (position <= 0)
        return 0;
    --position;
    // Moves back over continuation bytes to the start of the character before.
    while (position > 0 && IsContinuation(m_store->byteAt(position)))
        --position;
    return position;
}

QPoint OutputView::pointOf(qint64 position) const
{
    const Row row = rowOf(position);
    // The pixel offset of the row's first column when wrapping; otherwise the horizontal scroll.
    const qint64 left =
        m_wrap ? row.row * wrapColumns() * m_charWidth : horizontalScrollBar()->value();
    const qint64 x = columnOf(position) * m_charWidth - left + TextIndent;
    const qint64 y = rowsFromTop(row) * m_lineHeight;
    // Positions far out of view are clamped to half the int range, so the conversion and later
    // sums on the point stay within int.
    return {int(std::clamp<qint64>(x, INT_MIN / 2, INT_MAX / 2)),
            int(std::clamp<qint64>(y, INT_MIN / 2, INT_MAX / 2))};
}

qint64 OutputView::positionAt(const QPoint& point) const
{
    Row row = rowAt(point.y());
    // A point below the text goes to the last row of the last line. LLONG_MAX / 2 is a step that
    // ends there, and halving keeps at.row + rows from overflowing.
    if (row.line >= m_store->lineCount())
        row = stepRows({m_store->lineCount() - 1, 0}, LLONG_MAX / 2);
    const qint64 line = std::clamp<qint64>(row.line, 0, m_store->lineCount() - 1);
    // The pixel start of the wrapped row; it is only used when wrapping.
    const qint64 rowStart = row.row * wrapColumns() * m_charWidth;
    qint64 x = std::max<qint64>(
        point.x() - TextIndent + (m_wrap ? rowStart : horizontalScrollBar()->value()), 0);
    // A click beyond a wrapped row's text stays in that row instead of reaching the next row's
    // columns.
    if (m_wrap)
        x = std::clamp<qint64>(x, rowStart, rowStart + wrapColumns() * m_charWidth - 1);
    const qint64 column = x / m_charWidth;
    const Layout layout = layoutLine(line, column - 1, column + 1);
    const qsizetype at = layout.charAtColumn(column);
    const Layout::Char& ch = layout.chars[at];
    // Compares pixels, so the click's exact place in the cell counts. With 8-pixel cells, x = 40
    // over a tab from column 1 to 8 gives 2 * 32 >= 56, so the caret goes after the tab.
    if (at + 1 < layout.chars.size() && 2 * (x - ch.column * m_charWidth) >=
                                            (layout.chars[at + 1].column - ch.column) * m_charWidth)
        return layout.chars[at + 1].byte;
    return ch.byte;
}

void OutputView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_colours.paper);
    // paintLine raises m_widest while painting. A rise is noted here, and the scroll bars are
    // updated after the paint through the queued call instead of during it.
    const qint64 widest = m_widest;
    if (m_wrap) {
        // Each row shows its own columns; what lies past them is the next row's.
        const qint64 columns = wrapColumns();
        // One pixel more keeps the caret at a full row's end.
        painter.setClipRect(0, 0, int(TextIndent + columns * m_charWidth + 1),
                            viewport()->height());
        Row at{m_top, m_topRow};
        // Starts at the top row and fills the view row by row, crossing into the next line after
        // each line's last row.
        for (int y = 0; y < viewport()->height() && at.line < m_store->lineCount();) {
            const qint64 rows = rowsOf(at.line);
            for (; at.row < rows && y < viewport()->height(); ++at.row, y += m_lineHeight)
                paintLine(painter, at.line, y, at.row * columns, int(columns), at.row == rows - 1);
            at = {at.line + 1, 0};
        }
    } else {
        // Columns scrolled off the left edge.
        const qint64 firstColumn = horizontalScrollBar()->value() / m_charWidth;
        // Two more cells cover the partial cells at both edges.
        const int columns = viewport()->width() / m_charWidth + 2;
        for (int row = 0; row * m_lineHeight < viewport()->height(); ++row) {
            const qint64 line = m_top + row;
            if (line >= m_store->lineCount())
                break;
            paintLine(painter, line, row * m_lineHeight, firstColumn, columns, true);
        }
    }
    if (m_widest > widest)
        QMetaObject::invokeMethod(this, &OutputView::updateScrollBars, Qt::QueuedConnection);
}

void OutputView::paintLine(QPainter& painter, qint64 line, int y, qint64 firstColumn, int columns,
                           bool lastRow)
{
    const Layout layout = layoutLine(line, firstColumn, firstColumn + columns);
    // The widest end column seen in painting feeds the horizontal range on the next update.
    m_widest = std::max(m_widest, layout.chars.last().column);
    const qint64 scrollX = m_wrap ? firstColumn * m_charWidth : horizontalScrollBar()->value();
    // Columns far left are drawn one cell off screen, and columns far right are kept within half
    // the int range.
    const auto xOf = [&](qint64 column) {
        return int(std::clamp<qint64>(column * m_charWidth - scrollX + TextIndent, -m_charWidth,
                                      INT_MAX / 2));
    };
    // The characters covering the columns in view, plus one past them, but not beyond the end
    // entry.
    const qsizetype first = layout.charAtColumn(firstColumn);
    const qsizetype last = std::min<qsizetype>(layout.charAtColumn(firstColumn + columns) + 1,
                                               layout.chars.size() - 1);

    const qint64 selFrom = selectionStart();
    const qint64 selTo = selectionEnd();
    const qint64 lineEnd = m_store->lineEnd(line);
    // Matches are taken up to the line break too. A match lying wholly inside the selection is
    // skipped, since the selection is drawn over it.
    for (const SearchMatch& match : m_search.within(
             layout.chars.first().byte, std::max(layout.chars.last().byte, lineEnd + 1))) {
        const qint64 from =
            layout.chars[layout.charAtByte(std::max(match.start, layout.chars.first().byte))]
                .column;
        const qint64 to = layout
                              .chars[layout.charAtByte(
                                  std::min(match.start + match.length, layout.chars.last().byte))]
                              .column;
        if (match.start >= selFrom && match.start + match.length <= selTo)
            continue;
        // A match covering no column, such as one of only the line break, still gets one cell.
        painter.fillRect(QRect(QPoint(xOf(from), y),
                               QPoint(xOf(std::max(to, from + 1)) - 1, y + m_lineHeight - 1)),
                         m_colours.match);
    }

    // The selection, over matches, with a cell for the line break when it is selected too.
    if (selFrom < selTo && selFrom <= lineEnd && selTo > m_store->lineStart(line)) {
        const qint64 fromColumn =
            layout.chars[layout.charAtByte(std::max(selFrom, layout.chars.first().byte))].column;
        qint64 toColumn =
            layout.chars[layout.charAtByte(std::min(selTo, layout.chars.last().byte))].column;
        // A selection going on past the line end covers one cell for the line break.
        if (selTo > lineEnd)
            ++toColumn;
        painter.fillRect(
            QRect(QPoint(xOf(fromColumn), y), QPoint(xOf(toColumn) - 1, y + m_lineHeight - 1)),
            hasFocus() ? m_colours.selection : m_colours.inactiveSelection);
    }

    // Characters of one colour are drawn together; tabs and control characters only move on.
    // Selected text has the selection's own text colour, as no output colour reads on it.
    const QColor selectedText =
        hasFocus() ? m_colours.selectedText : m_colours.inactiveSelectedText;
    const auto colourOf = [&](const Layout::Char& ch) {
        // A character is selected when its first byte lies in from..to.
        return ch.byte >= selFrom && ch.byte < selTo ? selectedText : textColour(ch.kind);
    };
    qsizetype i = first;
    while (i < last) {
        const QColor colour = colourOf(layout.chars[i]);
        qsizetype end = i;
        // Runs of printable characters with one colour are drawn with one drawText. A character
        // below 0x20, such as a tab, ends a run and is skipped, so it draws nothing and only moves
        // the next run's column.
        while (end < last && layout.chars[end].code >= 0x20 &&
               colourOf(layout.chars[end]) == colour)
            ++end;
        if (end > i) {
            painter.setPen(colour);
            painter.drawText(QPoint(xOf(layout.chars[i].column), y + m_ascent),
                             layout.text.mid(layout.chars[i].index,
                                             layout.chars[end].index - layout.chars[i].index));
            i = end;
        } else {
            ++i;
        }
    }

    // A marked line is underlined from its first visible character on.
    if (m_document->isMarked(line)) {
        qsizetype from = first;
        // Leading spaces and tabs in view are not underlined.
        while (from < last && (layout.chars[from].code == U' ' || layout.chars[from].code == U'\t'))
            ++from;
        if (from < last) {
            // Two pixels below the baseline, but inside the line.
            const int underline = y + std::min(m_ascent + 2, m_lineHeight - 1);
            painter.setPen(textColour(layout.chars[from].kind));
            painter.drawLine(xOf(layout.chars[from].column), underline,
                             xOf(layout.chars[last].column) - 1, underline);
        }
    }

    // The caret is drawn only while the view has focus, and only on its own line.
    if (hasFocus() && m_store->lineOf(m_caret) == line) {
        const qint64 caret =
            std::clamp(m_caret, layout.chars.first().byte, layout.chars.last().byte);
        // A wrapped row lays out only its own columns, so the caret's column is measured over the
        // whole line.
        const qint64 column =
            m_wrap ? columnOf(m_caret) : layout.chars[layout.charAtByte(caret)].column;
        // A wrapped line shows its caret on one row only; at a row's end it is the next one's.
        const bool inRow =
            !m_wrap || (column >= firstColumn && (column < firstColumn + columns || lastRow));
        if (inRow)
            painter.fillRect(QRect(xOf(column), y, 1, m_lineHeight), m_colours.text);
    }
}

// The whole output decoded at once; copyAll goes through copyRange instead.
QString OutputView::text() const { return QString::fromUtf8(m_store->bytes(0, m_store->size())); }

QString OutputView::selectedText() const
{
    return QString::fromUtf8(m_store->bytes(selectionStart(), selectionEnd()));
}

void OutputView::select(qint64 anchor, qint64 caret)
{
    // Both ends are clamped to 0..size(). The anchor stays put when extending, while the caret is
    // the end that moves.
    m_anchor = std::clamp<qint64>(anchor, 0, m_store->size());
    m_caret = std::clamp<qint64>(caret, 0, m_store->size());
    viewport()->update();
    announceSelection();
    Q_EMIT selectionChanged();
}

void OutputView::selectAll() { select(0, m_store->size()); }

void OutputView::copy()
{
    if (hasSelectedText())
        copyRange(selectionStart(), selectionEnd());
}

void OutputView::copyAll() { copyRange(0, m_store->size()); }

void OutputView::copyRange(qint64 from, qint64 to)
{
    // Up to 64 MiB is decoded and set on the clipboard in one step.
    if (to - from <= LargeCopy) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(m_store->bytes(from, to)));
        return;
    }
    // Pieces end on whole characters, as each is decoded by itself.
    QProgressDialog progress(gettext("Copying output..."), gettext("Cancel"), 0, 1000, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    QString text;
    // Every UTF-16 unit takes at least one UTF-8 byte, so the byte count is enough room for the
    // text.
    text.reserve(to - from);
    for (qint64 at = from; at < to;) {
        qint64 end = std::min(at + CopyPiece, to);
        // The piece ends at a character start, so no character is split between two decodings.
        while (end < to && IsContinuation(m_store->byteAt(end)))
            ++end;
        text += QString::fromUtf8(m_store->bytes(at, end));
        at = end;
        // Progress is in thousandths: after 4 MiB of a 100 MiB copy it shows 40.
        progress.setValue(int((at - from) * 1000 / (to - from)));
        // Events are handled between pieces, so the dialog shows and Cancel works. A cancelled
        // copy leaves the clipboard as it was.
        QCoreApplication::processEvents();
        if (progress.wasCanceled())
            return;
    }
    QGuiApplication::clipboard()->setText(text);
}

void OutputView::moveCaret(qint64 position, bool extend)
{
    // Without extend the anchor follows the caret, so any selection is dropped.
    m_caret = std::clamp<qint64>(position, 0, m_store->size());
    if (!extend)
        m_anchor = m_caret;
    ensureCaretVisible();
    viewport()->update();
    announceSelection();
    Q_EMIT selectionChanged();
}

void OutputView::ensureCaretVisible()
{
    // The ranges are brought up to date first, so the new top is not clamped against old ones.
    updateScrollBars();
    if (m_wrap) {
        const Row row = rowOf(m_caret);
        // How many rows the caret sits below the last visible row; positive means it is out of
        // view below.
        const qint64 below = rowsFromTop(row) - visibleLines() + 1;
        if (row < Row{m_top, m_topRow})
            setTop(row);
        else if (below > 0)
            setTop(stepRows({m_top, m_topRow}, below));
        return;
    }
    const qint64 line = m_store->lineOf(m_caret);
    if (line < m_top)
        setFirstVisibleLine(line);
    else if (line >= m_top + visibleLines())
        setFirstVisibleLine(line - visibleLines() + 1);
    // The caret's cell is scrolled into view horizontally, at the nearer edge.
    const qint64 x = columnOf(m_caret) * m_charWidth;
    QScrollBar* horizontal = horizontalScrollBar();
    if (x < horizontal->value())
        horizontal->setValue(int(std::min<qint64>(x, INT_MAX)));
    else if (x + m_charWidth > horizontal->value() + viewport()->width())
        horizontal->setValue(int(std::min<qint64>(x + m_charWidth - viewport()->width(), INT_MAX)));
}

void OutputView::keyPressEvent(QKeyEvent* event)
{
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    const qint64 line = m_store->lineOf(m_caret);
    // Up and down go by rows on screen: by lines, or by the rows of wrapped lines.
    const auto vertical = [&](qint64 rows) {
        // Moves by rows on screen while trying to keep one column.
        const Row from = rowOf(m_caret);
        const qint64 rowStart = m_wrap ? from.row * wrapColumns() : 0;
        // The goal column is taken only on the first of several up or down presses, so passing a
        // short line does not pull the caret left for good.
        if (m_goalColumn < 0)
            m_goalColumn = columnOf(m_caret) - rowStart;
        const Row to = stepRows(from, rows);
        const qint64 goal = m_goalColumn;
        // When wrapping, the goal is a column within the target row, kept inside the row's width.
        const qint64 column =
            m_wrap ? to.row * wrapColumns() + std::min(goal, wrapColumns() - 1) : goal;
        moveCaret(positionInLine(to.line, column), extend);
        // Put back after moving, so the next up or down press keeps the same goal.
        m_goalColumn = goal;
    };
    // Checked before the switch, so the platform's copy shortcut works whatever its key.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        moveCaret(previousPosition(m_caret), extend);
        break;
    case Qt::Key_Right:
        moveCaret(nextPosition(m_caret), extend);
        break;
    case Qt::Key_Up:
        vertical(-1);
        return;
    case Qt::Key_Down:
        vertical(1);
        return;
    // The view moves a page first, then the caret moves a page, so the caret keeps its place on
    // screen.
    case Qt::Key_PageUp:
        setTop(stepRows({m_top, m_topRow}, -visibleLines()));
        vertical(-visibleLines());
        return;
    case Qt::Key_PageDown:
        setTop(stepRows({m_top, m_topRow}, visibleLines()));
        vertical(visibleLines());
        return;
    case Qt::Key_Home:
        moveCaret(control ? 0 : m_store->lineStart(line), extend);
        break;
    case Qt::Key_End:
        moveCaret(control ? m_store->size() : m_store->lineEnd(line), extend);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return on a marked line activates it, as a click does.
        if (m_document->isMarked(line))
            Q_EMIT lineActivated(line);
        else
            QAbstractScrollArea::keyPressEvent(event);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Any other caret move drops the goal column.
    m_goalColumn = -1;
}

void OutputView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const qint64 position = positionAt(event->position().toPoint());
    // A press soon after a double click, and close to where it was, is a triple click.
    const bool tripleClick =
        m_sinceDoubleClick.isValid() &&
        m_sinceDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (event->position().toPoint() - m_doubleClickPoint).manhattanLength() <
            QGuiApplication::styleHints()->startDragDistance();
    // The timer is dropped, so a fourth press starts over as a single click.
    m_sinceDoubleClick.invalidate();
    m_goalColumn = -1;
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    if (tripleClick)
        selectLine(position);
    else
        moveCaret(position, extend);
    // A marked line acts like a link when the button comes up without having selected text.
    m_pressedMark = tripleClick || extend ? -1 : markAt(event->position().toPoint());
}

void OutputView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const qint64 line = std::exchange(m_pressedMark, -1);
        // Activates only when the release is over the same marked line and no text was selected by
        // dragging.
        if (line >= 0 && !hasSelectedText() && markAt(event->position().toPoint()) == line)
            Q_EMIT lineActivated(line);
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

bool OutputView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // The hint shows only over a marked line's text.
    if (!m_markHint.isEmpty() && markAt(help->pos()) >= 0)
        QToolTip::showText(help->globalPos(), m_markHint, viewport());
    else
        QToolTip::hideText();
    // Tool tip events are handled here, so the scroll area does not show one of its own.
    return true;
}

void OutputView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->buttons() == Qt::NoButton) {
        // Over a marked line the cursor shows that it can be clicked.
        const Qt::CursorShape shape = markAt(point) >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor;
        if (viewport()->cursor().shape() != shape)
            viewport()->setCursor(shape);
    }
    if (!event->buttons().testFlag(Qt::LeftButton))
        return;
    // Dragging past the top or the bottom scrolls.
    if (point.y() < 0)
        setTop(stepRows({m_top, m_topRow}, -1));
    else if (point.y() >= viewport()->height())
        setTop(stepRows({m_top, m_topRow}, 1));
    // Each move outside the view scrolls one row, then the selection is extended to the point
    // under the mouse.
    moveCaret(positionAt(point), true);
}

void OutputView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Marks when the double click happened, for telling a triple click.
    m_sinceDoubleClick.start();
    m_doubleClickPoint = event->position().toPoint();
    selectWord(positionAt(m_doubleClickPoint));
}

void OutputView::selectWord(qint64 position)
{
    const qint64 line = m_store->lineOf(position);
    const qint64 column = columnOf(position);
    // Half a long-line span on each side of the column, so a word in a long line is found without
    // decoding the whole line.
    const Layout layout = layoutLine(line, column - LongLine / 2, column + LongLine / 2);
    qsizetype from = layout.charAtByte(position);
    // A click just after a word, on a character that is not part of one, selects the word before
    // it.
    if (from + 1 < layout.chars.size() && !IsWordChar(layout.chars[from].code) && from > 0 &&
        IsWordChar(layout.chars[from - 1].code))
        --from;
    // On a character that is not part of a word, only that character is selected.
    if (!IsWordChar(layout.chars[from].code)) {
        select(position, nextPosition(position));
        return;
    }
    qsizetype to = from;
    while (from > 0 && IsWordChar(layout.chars[from - 1].code))
        --from;
    // The end stops at the first character that is not part of a word, or at the end entry.
    while (to + 1 < layout.chars.size() && IsWordChar(layout.chars[to].code))
        ++to;
    select(layout.chars[from].byte, layout.chars[to].byte);
}

void OutputView::selectLine(qint64 position)
{
    const qint64 line = m_store->lineOf(position);
    // The line break is included; the last line runs to the end of the output.
    select(m_store->lineStart(line),
           line + 1 < m_store->lineCount() ? m_store->lineStart(line + 1) : m_store->size());
}

QMenu* OutputView::contextMenu()
{
    // The menu is built once and reused, so actions added later stay in it.
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmOutput"));
    QAction* copyAction = m_menu->addAction(gettext("&Copy"), this, &OutputView::copy);
    copyAction->setObjectName(QStringLiteral("itOutputCopy"));
    m_menu->addAction(gettext("Select &all"), this, &OutputView::selectAll)
        ->setObjectName(QStringLiteral("itOutputSelectAll"));
    QAction* wrapAction = m_menu->addAction(gettext("&Wrap long lines"));
    wrapAction->setObjectName(QStringLiteral("itOutputWrap"));
    wrapAction->setCheckable(true);
    connect(wrapAction, &QAction::triggered, this, [this](bool wrap) {
        setWrapLines(wrap);
        Q_EMIT wrapLinesToggled(wrap);
    });
    // Hidden while no entry follows, as the menu collapses separators at its ends.
    m_menu->addSeparator();
    // The copy and wrap states are read each time the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, [this, copyAction, wrapAction] {
        copyAction->setEnabled(hasSelectedText());
        wrapAction->setChecked(m_wrap);
    });
    return m_menu;
}

// contextMenu() builds the menu first if need be.
void OutputView::addMenuAction(QAction* action) { contextMenu()->addAction(action); }

void OutputView::contextMenuEvent(QContextMenuEvent* event)
{
    contextMenu()->popup(event->globalPos());
}

void OutputView::showFindBar()
{
    if (!m_findBar) {
        m_findBar = new OutputFindBar(this);
        connect(m_findBar, &OutputFindBar::queryChanged, this, [this] {
            m_jumpToMatch = true;
            m_searchDelay.start();
        });
        connect(m_findBar, &OutputFindBar::stepRequested, this, &OutputView::stepToMatch);
        connect(m_findBar, &OutputFindBar::closed, this, &OutputView::closeFindBar);
    }
    QString text;
    // Only a selection of up to 200 bytes within one line becomes the query.
    if (hasSelectedText() && selectionEnd() - selectionStart() <= FindTextLimit &&
        m_store->lineOf(selectionStart()) == m_store->lineOf(selectionEnd()))
        text = selectedText();
    m_findBar->open(text);
    updateGeometry();
    placeFindBar();
    // An unchanged query keeps the present results.
    if (m_search.query() != m_findBar->query()) {
        m_jumpToMatch = true;
        startSearch();
    }
}

QSize OutputView::minimumSizeHint() const
{
    QSize size = QAbstractScrollArea::minimumSizeHint();
    if (m_findBar && m_findBar->isVisible()) {
        // frame is the height the scroll area adds around its viewport.
        const int frame = height() - viewport()->height();
        // The bar covers at most two thirds of the text.
        const int bar = m_findBar->compactHeight();
        // The viewport must be at least one and a half times the bar's compact height, plus one,
        // so the bar takes at most two thirds of it.
        size.setHeight(std::max(size.height(), frame + bar * 3 / 2 + 1));
    }
    return size;
}

void OutputView::placeFindBar()
{
    if (!m_findBar)
        return;
    const QRect port = viewport()->geometry();
    // The bar is fitted within two thirds of the viewport's height, at its top right.
    m_findBar->fitHeight(port.height() * 2 / 3);
    const int width = std::min(m_findBar->sizeHint().width(), port.width());
    m_findBar->setGeometry(port.right() + 1 - width, port.top(), width,
                           m_findBar->sizeHint().height());
}

void OutputView::closeFindBar()
{
    // A search waiting on typing is dropped too.
    m_searchDelay.stop();
    m_search.clear();
    m_findBar->hide();
    updateGeometry();
    // Focus returns to the text, so the keyboard works on it again.
    setFocus();
    viewport()->update();
}

// The search begins where the view is, so that the matches in view come first.
void OutputView::startSearch()
{
    m_searchDelay.stop();
    if (!m_findBar)
        return;
    // The snapshot keeps what is stored now readable while more is appended. Matches are sought
    // from the first line in view.
    m_search.start(m_store->snapshot(), m_findBar->query(), m_store->lineStart(m_top));
    m_findBar->showCount(m_search);
    viewport()->update();
}

void OutputView::searchProgressed()
{
    if (m_findBar)
        m_findBar->showCount(m_search);
    // After a query change the first kept result jumps the selection to the match from the top
    // line on, once.
    if (m_jumpToMatch && m_search.kept() > 0) {
        m_jumpToMatch = false;
        const SearchMatch& match = m_search.at(m_search.nextFrom(m_store->lineStart(m_top)));
        select(match.start, match.start + match.length);
        revealSelection();
    }
    viewport()->update();
}

void OutputView::stepToMatch(bool forward)
{
    // Output that came after the search, or a changed query, is searched anew.
    if (m_search.query() != m_findBar->query() || m_search.searchedSize() != m_store->size()) {
        // The new search selects its first match when it reports progress.
        m_jumpToMatch = true;
        startSearch();
        return;
    }
    if (m_search.kept() == 0)
        return;
    const qint64 index =
        forward ? m_search.nextFrom(selectionStart() + 1) : m_search.previousFrom(selectionStart());
    const SearchMatch& match = m_search.at(index);
    select(match.start, match.start + match.length);
    revealSelection();
}

// A selection out of view is brought to the middle of it.
void OutputView::revealSelection()
{
    const Row row = rowOf(selectionStart());
    const qint64 fromTop = rowsFromTop(row);
    if (fromTop < 0 || fromTop >= visibleLines())
        setTop(stepRows(row, -(visibleLines() / 2)));
    updateScrollBars();
    if (m_wrap)
        return;
    const qint64 x = columnOf(selectionStart()) * m_charWidth;
    QScrollBar* horizontal = horizontalScrollBar();
    // When its start is out of view horizontally, it is placed a third of the width into the view.
    if (x < horizontal->value() || x + m_charWidth > horizontal->value() + viewport()->width())
        horizontal->setValue(
            int(std::min<qint64>(std::max<qint64>(x - viewport()->width() / 3, 0), INT_MAX)));
}

void OutputView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Selection colours and the caret depend on focus, so the text is repainted.
    viewport()->update();
}

void OutputView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Repainted without focus, so the caret disappears and the selection dims.
    viewport()->update();
}

} // namespace korvex
