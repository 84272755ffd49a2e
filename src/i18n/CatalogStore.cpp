// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "i18n/CatalogStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace korvex {

namespace {

// Constant-initialised, so a registration running before main finds it ready.
constinit QByteArrayView OwnBlock;

// Reads the 8-byte little-endian word at pos into value, or returns false when fewer than 8 bytes
// remain there. Checking pos against the size first keeps the subtraction from going negative.
bool ReadWord(QByteArrayView data, quint64 pos, quint64& value)
{
    if (pos > static_cast<quint64>(data.size()) || data.size() - static_cast<qsizetype>(pos) < 8)
        return false;
    value = qFromLittleEndian<quint64>(data.data() + pos);
    return true;
}

// The directory is read on the first call and kept for the program's life, so a block registered
// after that first call is never seen.
const QList<EmbeddedCatalog>& OwnDirectory()
{
    static const QList<EmbeddedCatalog> directory = ReadCatalogBlock(OwnBlock);
    return directory;
}

// The path of an existing file below folder whose components match relativePath ignoring
// case (an exact match first); empty when there is none.
QString FindFileIgnoringCase(const QString& folder, const QString& relativePath)
{
    QString path = folder;
    const QStringList parts = relativePath.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const QString exact = QDir(path).filePath(parts[i]);
        const QFileInfo info(exact);
        // Every component but the last must be a folder and the last a file; an exact name wins
        // without listing the folder.
        if (last ? info.isFile() : info.isDir()) {
            path = exact;
            continue;
        }
        const QDir::Filters filter = (last ? QDir::Files : QDir::Dirs) | QDir::Hidden;
        // Hidden is included so names starting with a dot still match; when several spellings
        // differ only in case, the first one entryList returns is taken.
        const QStringList names = QDir(path).entryList(filter | QDir::NoDotAndDotDot);
        const auto it = std::find_if(names.cbegin(), names.cend(), [&](const QString& n) {
            return n.compare(parts[i], Qt::CaseInsensitive) == 0;
        });
        if (it == names.cend())
            return {};
        path = QDir(path).filePath(*it);
    }
    // An empty or all-slash relativePath yields an empty result rather than the folder itself.
    return parts.isEmpty() ? QString() : path;
}

} // namespace

QList<EmbeddedCatalog> ReadCatalogDirectory(QByteArrayView data, quint64 offset)
{
    QList<EmbeddedCatalog> entries;
    const auto dataSize = static_cast<quint64>(data.size());
    quint64 pos = offset;
    quint64 next = 0;
    // Each entry must lie beyond the one before, so a damaged chain cannot loop.
    while (ReadWord(data, pos, next) && next != 0) {
        EmbeddedCatalog entry;
        // Each entry starts with the offset of the next one, then the catalog's offset and size at
        // +8 and +16, and the path fills the rest up to next. Requiring next beyond the 24 field
        // bytes leaves the path at least one byte: with pos 1000 and next 1256 it is 232 bytes,
        // with its blank padding trimmed.
        if (next <= pos + CatalogEntryFieldsSize || next > dataSize ||
            !ReadWord(data, pos + 8, entry.offset) || !ReadWord(data, pos + 16, entry.size))
            break;
        const QByteArrayView path =
            data.sliced(static_cast<qsizetype>(pos) + CatalogEntryFieldsSize,
                        static_cast<qsizetype>(next - pos) - CatalogEntryFieldsSize);
        entry.path = QString::fromLatin1(path).trimmed().replace(u'\\', u'/');
        // Size is compared with dataSize - offset instead of adding offset + size, so the sum
        // cannot overflow; an entry that falls outside is skipped, but the chain goes on.
        if (entry.offset <= dataSize && entry.size <= dataSize - entry.offset)
            entries.append(entry);
        pos = next;
    }
    return entries;
}

QList<EmbeddedCatalog> ReadCatalogBlock(QByteArrayView block)
{
    quint64 directory = 0;
    // The directory offset sits right after the marker text, so a block shorter than 44 bytes
    // gives no entries.
    if (!ReadWord(block, CatalogMarkerSize, directory))
        return {};
    return ReadCatalogDirectory(block, directory);
}

// Only the view is stored; the bytes stay where the registering source put them.
CatalogBlockRegistration::CatalogBlockRegistration(QByteArrayView block) { OwnBlock = block; }

std::optional<QByteArray> ReadCatalogData(const QString& folder, const QString& relativePath)
{
    const QString onDisk = FindFileIgnoringCase(folder, relativePath);
    if (!onDisk.isEmpty()) {
        QFile file(onDisk);
        // An existing file that cannot be opened yields an empty array, not nothing, so the
        // carried copy is not tried for it.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    for (const EmbeddedCatalog& entry : OwnDirectory()) {
        if (entry.path.compare(relativePath, Qt::CaseInsensitive) != 0)
            continue;
        // The carried catalog is copied out of the block.
        return OwnBlock
            .sliced(static_cast<qsizetype>(entry.offset), static_cast<qsizetype>(entry.size))
            .toByteArray();
    }
    return std::nullopt;
}

} // namespace korvex
