// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "theme/TextColours.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace korvex {

namespace {

// The light set keeps the blue of old and a red darker than pure red, which reads 4.0:1 on
// white; the dark set has light tones of the same meaning.
const QColor LightAccent(0x00, 0x00, 0xFF);
// MarkRed is mixed into the paper for the marked line: 12% of it on a light paper, 20% on a dark
// one.
const QColor LightError(0xC8, 0x00, 0x00);
const QColor LightMatch(0xFF, 0xDC, 0x00);
const QColor DarkAccent(0x8A, 0xB4, 0xF8);
const QColor DarkError(0xFF, 0x8A, 0x80);
const QColor DarkMatch(0xFF, 0xBE, 0x00);
const QColor MarkRed(0xFF, 0x00, 0x00);

// Undoes the sRGB transfer curve for a channel in 0..1, as WCAG 2's relative luminance needs it;
// 0.5 gives about 0.214.
double Linear(float channel)
{
    return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Weighted sum of the linear channels, green counting most: white gives 1 and black 0.
double Luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

// Colours are compared and drawn in whole 8-bit channels.
QColor Opaque(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return {rgb.red(), rgb.green(), rgb.blue()};
}

// Per-channel mix, rounded: share 0 gives a and share 1 gives b. For channels 0 and 255 at share
// 0.06, the result is lround(15.3) = 15. Alpha is not carried.
QColor Mixed(const QColor& a, const QColor& b, double share)
{
    const auto mix = [share](int x, int y) { return int(std::lround(x + (y - x) * share)); };
    return {mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue())};
}

// Keeps hue and saturation, sets the HSL lightness and returns opaque 8-bit RGB.
QColor WithLightness(const QColor& c, float lightness)
{
    const QColor hsl = c.toHsl();
    return Opaque(QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness));
}

double LeastContrast(const QColor& c, std::initializer_list<QColor> backgrounds)
{
    // 21 is the highest ratio there is, so an empty list of backgrounds lets any colour pass.
    double least = 21;
    for (const QColor& b : backgrounds)
        least = std::min(least, ContrastRatio(c, b));
    return least;
}

} // namespace

// The lighter luminance always goes on top, so the argument order does not matter: black on white
// gives 1.05 / 0.05 = 21.
double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Readable(const QColor& colour, std::initializer_list<QColor> backgrounds, double contrast)
{
    const QColor start = Opaque(colour);
    if (LeastContrast(start, backgrounds) >= contrast)
        return start;
    // Moves toward whichever of white or black stands out more against the worst background. If
    // even that end falls short, no tried colour passes and the end itself is returned.
    const bool lighter =
        LeastContrast(Qt::white, backgrounds) > LeastContrast(Qt::black, backgrounds);
    // Luminance grows with lightness, so the least change that reaches the contrast is found
    // by halving the range between the colour and white or black.
    float near = start.toHsl().lightnessF();
    float far = lighter ? 1.0f : 0.0f;
    QColor found = lighter ? QColor(Qt::white) : QColor(Qt::black);
    // Sixteen halvings leave the interval under 1/65536 of its first width. found is the passing
    // lightness closest to the start. For example, from 0.3 toward 1, 0.65 is tried first: if it
    // passes, far becomes 0.65, otherwise near does.
    for (int step = 0; step < 16; ++step) {
        const float middle = (near + far) / 2;
        const QColor tried = WithLightness(start, middle);
        if (LeastContrast(tried, backgrounds) >= contrast) {
            found = tried;
            far = middle;
        } else {
            near = middle;
        }
    }
    return found;
}

QColor TextColours::token(const QColor& forWhite, const QColor& stylePaper) const
{
    // On dark paper the lightness is mirrored, so 0.2 becomes 0.8 and a dark token colour turns
    // equally light.
    const QColor carried =
        dark ? WithLightness(forWhite, 1.0f - forWhite.toHsl().lightnessF()) : forWhite;
    return Readable(carried, {stylePaper, markedLine, caretLine});
}

QColor TextColours::tint(const QColor& onWhite) const
{
    // Takes the tint's distance from white off each paper channel. Paper 0x20 with tint 0xF0 gives
    // 32 + 240 - 255 = 17, clamped to 0..255. On white paper the tint comes back unchanged.
    const auto shift = [](int channel, int tinted) {
        return std::clamp(channel + tinted - 255, 0, 255);
    };
    return {shift(paper.red(), onWhite.red()), shift(paper.green(), onWhite.green()),
            shift(paper.blue(), onWhite.blue())};
}

TextColours TextColoursFor(const QPalette& palette)
{
    TextColours c;
    c.paper = Opaque(palette.color(QPalette::Active, QPalette::Base));
    // The dark set is chosen when the base colour's HSL lightness is under one half.
    c.dark = c.paper.toHsl().lightnessF() < 0.5f;
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    // 6% of the text colour over the paper; the text is then made readable on both the paper and
    // this.
    c.caretLine = Mixed(c.paper, text, 0.06);
    c.text = Readable(text, {c.paper, c.caretLine});
    // The marked line is checked against the text drawn on it, not against the paper.
    c.markedLine = Readable(Mixed(c.paper, MarkRed, c.dark ? 0.2 : 0.12), {c.text});
    c.accent = Readable(c.dark ? DarkAccent : LightAccent, {c.paper, c.caretLine});
    c.error = Readable(c.dark ? DarkError : LightError, {c.paper, c.caretLine});
    // The match background is kept apart from accent and error, since those are drawn on it.
    c.match = Readable(c.dark ? Mixed(c.paper, DarkMatch, 0.35) : LightMatch, {c.accent, c.error});
    c.selectedText = Opaque(palette.color(QPalette::Active, QPalette::HighlightedText));
    c.selection = Readable(palette.color(QPalette::Active, QPalette::Highlight), {c.selectedText});
    // Halfway between the selection and the paper.
    c.inactiveSelection = Mixed(c.selection, c.paper, 0.5);
    c.inactiveSelectedText = Readable(c.text, {c.inactiveSelection});
    c.margin = Opaque(palette.color(QPalette::Active, QPalette::Window));
    c.lineNumber = Readable(
        Mixed(palette.color(QPalette::Active, QPalette::WindowText), c.margin, 0.35), {c.margin});
    return c;
}

} // namespace korvex
