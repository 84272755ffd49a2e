// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QString>

namespace korvex {

/// The picture for a freedesktop standard icon name: from the desktop's icon theme, else
/// from breeze, else the theme's symbolic variant, else the program's own drawing, so that a
/// button shows a picture on any system; a null icon only for a name the program never draws.
/// Symbolic and own drawings take the palette's button text colour; the theme's others turn
/// their lightness over where they would not stand out from the button, or take that colour
/// too. All follow a change of the palette.
QIcon ThemeIcon(const QString& name);

} // namespace korvex
