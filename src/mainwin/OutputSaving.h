#pragma once

#include <QString>

class QWidget;

namespace korvex {

class OutputStore;

/// Writes all of the output, as it is now, to path in UTF-8 under a progress dialog that can
/// cancel it, while the window goes on answering; a failure is told, naming the file and the
/// reason. True when the file was written.
bool SaveOutput(QWidget* parent, const OutputStore& store, const QString& path);

} // namespace korvex
