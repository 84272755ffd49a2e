// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QObject;
class QsciLexer;

namespace korvex {

struct TextColours;

/// Index of the row of the highlighter table whose comma-separated extensions hold defExt
/// (letter case ignored): 0 AWK, 1 Perl, 2 VBScript, 3 JavaScript, 4 Python, 5 batch; -1 for
/// none.
int HighlighterRow(const QString& defExt);

/// A new highlighter for scripts whose application's default extension is defExt, in the
/// editor's fixed-pitch font; nullptr when the table has none.
QsciLexer* CreateHighlighter(const QString& defExt, QObject* parent);

/// Gives every style of the highlighter the colours' paper and text, or for its own tint and
/// tokens the same tints and hues carried over to them, each readable on its background.
void ColourHighlighter(QsciLexer& lexer, const TextColours& colours);

} // namespace korvex
