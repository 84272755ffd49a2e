#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QIODevice;

namespace korvex {

/// The text that marks, in the program file, the 8-byte little-endian offset of the directory
/// of embedded catalogs.
QByteArray CatalogMarkerText();

/// One catalog carried in a program file.
struct EmbeddedCatalog {
    QString path; ///< relative to the program folder, with '/' as separator
    quint64 offset = 0;
    quint64 size = 0;
};

/// Size of one directory entry as the embedding tool writes it (24 bytes of fields, the path).
constexpr int CatalogEntrySize = 256;
constexpr int CatalogEntryFieldsSize = 24;

/// The entries of the directory at offset in file, in their order. Reading stops at the first
/// entry that does not fit in the file; entries whose catalog lies outside the file are left out.
QList<EmbeddedCatalog> ReadCatalogDirectory(QIODevice& file, quint64 offset);

/// The catalog at relativePath ('/' separators) below folder: the file on disk, else the one
/// embedded in the program file, letter case ignored in both; nothing when neither exists.
std::optional<QByteArray> ReadCatalogData(const QString& folder, const QString& relativePath);

} // namespace korvex
