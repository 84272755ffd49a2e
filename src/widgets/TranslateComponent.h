// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

namespace korvex {

/// Translates, in the catalog domain, the texts of widget and of every widget, menu and action
/// it owns: window titles, captions, tool tips, status tips, placeholders, group-box titles,
/// spin-box affixes, tab, combo-box and list items, and header texts.
void TranslateComponent(QWidget* widget, const char* domain = "default");

} // namespace korvex
