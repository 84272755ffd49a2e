// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any text through the number parsers and formatters: no crash, no overflow, and a parsed
// value formats back to text that parses to the same value.
#include "FuzzUtil.h"
#include "text/NumberFormat.h"

#include <cstdlib>

namespace {

using TryParse = bool (*)(const QString&, qint64&);
using Parse = qint64 (*)(const QString&);

void Check(TryParse tryParse, Parse parse, const QString& text)
{
    qint64 value = 0;
    const bool ok = tryParse(text, value);
    try {
        if (parse(text) != value || !ok)
            std::abort();
    } catch (const korvex::ConvertError&) {
        if (ok || value != 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    korvex::fuzz::TextReader reader(data, size);
    const QString text = reader.next();
    Check(korvex::TryHexToInt64, korvex::HexToInt64, text);
    Check(korvex::TryOctToInt64, korvex::OctToInt64, text);
    Check(korvex::TryBinToInt64, korvex::BinToInt64, text);

    // The formatters with widths and groups taken from the input; the value from the parser
    // when it took the text.
    const int digits = reader.nextByte() - 128;
    const int group = reader.nextByte() - 128;
    qint64 value = 0;
    if (!korvex::TryHexToInt64(text, value)) {
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | static_cast<quint64>(reader.nextByte());
        value = static_cast<qint64>(bits);
    }
    const auto low = static_cast<quint32>(value);
    (void)korvex::IntToDecStr(value, digits);
    (void)korvex::IntToZeroStr(value, digits);
    (void)korvex::IntToDecStrEx(value, digits, group, (group & 1) != 0);
    const QString hex = korvex::IntToHexStr(low, digits, group);
    (void)korvex::IntToOctStr(low, digits, group);
    (void)korvex::IntToBinStr(low, digits, group);
    (void)korvex::PadLeftChar(text, u'0', digits);
    (void)korvex::GroupChars(text, group);

    qint64 back = 0;
    if (!korvex::TryHexToInt64(hex, back) || static_cast<quint32>(back) != low)
        std::abort();
    return 0;
}
