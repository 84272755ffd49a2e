// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/ScriptText.h"

#include "text/Windows1252.h"

#include <QStringDecoder>

namespace korvex {

namespace {

const QByteArray Utf8Mark("\xEF\xBB\xBF", 3);
const QByteArray Utf16LeMark("\xFF\xFE", 2);
const QByteArray Utf16BeMark("\xFE\xFF", 2);

LineEnd FirstLineEnd(const QByteArray& text)
{
    const qsizetype cr = text.indexOf('\r');
    const qsizetype lf = text.indexOf('\n');
    if (cr < 0)
        return LineEnd::Lf;
    if (lf >= 0 && lf < cr)
        return LineEnd::Lf;
    return lf == cr + 1 ? LineEnd::CrLf : LineEnd::Cr;
}

} // namespace

bool IsValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        // Lead byte: the sequence's length and the range its second byte must lie in, which
        // shuts out overlong forms, surrogates and values above U+10FFFF.
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    return true;
}

DecodedScript DecodeScript(const QByteArray& bytes)
{
    DecodedScript script;
    if (bytes.startsWith(Utf8Mark)) {
        script.utf8 = bytes.mid(Utf8Mark.size());
        script.encoding = ScriptEncoding::Utf8Bom;
    } else if (bytes.startsWith(Utf16LeMark) || bytes.startsWith(Utf16BeMark)) {
        // Every pair of bytes after the mark is one character, a second mark and a last lone
        // surrogate too. Qt's decoder would keep a last odd byte back, as the start of a
        // character that never comes; it shows as U+FFFD instead of vanishing.
        QStringDecoder decoder(
            bytes.startsWith(Utf16LeMark) ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const QByteArrayView units = QByteArrayView(bytes).sliced(2);
        QString text = decoder.decode(units.first(units.size() & ~qsizetype(1)));
        if (units.size() % 2 != 0)
            text += QChar::ReplacementCharacter;
        script.utf8 = text.toUtf8();
        script.encoding = ScriptEncoding::Utf8;
    } else if (IsValidUtf8(bytes)) {
        script.utf8 = bytes;
        script.encoding = ScriptEncoding::Utf8;
    } else {
        script.utf8 = DecodeWindows1252(bytes).toUtf8();
        script.encoding = ScriptEncoding::Latin1;
    }
    script.lineEnd = FirstLineEnd(script.utf8);
    return script;
}

std::optional<QByteArray> EncodeScript(const QByteArray& utf8, ScriptEncoding encoding)
{
    switch (encoding) {
    case ScriptEncoding::Utf8:
        return utf8;
    case ScriptEncoding::Utf8Bom:
        return Utf8Mark + utf8;
    case ScriptEncoding::Latin1:
        break;
    }
    return EncodeWindows1252(QString::fromUtf8(utf8));
}

} // namespace korvex
