// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/NumberFormat.h"

#include "i18n/Translate.h"
#include "text/StringUtils.h"

namespace korvex {

namespace {

// Digits in radix 2^bitsPerDigit, lowest first, each '0' plus its value, so only radices up to 10
// fit; 0 gives "0".
QString UnsignedDigits(quint32 value, int bitsPerDigit)
{
    const quint32 radix = 1u << bitsPerDigit;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + (value & (radix - 1))));
        value >>= bitsPerDigit;
    } while (value != 0);
    return digits;
}

// 0..15 for an ASCII digit or letter a-f (either case), else -1.
int DigitValue(QChar c)
{
    const char16_t u = c.toLower().unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

enum class Overflow { Wraps, Fails };

// Reads a signed text of the given radix after an optional prefix, blanks ignored.
// Where overflow fails (hexadecimal), at least one digit is needed too.
bool TryRadixToInt64(const QString& text, QChar prefix, int radix, Overflow overflow, qint64& value)
{
    // A refused text leaves value at 0.
    value = 0;
    if (text.isEmpty())
        return false;
    QString s = text;
    // The sign comes before the prefix: "-$1F" reads as -31, while "$-1F" fails at the minus.
    const bool negative = s.startsWith(u'-');
    if (negative)
        s.remove(0, 1);
    if (s.startsWith(prefix))
        s.remove(0, 1);
    s = RemoveSpaces(s);
    // Only hexadecimal needs a digit; "%" or "-!" alone reads as 0 in octal and binary.
    if (overflow == Overflow::Fails && s.isEmpty())
        return false;
    const auto base = static_cast<quint64>(radix);
    quint64 v = 0;
    for (QChar c : s) {
        const int digit = DigitValue(c);
        if (digit < 0 || digit >= radix)
            return false;
        const auto d = static_cast<quint64>(digit);
        // Refuses a value past 64 unsigned bits: v * base + d must stay at most the largest
        // quint64.
        if (overflow == Overflow::Fails && v > (~quint64(0) - d) / base)
            return false;
        // Where overflow wraps, quint64 arithmetic keeps the low 64 bits of longer inputs.
        v = v * base + d;
    }
    // Negation is done unsigned and then cast, so "$FFFFFFFFFFFFFFFF" gives -1 and "-$1" gives -1
    // as well.
    value = static_cast<qint64>(negative ? 0 - v : v);
    return true;
}

} // namespace

ConvertError::ConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString PadLeftChar(const QString& text, QChar fill, int length)
{
    if (length <= text.size())
        return text;
    return QString(length - text.size(), fill) + text;
}

QString GroupChars(const QString& text, int groupSize)
{
    if (groupSize <= 0)
        return text;
    QString out = text;
    qsizetype p = out.size();
    // Spaces go in counting from the right, so a leading partial group stays short: "1234567" with
    // 3 becomes "1 234 567".
    while (p > groupSize) {
        p -= groupSize;
        out.insert(p, u' ');
    }
    return out;
}

QString IntToDecStr(qint64 value, int width)
{
    return PadLeftChar(QString::number(value), u' ', width);
}

QString IntToZeroStr(qint64 value, int digits)
{
    // The magnitude is taken as unsigned, so the lowest qint64 has no positive counterpart to
    // overflow; -5 with 3 digits gives "-005".
    const QString magnitude = PadLeftChar(
        QString::number(value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value)),
        u'0', digits);
    return value < 0 ? u'-' + magnitude : magnitude;
}

QString IntToDecStrEx(qint64 value, int digits, int groupSize, bool zeroPad)
{
    // Padding comes before grouping, so padded zeros are grouped too: 1234 with 6 digits and
    // groups of 3 gives "001 234".
    return GroupChars(zeroPad ? IntToZeroStr(value, digits) : IntToDecStr(value, digits),
                      groupSize);
}

QString IntToHexStr(quint32 value, int digits, int groupSize)
{
    // Hex digits come in upper case, padded with zeros to digits before grouping: 255 with 4
    // digits gives "00FF".
    return GroupChars(PadLeftChar(QString::number(value, 16).toUpper(), u'0', digits), groupSize);
}

QString IntToOctStr(quint32 value, int digits, int groupSize)
{
    return GroupChars(PadLeftChar(UnsignedDigits(value, 3), u'0', digits), groupSize);
}

QString IntToBinStr(quint32 value, int digits, int groupSize)
{
    return GroupChars(PadLeftChar(UnsignedDigits(value, 1), u'0', digits), groupSize);
}

namespace {

// The parser's value; a text it refuses throws ConvertError with message naming the text.
qint64 ParsedOrThrown(const QString& text, bool (*parse)(const QString&, qint64&),
                      const QString& message)
{
    qint64 value = 0;
    if (!parse(text, value))
        throw ConvertError(FormatText(message, {text}));
    return value;
}

} // namespace

bool TryHexToInt64(const QString& text, qint64& value)
{
    // $ marks hexadecimal, % octal and ! binary, each optional after the minus.
    return TryRadixToInt64(text, u'$', 16, Overflow::Fails, value);
}

qint64 HexToInt64(const QString& text)
{
    return ParsedOrThrown(text, TryHexToInt64, ResourceString("%s is not a valid hex value"));
}

bool TryOctToInt64(const QString& text, qint64& value)
{
    return TryRadixToInt64(text, u'%', 8, Overflow::Wraps, value);
}

qint64 OctToInt64(const QString& text)
{
    return ParsedOrThrown(text, TryOctToInt64, ResourceString("%s is not a valid octal value"));
}

bool TryBinToInt64(const QString& text, qint64& value)
{
    return TryRadixToInt64(text, u'!', 2, Overflow::Wraps, value);
}

qint64 BinToInt64(const QString& text)
{
    // Throws ConvertError for any text TryBinToInt64 refuses, such as "2" or an empty one.
    return ParsedOrThrown(text, TryBinToInt64, ResourceString("%s is not a valid binary value"));
}

} // namespace korvex
