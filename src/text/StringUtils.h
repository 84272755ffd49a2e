// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

namespace korvex {

/// Replaces console (code page 437) bytes 0x80..0xFF and 0x15 by their Windows-1252 codes.
QByteArray ConsoleToAnsi(const QByteArray& s);

/// s without any U+0020; other white space stays.
QString RemoveSpaces(const QString& s);

/// n copies of c.
QString RepeatChar(QChar c, quint8 n);

/// s with every a replaced by b.
QString ReplaceChar(const QString& s, QChar a, QChar b);

/// Removes and returns the text before the first sep; s loses the token and the separator.
QString CutToken(QString& s, QChar sep);

/// Like CutToken, but a token opening with quote extends to the first sep outside quotes
/// and comes back unquoted.
QString CutQuotedToken(QString& s, QChar sep, QChar quote);

/// s in double quotes (inner quotes doubled) when it holds one of chars, or always when
/// chars is empty; an empty s stays empty.
QString QuoteIfNeeded(const QString& s, const QString& chars);

/// True when the lower-cased text is a prefix of keyword (which is given in lower case).
bool IsAbbreviation(const QString& text, const QString& keyword);

/// Cuts "name:" from s when name abbreviates keyword.
bool CutOptionName(QString& s, const QString& keyword);

/// Fills the printf-style placeholders %s, %u and %d of a (translated) format in order;
/// "%%" gives one percent sign.
QString FormatText(const QString& format, const QStringList& values);

} // namespace korvex
