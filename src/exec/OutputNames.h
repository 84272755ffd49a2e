// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "text/Failure.h"

#include <QString>
#include <QStringList>

namespace korvex {

/// The folder that holds every input, itself or below it, without a trailing '/'.
QString CommonFolder(const QStringList& inputs);

/// The output name of input from a template: {name} is the file's name, {stem} that name
/// without its last extension, {ext} the extension without its dot, {dir} the file's folder
/// relative to commonFolder, where "{dir}/" is dropped whole when that is empty. Bytes that are
/// not UTF-8 are kept (see DecodeBytes).
QString OutputName(const QString& nameTemplate, const QString& input, const QString& commonFolder);

/// The output path in folder for each input; refused when two inputs map to one path (the
/// failure names both) or a name leaves the folder.
Expected<QStringList> OutputPaths(const QString& folder, const QString& nameTemplate,
                                  const QStringList& inputs);

} // namespace korvex
