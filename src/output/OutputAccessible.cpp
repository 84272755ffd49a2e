// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OutputAccessible.h"

#include "output/OutputView.h"

#include <QFontMetrics>

namespace korvex {

namespace {

// Characters of a long line beyond this many bytes are left out of the window.
constexpr qint64 LineLimit = 64 * 1024;

// Word boundaries count letters, digits and the underscore as parts of a word; everything else is
// a unit of one character.
bool IsWordChar(QChar c) { return c == u'_' || c.isLetterOrNumber(); }

} // namespace

OutputAccessible::OutputAccessible(OutputView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

// Answers only for objects whose class name is exactly OutputView's and that are widgets; nullptr
// leaves every other object to other factories.
QAccessibleInterface* OutputAccessible::create(const QString& className, QObject* object)
{
    if (className == QLatin1String(OutputView::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new OutputAccessible(static_cast<OutputView*>(object));
    return nullptr;
}

// The text interface is this object itself, cast to that base; other interface types go to
// QAccessibleWidget.
void* OutputAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State OutputAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // The role is EditableText, so read-only is set here to tell clients the text cannot be typed
    // into.
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

OutputView* OutputAccessible::view() const { return static_cast<OutputView*>(widget()); }

const OutputStore& OutputAccessible::store() const { return view()->document()->store(); }

// The window follows the view; it is made again whenever output came or the view moved.
const OutputAccessible::Window& OutputAccessible::textWindow() const
{
    // The cached window is reused only while the store object, its byte size and the view's top
    // line are unchanged, so new output or scrolling rebuilds it on the next call.
    const OutputStore& store = this->store();
    const qint64 top = view()->firstVisibleLine();
    if (m_window.store == &store && m_window.size == store.size() && m_window.top == top)
        return m_window;
    Window w;
    w.store = &store;
    w.size = store.size();
    w.top = top;
    w.firstLine = std::max<qint64>(top - Margin, 0);
    const qint64 lastLine =
        std::min<qint64>(top + view()->visibleLines() + Margin, store.lineCount());
    w.start = store.lineStart(w.firstLine);
    for (qint64 line = w.firstLine; line < lastLine; ++line) {
        const qint64 start = store.lineStart(line);
        w.lineBytes.append(start);
        w.lineChars.append(int(w.text.size()));
        // At most LineLimit bytes of each line are decoded, so a window character offset maps back
        // to stored bytes only through lineBytes and lineChars.
        w.text +=
            QString::fromUtf8(store.bytes(start, std::min(store.lineEnd(line), start + LineLimit)));
        // A line break is added after every line except the store's last, so it stands for the
        // stored break.
        if (line + 1 < store.lineCount())
            w.text += u'\n';
    }
    m_window = std::move(w);
    return m_window;
}

// Finds the window line holding the offset, then re-encodes that line's characters before the
// offset as UTF-8 to count bytes; the result never passes the line's end.
qint64 OutputAccessible::positionOf(int offset) const
{
    const Window& w = textWindow();
    offset = std::clamp(offset, 0, int(w.text.size()));
    const auto after = std::upper_bound(w.lineChars.begin(), w.lineChars.end(), offset);
    const qsizetype line = std::max<qsizetype>(after - w.lineChars.begin() - 1, 0);
    const int inLine = offset - w.lineChars[line];
    const qint64 lineEnd = store().lineEnd(w.firstLine + line);
    return std::min(w.lineBytes[line] +
                        QStringView(w.text).mid(w.lineChars[line], inLine).toUtf8().size(),
                    lineEnd);
}

int OutputAccessible::offsetOf(qint64 position) const
{
    const Window& w = textWindow();
    // Positions at or before the window's first character map to offset 0.
    if (position <= w.start)
        return 0;
    const auto after = std::upper_bound(w.lineBytes.begin(), w.lineBytes.end(), position);
    const qsizetype line = std::max<qsizetype>(after - w.lineBytes.begin() - 1, 0);
    const OutputStore& store = this->store();
    const qint64 lineEnd =
        std::min(store.lineEnd(w.firstLine + line), w.lineBytes[line] + LineLimit);
    // Past the end of the last window line (or its LineLimit cap) the offset is the whole text's
    // length.
    if (line + 1 == w.lineBytes.size() && position > lineEnd)
        return int(w.text.size());
    // Bytes beyond the cap are not in the window, so the position is clipped to it before the
    // bytes are decoded and counted.
    const qint64 clipped = std::min(position, lineEnd);
    return w.lineChars[line] +
           int(QString::fromUtf8(store.bytes(w.lineBytes[line], clipped)).size());
}

void OutputAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // The view has at most one selection, so only index 0 reports one; otherwise both offsets stay
    // 0.
    if (selectionIndex != 0 || !view()->hasSelectedText())
        return;
    *startOffset = offsetOf(view()->selectionStart());
    *endOffset = offsetOf(view()->selectionEnd());
}

int OutputAccessible::selectionCount() const { return view()->hasSelectedText() ? 1 : 0; }

void OutputAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void OutputAccessible::removeSelection(int selectionIndex)
{
    // Removing the selection collapses it onto the caret.
    if (selectionIndex == 0)
        view()->select(view()->caretPosition(), view()->caretPosition());
}

void OutputAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        view()->select(positionOf(startOffset), positionOf(endOffset));
}

int OutputAccessible::cursorPosition() const { return offsetOf(view()->caretPosition()); }

void OutputAccessible::setCursorPosition(int position)
{
    const qint64 at = positionOf(position);
    // Moving the cursor collapses any selection at the new position.
    view()->select(at, at);
}

QString OutputAccessible::text(int startOffset, int endOffset) const
{
    const Window& w = textWindow();
    startOffset = std::clamp(startOffset, 0, int(w.text.size()));
    // The end is clamped to at least the start, so reversed offsets give an empty string.
    endOffset = std::clamp(endOffset, startOffset, int(w.text.size()));
    return w.text.mid(startOffset, endOffset - startOffset);
}

QString OutputAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                       int* startOffset, int* endOffset) const
{
    const Window& w = textWindow();
    const int size = int(w.text.size());
    offset = std::clamp(offset, 0, size);
    int start = offset;
    int end = offset;
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        // A surrogate pair counts as one character, two UTF-16 units wide.
        end =
            std::min(offset + (offset < size && w.text.at(offset).isHighSurrogate() ? 2 : 1), size);
        break;
    case QAccessible::WordBoundary:
        // Inside a word the span grows both ways: in "ab cd" offset 1 gives start 0 and end 2.
        if (offset < size && IsWordChar(w.text.at(offset))) {
            while (start > 0 && IsWordChar(w.text.at(start - 1)))
                --start;
            while (end < size && IsWordChar(w.text.at(end)))
                ++end;
        } else {
            end = std::min(offset + 1, size);
        }
        break;
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    // Sentences and paragraphs are treated as lines; the span includes the line's trailing line
    // break, as the next line starts after it.
    case QAccessible::LineBoundary: {
        const auto after = std::upper_bound(w.lineChars.begin(), w.lineChars.end(), offset);
        const qsizetype line = std::max<qsizetype>(after - w.lineChars.begin() - 1, 0);
        // An empty window has no line entries, so the span starts at 0.
        start = w.lineChars.isEmpty() ? 0 : w.lineChars[line];
        end = line + 1 < w.lineChars.size() ? w.lineChars[line + 1] : size;
        break;
    }
    case QAccessible::NoBoundary:
        start = 0;
        end = size;
        break;
    }
    *startOffset = start;
    *endOffset = end;
    return w.text.mid(start, end - start);
}

