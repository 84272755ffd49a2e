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

} // namespace korvex
