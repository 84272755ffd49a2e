// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/StringUtils.h"

#include <array>

namespace korvex {

namespace {

// Windows-1252 codes of the console bytes 0x80..0xFF; signs with no close match become blanks.
constexpr std::array<unsigned char, 128> ConsoleTable = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE9, 0xE8, 0xEF, 0xEE, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x20, 0x20,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0x61, 0x6F, 0xBF, 0x20, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x20, 0x20, 0x20, 0xA6, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0xAD, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0xDF, 0xB6, 0x20, 0x20, 0x20, 0xB5, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0xB1, 0x20, 0x20, 0x20, 0x20, 0xF7, 0x20, 0xB0, 0x20, 0xB7, 0x20, 0xB3, 0xB2, 0x20, 0x20,
};

constexpr char SectionSignConsole = 0x15;
constexpr char SectionSignAnsi = static_cast<char>(0xA7);

// The platform's dequoting: the text after an opening quote up to its closing quote, doubled
// quotes becoming one; whatever follows the closing quote is dropped. The text comes back
// unchanged when it does not open with quote, and when nothing was taken out or the scan ran
// to the end without the text being enclosed in quotes (no closing quote, or empty quotes
// followed by more).
QString DequotedStr(const QString& s, QChar quote)
{
    if (s.isEmpty() || s.front() != quote)
        return s;
    QString out;
    qsizetype i = 1;
    while (i < s.size()) {
        if (s[i] != quote) {
            out += s[i++];
        } else if (i + 1 < s.size() && s[i + 1] == quote) {
            out += quote;
            i += 2;
        } else {
            ++i; // the closing quote
            break;
        }
    }
    const bool enclosed = s.size() >= 2 && s.back() == quote;
    if ((out.isEmpty() || i == s.size()) && !enclosed)
        return s;
    return out;
}

} // namespace

QByteArray ConsoleToAnsi(const QByteArray& s)
{
    QByteArray out = s;
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80)
            c = static_cast<char>(ConsoleTable[b - 0x80]);
        else if (c == SectionSignConsole)
            c = SectionSignAnsi;
    }
    return out;
}

QString RemoveSpaces(const QString& s)
{
    QString out = s;
    out.remove(QChar(u' '));
    return out;
}

QString RepeatChar(QChar c, quint8 n) { return QString(n, c); }

QString ReplaceChar(const QString& s, QChar a, QChar b)
{
    QString out = s;
    out.replace(a, b);
    return out;
}

QString CutToken(QString& s, QChar sep)
{
    const qsizetype p = s.indexOf(sep);
    if (p < 0) {
        QString token = s;
        s.clear();
        return token;
    }
    QString token = s.left(p);
    s.remove(0, p + 1);
    return token;
}

QString CutQuotedToken(QString& s, QChar sep, QChar quote)
{
    qsizetype start = 0;
    while (start < s.size() && s[start].unicode() <= u' ')
        ++start;
    s.remove(0, start);
    if (s.isEmpty())
        return {};
    if (s.front() != quote)
        return CutToken(s, sep);

    bool inside = true;
    qsizetype p = 1;
    for (; p < s.size(); ++p) {
        if (s[p] == quote)
            inside = !inside;
        else if (!inside && s[p] == sep)
            break;
    }
    // p is the 0-based position of the separator, or the length.
    QString token;
    if (p > 2) {
        token = s.left(p);
        while (!token.isEmpty() && token.back().unicode() <= u' ')
            token.chop(1);
        token = DequotedStr(token, quote);
    }
    s.remove(0, p + 1);
    return token;
}

QString QuoteIfNeeded(const QString& s, const QString& chars)
{
    if (s.isEmpty())
        return s;
    bool needed = chars.isEmpty();
    for (QChar c : chars)
        needed = needed || s.contains(c);
    if (!needed)
        return s;
    QString inner = s;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

bool IsAbbreviation(const QString& text, const QString& keyword)
{
    if (text.size() > keyword.size())
        return false;
    return text.toLower() == keyword.left(text.size());
}

bool CutOptionName(QString& s, const QString& keyword)
{
    const qsizetype p = s.indexOf(u':');
    if (p < 0 || !IsAbbreviation(s.left(p), keyword))
        return false;
    s.remove(0, p + 1);
    return true;
}

QString FormatText(const QString& format, const QStringList& values)
{
    QString out;
    out.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        const QChar kind = format[i + 1];
        if (kind == u'%') {
            out += u'%';
            ++i;
        } else if ((kind == u's' || kind == u'u' || kind == u'd') && next < values.size()) {
            out += values[next++];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace korvex
