// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace korvex {

/// A filter of the form "description|patterns|description|patterns…" (patterns separated by
/// ';') as Qt name filters; the pattern "*.*" matches every file, with or without a dot.
QStringList DialogNameFilters(const QString& filter);

/// Asks, in Qt's own dialog, for one existing file; empty when cancelled.
QString OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                     const QString& filter);

/// Asks, in Qt's own dialog, for one or more existing files; empty when cancelled. A given
/// selectedFilter names the dialog's filter (as DialogNameFilters writes it) to show first, and
/// receives the one shown at the end.
QStringList OpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filter, QString* selectedFilter = nullptr);

/// Asks, in Qt's own dialog, for a file to write, confirming before an existing one is
/// replaced; start names the folder, or a file in it to suggest. Empty when cancelled.
QString SaveFileName(QWidget* parent, const QString& title, const QString& start,
                     const QString& filter);

/// Like SaveFileName, with a box of choices (object name "cbChoice") under the file type:
/// choice is the one shown first, and on return the one chosen.
QString SaveFileName(QWidget* parent, const QString& title, const QString& start,
                     const QString& filter, const QString& choiceLabel, const QStringList& choices,
                     int& choice);

} // namespace korvex
