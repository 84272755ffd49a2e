// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>

#include <initializer_list>

class QPalette;

namespace korvex {

/// The least contrast (WCAG 2) of text against its background, and of a picture against the
/// button it is on.
constexpr double TextContrast = 4.5;
constexpr double PictureContrast = 3.0;

/// The WCAG 2 contrast ratio of two opaque colours: 1 for equal ones, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);

/// The colour in its own hue, made just as much lighter or darker as it takes to reach the
/// contrast against each of the backgrounds (which lie on one side of it); unchanged when it
/// has it already.
QColor Readable(const QColor& colour, std::initializer_list<QColor> backgrounds,
                double contrast = TextContrast);

/// The colours output and scripts are drawn in on one palette: a light or a dark set, by the
/// lightness of the palette's base colour, each text colour readable on every background it
/// is drawn on.
struct TextColours {
    bool dark = false;
    QColor paper; // the palette's base colour
    QColor text;
    QColor accent; // blue-ish: standard output and report lines, matched braces
    QColor error;  // red-ish: error output, unmatched braces
    QColor match;  // behind search matches, with accent, error and text on it
    QColor markedLine;
    QColor caretLine;
    QColor selection;
    QColor selectedText;
    QColor inactiveSelection;
    QColor inactiveSelectedText;
    QColor margin;
    QColor lineNumber;

    /// A highlighter's token colour meant for white paper, for text on stylePaper: kept on a
    /// light palette, its lightness mirrored on a dark one, and readable on stylePaper, the
    /// marked line and the caret line.
    QColor token(const QColor& forWhite, const QColor& stylePaper) const;
    /// A highlighter's background meant to tint white paper, as the same tint of this paper.
    QColor tint(const QColor& onWhite) const;
};

TextColours TextColoursFor(const QPalette& palette);

} // namespace korvex
