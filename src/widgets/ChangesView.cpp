// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/ChangesView.h"

#include "theme/TextColours.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>

#include <utility>

namespace korvex {

namespace {

// How much of the pure colour goes into the palette's background.
constexpr double Tint = 0.3;
// Pixels kept clear on each side of the text in each half; each half's text box is narrowed by
// twice this.
constexpr int Gap = 4;

QColor Mixed(const QColor& base, const QColor& pure)
{
    // Moves each channel Tint of the way from base towards pure and truncates: base red 255 with
    // pure red 230 gives int(255 - 7.5) = 247. Alpha is not mixed, so the result is always opaque.
    const auto mix = [](int a, int b) { return int(a + (b - a) * Tint); };
    return QColor(mix(base.red(), pure.red()), mix(base.green(), pure.green()),
                  mix(base.blue(), pure.blue()));
}

} // namespace

ChangesView::ChangesView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
}

void ChangesView::setComparison(QByteArray oldText, QByteArray newText, std::vector<DiffRow> rows)
{
    m_oldText = std::move(oldText);
    m_newText = std::move(newText);
    // The line lists are QByteArrayView into the stored members, so the texts are moved in first
    // and split afterwards, keeping the views pointing into texts that live as long as this
    // widget.
    m_oldLines = SplitLines(m_oldText);
    m_newLines = SplitLines(m_newText);
    m_rows = std::move(rows);
    // The scroll range depends on the row count, so it is recomputed for every new comparison.
    updateScrollBar();
    viewport()->update();
}

QColor ChangesView::background(DiffRow::Kind kind) const
{
    const QColor base = palette().color(QPalette::Base);
    switch (kind) {
    case DiffRow::Kind::Same:
        break;
    case DiffRow::Kind::Changed:
        return Mixed(base, QColor(230, 180, 20));
    case DiffRow::Kind::Removed:
        return Mixed(base, QColor(230, 40, 40));
    case DiffRow::Kind::Added:
        return Mixed(base, QColor(40, 180, 60));
    }
    // Same rows keep the palette's own background.
    return base;
}

QColor ChangesView::textColour(DiffRow::Kind kind) const
{
    return Readable(palette().color(QPalette::Text), {background(kind)});
}

void ChangesView::updateScrollBar()
{
    const int rowHeight = fontMetrics().lineSpacing();
    // The scroll bar counts rows, not pixels: with 100 rows and 25 fitting, the range is 0 to 75,
    // so the last page shows rows 75 to 99. The max calls keep a zero line spacing from dividing
    // by zero and a short viewport from giving an empty page.
    const int visible = std::max(viewport()->height() / std::max(rowHeight, 1), 1);
    verticalScrollBar()->setRange(0, std::max(int(m_rows.size()) - visible, 0));
    verticalScrollBar()->setPageStep(visible);
}

void ChangesView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void ChangesView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the line spacing and so the rows per page.
    if (event->type() == QEvent::FontChange)
        updateScrollBar();
}

void ChangesView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.fillRect(viewport()->rect(), colours.color(QPalette::Base));
    const QFontMetrics metrics = fontMetrics();
    const int rowHeight = metrics.lineSpacing();
    const int half = viewport()->width() / 2;
    const auto lineText = [](const QList<QByteArrayView>& lines, qsizetype line) {
        // A negative line number means the row has no line on that side, drawn as empty text.
        return line < 0 ? QString() : QString::fromUtf8(lines[line]);
    };
    const auto first = std::size_t(verticalScrollBar()->value());
    for (std::size_t r = first; r < m_rows.size(); ++r) {
        const int y = int(r - first) * rowHeight;
        if (y > viewport()->height())
            break;
        const DiffRow& row = m_rows[r];
        const QColor tint = background(row.kind);
        painter.setPen(textColour(row.kind));
        // An added row has no old line, so the left half stays plain; a removed row likewise
        // leaves the right half plain.
        if (row.kind != DiffRow::Kind::Added)
            painter.fillRect(0, y, half, rowHeight, tint);
        if (row.kind != DiffRow::Kind::Removed)
            painter.fillRect(half, y, viewport()->width() - half, rowHeight, tint);
        painter.drawText(QRect(Gap, y, half - 2 * Gap, rowHeight),
                         Qt::AlignLeft | Qt::TextSingleLine, lineText(m_oldLines, row.oldLine));
        painter.drawText(QRect(half + Gap, y, half - 2 * Gap, rowHeight),
                         Qt::AlignLeft | Qt::TextSingleLine, lineText(m_newLines, row.newLine));
    }
    // The divider is drawn after every row so no tint covers it.
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawLine(half, 0, half, viewport()->height());
}

} // namespace korvex
