// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "output/OutputSaver.h"

#include <QString>

class QWidget;

namespace korvex {

class OutputStore;

/// Writes the output as it is now (its standard output as the script wrote it, or all of it in
/// UTF-8) to path under a progress dialog that can cancel it, while the window goes on
/// answering; a failure is told, naming the file and the reason. True when the file was
/// written.
bool SaveOutput(QWidget* parent, const OutputStore& store, const QString& path,
                OutputSaver::Content content);

} // namespace korvex
