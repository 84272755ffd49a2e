// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "output/OutputDocument.h"
#include "output/OutputSearch.h"
#include "theme/TextColours.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

#include <compare>

class QAction;
class QMenu;

namespace korvex {

class OutputFindBar;

/// The read-only view of a document of a script's output: fixed-pitch blue-ish text, error output
/// red-ish, in tones chosen for the palette, any amount of it. Only the lines in view are decoded
/// and painted; while the end is in view, new output keeps it there. Positions are byte offsets in
/// the stored UTF-8 text.
class OutputView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit OutputView(QWidget* parent = nullptr);
    ~OutputView() override;

    /// Shows the document from now on: from its start, or following its end while it is not
    /// complete. Without one, or once it is destroyed, the view shows an empty one of its own.
    void setDocument(const OutputDocument* document);
    const OutputDocument* document() const { return m_document; }

    /// All output as text.
    QString text() const;

    bool hasSelectedText() const { return m_anchor != m_caret; }
    QString selectedText() const;
    qint64 caretPosition() const { return m_caret; }
    qint64 selectionStart() const { return std::min(m_anchor, m_caret); }
    qint64 selectionEnd() const { return std::max(m_anchor, m_caret); }
    void select(qint64 anchor, qint64 caret);
    void selectAll();

    /// Puts the selection, or all output, on the clipboard; a large amount is copied piece by
    /// piece under a progress dialog that can cancel it.
    void copy();
    void copyAll();

    qint64 firstVisibleLine() const { return m_top; }
    void setFirstVisibleLine(qint64 line);
    /// Lines (rows of wrapped lines) that fit in the view.
    int visibleLines() const;

    /// Wraps lines longer than the view is wide onto further rows, on screen only: lines
    /// are still counted, and the scroll bar still moves, as the output has them.
    void setWrapLines(bool wrap);
    bool wrapsLines() const { return m_wrap; }
    /// True while new output keeps the end in view.
    bool isFollowing() const { return m_follow; }

    /// Where a byte offset is painted (top left of its cell), in viewport coordinates.
    QPoint pointOf(qint64 position) const;
    /// The position nearest to a viewport point.
    qint64 positionAt(const QPoint& point) const;

    /// The colour output of the kind is drawn in: the colours' error colour for error output,
    /// their accent for the rest.
    QColor textColour(OutputKind kind) const;
    /// The colours the view draws with, chosen for its palette and following changes of it.
    const TextColours& colours() const { return m_colours; }

    /// Adds an entry below the view's own ones in its context menu.
    void addMenuAction(QAction* action);

    /// Opens the find bar over the view, with the selected text when it is a short piece of
    /// one line.
    void showFindBar();
    const OutputSearch& search() const { return m_search; }

    /// The document's marked lines are underlined and show a pointing hand and this hint; a click
    /// on one or Enter with the caret on it emits lineActivated.
    void setMarkHint(const QString& hint);
    /// Selects the text of the line and brings it into view.
    void showLine(qint64 line);

    /// While the find bar is open, room for it and for twice as much output.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void selectionChanged();
    /// The user switched wrapping on or off in the context menu.
    void wrapLinesToggled(bool wrap);
    /// A marked line was clicked, or Enter pressed with the caret on it.
    void lineActivated(qint64 line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Layout;
    // A row on screen: a line, or one of the rows a wrapped line takes.
    struct Row {
        qint64 line = 0;
        qint64 row = 0;
        auto operator<=>(const Row&) const = default;
    };
    qint64 wrapColumns() const;
    qint64 endColumn(qint64 line) const;
    qint64 rowsOf(qint64 line) const;
    Row rowOf(qint64 position) const;
    Row stepRows(Row from, qint64 rows) const;
    qint64 rowsFromTop(Row row) const;
    Row rowAt(int y) const;
    Row lastTopRow() const;
    void setTop(Row top);
    void restart();
    void outputAppended();
    void reportAppended(bool showEnd);
    Layout layoutLine(qint64 line, qint64 fromColumn, qint64 toColumn) const;
    bool isLongLine(qint64 line) const;
    qint64 columnOf(qint64 position) const;
    qint64 positionInLine(qint64 line, qint64 column) const;
    qint64 nextPosition(qint64 position) const;
    qint64 previousPosition(qint64 position) const;
    void paintLine(QPainter& painter, qint64 line, int y, qint64 firstColumn, int columns,
                   bool lastRow);
    void showFrame();
    void updateScrollBars();
    void scrollToEnd();
    void moveCaret(qint64 position, bool extend);
    void ensureCaretVisible();
    void selectWord(qint64 position);
    void selectLine(qint64 position);
    void copyRange(qint64 from, qint64 to);
    QMenu* contextMenu();
    void placeFindBar();
    void startSearch();
    void searchProgressed();
    void stepToMatch(bool forward);
    void revealSelection();
    void closeFindBar();
    void announceSelection();
    void announceOutput();
    qint64 markAt(const QPoint& point) const;

    OutputDocument m_empty; // shown while no document is
    const OutputDocument* m_document = &m_empty;
    const OutputStore* m_store = &m_empty.store(); // the document's
    qint64 m_top = 0;
    qint64 m_topRow = 0; // of a wrapped line at the top, the first row shown
    bool m_wrap = false;
    qint64 m_lineScale = 1; // lines per step of the vertical scroll bar
    bool m_follow = true;
    bool m_settingScroll = false;
    qint64 m_widest = 0; // columns of the widest line painted
    qint64 m_anchor = 0;
    qint64 m_caret = 0;
    qint64 m_goalColumn = -1; // kept while the caret moves up and down
    int m_lineHeight = 1;
    int m_charWidth = 1;
    int m_ascent = 0;
    TextColours m_colours;
    QTimer m_frame;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickPoint;
    QMenu* m_menu = nullptr;
    OutputFindBar* m_findBar = nullptr;
    OutputSearch m_search;
    QTimer m_searchDelay;
    bool m_jumpToMatch = false; // the first match found near the view is selected
    // Screen readers hear of new output at most this often, as floods of events stall them.
    QTimer m_announceDelay;
    qint64 m_announced = 0; // output up to here was announced
    QString m_markHint;
    qint64 m_pressedMark = -1; // the marked line where the left button went down
};

} // namespace korvex
