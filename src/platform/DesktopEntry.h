// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace korvex {

/// Value of key in group of a desktop-entry style file (.desktop, mimeapps.list), as written;
/// empty when absent.
QString ReadDesktopEntry(const QString& fileName, const QString& group, const QString& key);

/// The string value with the desktop-entry escapes (\s, \n, \t, \r, \\) undone.
QString UnescapeDesktopValue(const QString& value);

} // namespace korvex
