// Any bytes as a program file carrying a catalog directory: the first 8 bytes give the
// directory's offset, the rest is the file. Every entry read lies inside the file.
#include "FuzzUtil.h"
#include "i18n/CatalogStore.h"

#include <QBuffer>
#include <QtEndian>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    const quint64 offset = qFromLittleEndian<quint64>(data);
    QByteArray file(reinterpret_cast<const char*>(data + 8), static_cast<qsizetype>(size - 8));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    const auto fileSize = static_cast<quint64>(file.size());
    for (const korvex::EmbeddedCatalog& entry : korvex::ReadCatalogDirectory(buffer, offset)) {
        if (entry.offset > fileSize || entry.size > fileSize - entry.offset)
            std::abort();
    }
    return 0;
}
