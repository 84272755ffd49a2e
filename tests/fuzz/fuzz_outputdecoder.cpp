// Any child output, cut into chunks where the input says: the text is the same however the
// bytes were cut, keeps every line feed, holds no zero character and no broken surrogate pair.
#include "FuzzUtil.h"
#include "exec/OutputDecoder.h"

#include <cstdlib>

namespace {

QString DecodeWhole(QByteArrayView bytes)
{
    korvex::OutputDecoder decoder;
    QString out;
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
    const QString whole = DecodeWhole(bytes);

    korvex::OutputDecoder decoder;
    QString chunked;
    for (qsizetype pos = 0; pos < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype length = std::min<qsizetype>(1 + (seed >> 16) % 16, bytes.size() - pos);
        decoder.decode(bytes.sliced(pos, length), chunked);
        pos += length;
    }
    decoder.finish(chunked);

    if (chunked != whole || whole.contains(QChar(u'\0')) || whole.count(u'\n') != bytes.count('\n'))
        std::abort();
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole[i];
        if (c.isHighSurrogate() && (i + 1 == whole.size() || !whole[i + 1].isLowSurrogate()))
            std::abort();
        if (c.isLowSurrogate() && (i == 0 || !whole[i - 1].isHighSurrogate()))
            std::abort();
    }
    return 0;
}
