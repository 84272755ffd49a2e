// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <stdexcept>

namespace korvex {

/// A text that is no number of the expected notation; the message is already translated.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

/// text with fill put in front until it is at least length long (never cut).
QString PadLeftChar(const QString& text, QChar fill, int length);

/// text with a blank between groups of groupSize characters counted from the right.
QString GroupChars(const QString& text, int groupSize);

/// Decimal text right-aligned with blanks to width.
QString IntToDecStr(qint64 value, int width);

/// Decimal text with at least digits digits, zero-padded after the sign.
QString IntToZeroStr(qint64 value, int digits);

/// IntToZeroStr (zeroPad) or IntToDecStr, then grouped.
QString IntToDecStrEx(qint64 value, int digits, int groupSize, bool zeroPad);

/// Upper-case hexadecimal, zero-padded to digits, then grouped.
QString IntToHexStr(quint32 value, int digits, int groupSize);
QString IntToOctStr(quint32 value, int digits, int groupSize);
QString IntToBinStr(quint32 value, int digits, int groupSize);

/// Parsers of "$"-, "%"- and "!"-notation (prefix optional, blanks ignored, "-" allowed).
/// The Try forms give false and 0 on bad input; the others throw ConvertError.
bool TryHexToInt64(const QString& text, qint64& value);
qint64 HexToInt64(const QString& text);
bool TryOctToInt64(const QString& text, qint64& value);
qint64 OctToInt64(const QString& text);
bool TryBinToInt64(const QString& text, qint64& value);
qint64 BinToInt64(const QString& text);

} // namespace korvex
