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

/// Asks, in Qt's own dialog, for one or more existing files; empty when cancelled.
QStringList OpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filter);

/// Asks, in Qt's own dialog, for a file to write, confirming before an existing one is
/// replaced; start names the folder, or a file in it to suggest. Empty when cancelled.
QString SaveFileName(QWidget* parent, const QString& title, const QString& start,
                     const QString& filter);

} // namespace korvex
