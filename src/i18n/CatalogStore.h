// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace korvex {

/// The catalogs a program carries: a block of read-only data linked into it (strip keeps it),
/// laid out as the marker text, the 8-byte little-endian offset of the directory, the catalogs
/// back to back, zero padding to a multiple of 256 bytes, then the directory. Offsets count
/// from the block's first byte.
constexpr int CatalogMarkerSize = 36;
constexpr int CatalogHeaderSize = CatalogMarkerSize + 8;

/// One catalog carried in the program.
struct EmbeddedCatalog {
    QString path; ///< relative to the program folder, with '/' as separator
    quint64 offset = 0;
    quint64 size = 0;
};

/// Size of one directory entry (24 bytes of fields, the path padded with blanks).
constexpr int CatalogEntrySize = 256;
constexpr int CatalogEntryFieldsSize = 24;

/// The entries of the directory at offset in data, in their order. Reading stops at the first
/// entry that does not fit in data; entries whose catalog lies outside data are left out.
QList<EmbeddedCatalog> ReadCatalogDirectory(QByteArrayView data, quint64 offset);

/// The entries of a whole catalog block; empty when it is too short to hold one.
QList<EmbeddedCatalog> ReadCatalogBlock(QByteArrayView block);

/// Makes block the program's catalogs. The block must live as long as the program; the source
/// that embedcatalogs generates registers its block this way before main runs.
class CatalogBlockRegistration {
public:
    explicit CatalogBlockRegistration(QByteArrayView block);
};

/// The catalog at relativePath ('/' separators) below folder: the file on disk, else the one
/// the program carries, letter case ignored in both; nothing when neither exists.
std::optional<QByteArray> ReadCatalogData(const QString& folder, const QString& relativePath);

} // namespace korvex
