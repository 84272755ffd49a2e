// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QList>

#include <vector>

namespace korvex {

/// One row of a side-by-side comparison: a line of the old text, of the new one, or of both.
struct DiffRow {
    enum class Kind : unsigned char { Same, Changed, Removed, Added };
    Kind kind = Kind::Same;
    qsizetype oldLine = -1; // -1 for a row without a line of the old text
    qsizetype newLine = -1;
    bool operator==(const DiffRow&) const = default;
};

/// The lines of text without their line ends; a last line without one counts, an empty text
/// has none.
QList<QByteArrayView> SplitLines(QByteArrayView text);

/// The rows that lead from the old lines to the new: common lines as found by the shortest
/// script of removed and added lines (Myers) while it needs at most maxEdits of them; past
/// that, what lies between the common start and end is shown as changed lines paired in order.
/// Lines removed and added between the same two common lines pair as changed lines.
std::vector<DiffRow> DiffLines(const QList<QByteArrayView>& oldLines,
                               const QList<QByteArrayView>& newLines, int maxEdits);

} // namespace korvex
