// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/ByteText.h"

namespace korvex {

namespace {

constexpr char16_t KeptByteBase = 0xDC00;
// Control characters are shown as their pictures (U+2400 and on), so a name stays on one line.
constexpr char16_t ControlPictures = 0x2400;
constexpr char16_t NewlineSymbol = 0x2424;
constexpr char16_t DeleteSymbol = 0x2421;

bool IsKeptByte(QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; }

bool IsContinuation(uchar c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at p (at most n bytes) and its code point; 0 when the
// bytes there are not valid UTF-8 (also overlong forms and encoded surrogates).
int ValidSequence(const uchar* p, qsizetype n, char32_t& codePoint)
{
    int length = 0;
    char32_t min = 0;
    if (p[0] >= 0xC2 && p[0] <= 0xDF) {
        length = 2;
        min = 0x80;
        codePoint = p[0] & 0x1F;
    } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
        length = 3;
        min = 0x800;
        codePoint = p[0] & 0x0F;
    } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
        length = 4;
        min = 0x10000;
        codePoint = p[0] & 0x07;
    } else {
        return 0;
    }
    if (n < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!IsContinuation(p[i]))
            return 0;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint < min || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    char32_t codePoint = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int length = ValidSequence(p + i, bytes.size() - i, codePoint);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace

QString DecodeBytes(QByteArrayView bytes)
{
    // Almost all text is valid UTF-8, which Qt decodes fastest.
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            text.append(QChar(p[i++]));
            continue;
        }
        char32_t codePoint = 0;
        const int length = ValidSequence(p + i, n - i, codePoint);
        if (length == 0) {
            text.append(QChar(char16_t(KeptByteBase + p[i++])));
            continue;
        }
        const char32_t utf32[] = {codePoint};
        text.append(QString::fromUcs4(utf32, 1));
        i += length;
    }
    return text;
}

QByteArray EncodeBytes(QStringView text)
{
    if (!HasKeptBytes(text))
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A low surrogate after a high one is half of a pair, not a kept byte.
        if (!IsKeptByte(text[i]) || (i > 0 && text[i - 1].isHighSurrogate()))
            continue;
        bytes.append(text.sliced(start, i - start).toUtf8());
        bytes.append(char(text[i].unicode() - KeptByteBase));
        start = i + 1;
    }
    bytes.append(text.sliced(start).toUtf8());
    return bytes;
}

bool HasKeptBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsKeptByte(text[i]) && (i == 0 || !text[i - 1].isHighSurrogate()))
            return true;
    return false;
}

QString ReadableText(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (IsKeptByte(text[i]) && (i == 0 || !text[i - 1].isHighSurrogate()))
            text[i] = QChar::ReplacementCharacter;
        else if (c == u'\n' || c == 0x85 || c == 0x2028 || c == 0x2029)
            text[i] = NewlineSymbol;
        else if (c < 0x20)
            text[i] = QChar(char16_t(ControlPictures + c));
        else if (c == 0x7F)
            text[i] = DeleteSymbol;
    }
    return text;
}

} // namespace korvex
