// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as the block of catalogs a program carries, and as a directory at an offset the
// first 8 bytes give: every entry read lies inside the data.
#include "FuzzUtil.h"
#include "i18n/CatalogStore.h"

#include <QtEndian>

#include <cstdlib>

namespace {

void CheckEntries(const QList<korvex::EmbeddedCatalog>& entries, QByteArrayView data)
{
    const auto size = static_cast<quint64>(data.size());
    for (const korvex::EmbeddedCatalog& entry : entries) {
        if (entry.offset > size || entry.size > size - entry.offset)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly size bytes, so that ASan sees any read past the end.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckEntries(korvex::ReadCatalogBlock(bytes), bytes);
    if (size >= 8) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(8);
        CheckEntries(korvex::ReadCatalogDirectory(rest, qFromLittleEndian<quint64>(data)), rest);
    }
    return 0;
}
