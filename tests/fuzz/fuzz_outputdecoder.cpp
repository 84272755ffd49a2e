// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any child output, cut into chunks where the input says: the text is the same however the
// bytes were cut, is valid UTF-8, keeps every line feed and holds no zero byte.
#include "FuzzUtil.h"
#include "exec/OutputDecoder.h"

#include <QString>

#include <cstdlib>

namespace {

QByteArray DecodeWhole(QByteArrayView bytes)
{
    korvex::OutputDecoder decoder;
    QByteArray out;
    decoder.decode(bytes, out);
    decoder.finish(out);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte seeds the chunk sizes: 1..16 bytes, varying along the input.
    unsigned seed = data[0];
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1),
                               static_cast<qsizetype>(size - 1));
    const QByteArray whole = DecodeWhole(bytes);

    korvex::OutputDecoder decoder;
    QByteArray chunked;
    for (qsizetype pos = 0; pos < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype length = std::min<qsizetype>(1 + (seed >> 16) % 16, bytes.size() - pos);
        decoder.decode(bytes.sliced(pos, length), chunked);
        pos += length;
    }
    decoder.finish(chunked);

    if (chunked != whole || whole.contains('\0') || whole.count('\n') != bytes.count('\n'))
        std::abort();
    // Valid UTF-8 survives a trip through UTF-16 unchanged.
    if (QString::fromUtf8(whole).toUtf8() != whole)
        std::abort();
    return 0;
}
