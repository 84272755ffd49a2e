// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "text/LineDiff.h"

#include <QAbstractScrollArea>
#include <QByteArray>

#include <vector>

namespace korvex {

/// Two texts side by side, row by row as a comparison pairs their lines: changed, removed and
/// added lines on backgrounds tinted from the palette's own, their text made readable on them,
/// so they read on a dark palette too.
class ChangesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ChangesView(QWidget* parent = nullptr);

    void setComparison(QByteArray oldText, QByteArray newText, std::vector<DiffRow> rows);

    const std::vector<DiffRow>& rows() const { return m_rows; }
    /// The background of a row of that kind, and the text on it.
    QColor background(DiffRow::Kind kind) const;
    QColor textColour(DiffRow::Kind kind) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateScrollBar();

    QByteArray m_oldText;
    QByteArray m_newText;
    QList<QByteArrayView> m_oldLines;
    QList<QByteArrayView> m_newLines;
    std::vector<DiffRow> m_rows;
};

} // namespace korvex
