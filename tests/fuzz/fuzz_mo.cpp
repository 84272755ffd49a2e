// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as a .mo catalog: loading never reads outside the data, takes memory in proportion
// to the data however its entries share their texts, and what loads answers look-ups of its own
// message ids.
#include "FuzzUtil.h"
#include "i18n/Catalog.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly size bytes, so that ASan sees any read past the end.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    korvex::MoCatalog catalog;
    const size_t before = korvex::fuzz::AllocatedBytes();
    const bool loaded = catalog.load(bytes);
    // A message takes at least 8 bytes of the file (its tables may overlap), and a hash entry
    // of two views.
    if (korvex::fuzz::AllocatedBytes() > before + 32 * size + 4096)
        std::abort();
    if (!loaded && !catalog.isEmpty())
        std::abort();
    for (const QByteArray& id : catalog.messageIds()) {
        if (catalog.translate(id).isNull())
            std::abort();
    }
    (void)catalog.translate("File");
    return 0;
}