QString OutputAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const
{
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundaryType, &start, &end);
    // The unit before is the one holding the character just before the current unit's start; at
    // offset 0 there is none.
    if (start <= 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString OutputAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const
{
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundaryType, &start, &end);
    // At the window's end there is no next unit, so both offsets report the character count.
    if (end >= characterCount()) {
        *startOffset = *endOffset = characterCount();
        return {};
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

int OutputAccessible::characterCount() const { return int(textWindow().text.size()); }

QRect OutputAccessible::characterRect(int offset) const
{
    const QFontMetrics metrics(view()->font());
    const QPoint at = view()->viewport()->mapToGlobal(view()->pointOf(positionOf(offset)));
    // The box is one 'x' wide and one line tall, placed at the character's point in the viewport,
    // mapped to screen coordinates.
    return {at, QSize(metrics.horizontalAdvance(u'x'), metrics.lineSpacing())};
}

int OutputAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    // Points outside the viewport give -1.
    if (!view()->viewport()->rect().contains(local))
        return -1;
    return offsetOf(view()->positionAt(local));
}

void OutputAccessible::scrollToSubstring(int startIndex, int)
{
    const qint64 line = store().lineOf(positionOf(startIndex));
    if (line < view()->firstVisibleLine() ||
        line >= view()->firstVisibleLine() + view()->visibleLines())
        view()->setFirstVisibleLine(line - view()->visibleLines() / 2);
}

// Each kind of output has its colour; a run ends where the kind changes.
QString OutputAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    const Window& w = textWindow();
    const OutputStore& store = this->store();
    const qint64 position = positionOf(offset);
    const qint64 windowEnd = positionOf(int(w.text.size()));
    const OutputKind kind = store.kindAt(position);
    qint64 from = w.start;
    qint64 to = windowEnd;
    // The stretch of this kind around the position, within the window.
    const QList<OutputStore::Run> runs = store.runs(w.start, windowEnd);
    for (const OutputStore::Run& run : runs) {
        const qint64 end = run.start + run.length;
        // Text of another kind takes the whole run that holds the position.
        if (kind != OutputKind::Standard && run.start <= position && position < end) {
            from = run.start;
            to = end;
            break;
        }
        // Standard text spans between the nearest runs around it: with runs [10,20) and [50,60),
        // position 30 spans 20 to 50.
        if (kind == OutputKind::Standard) {
            if (end <= position)
                from = std::max(from, end);
            else if (run.start > position)
                to = std::min(to, run.start);
        }
    }
    *startOffset = offsetOf(from);
    *endOffset = offsetOf(to);
    const QColor colour = view()->textColour(kind);
    // The attribute is the kind's colour, written in CSS form.
    return QStringLiteral("color:rgb(%1,%2,%3);")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue());
}

} // namespace korvex
