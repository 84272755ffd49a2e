// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace korvex {

/// path with every folder macro ("%apppath%", "%profile%", "%programfiles%", ...) replaced,
/// letter case ignored; folder values come without a trailing '/', unknown ones are empty.
QString ExpandFolderMacros(const QString& path);

} // namespace korvex
