#include "i18n/CatalogStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace korvex {

// The embedding tool finds this array in the program file by its text and writes the directory
// offset into the last 8 bytes. The text is spelled only here, so it occurs once in the file;
// external linkage keeps the compiler from copying it into the debug information as well.
extern const char CatalogMarker[44];
const char CatalogMarker[44] = "6637DB2E-62E1-4A60-AC19-C23867046A89";

namespace {

constexpr int MarkerTextSize = 36;

// Read through volatile: the compiler would otherwise fold the constant array to its initial
// zero offset, while the loaded program holds the patched value.
unsigned char MarkerByte(int i)
{
    const volatile char* bytes = CatalogMarker;
    return static_cast<unsigned char>(bytes[i]);
}

quint64 EmbeddedDirectoryOffset()
{
    quint64 offset = 0;
    for (int i = 7; i >= 0; --i)
        offset = (offset << 8) | MarkerByte(MarkerTextSize + i);
    return offset;
}

// /proc/self/exe opens the running program's file even after it was moved or replaced.
const QString OwnFile = QStringLiteral("/proc/self/exe");

bool ReadWord(QIODevice& file, quint64 pos, quint64& value)
{
    char bytes[8];
    if (pos > static_cast<quint64>(file.size()) || !file.seek(static_cast<qint64>(pos)) ||
        file.read(bytes, 8) != 8)
        return false;
    value = qFromLittleEndian<quint64>(bytes);
    return true;
}

const QList<EmbeddedCatalog>& OwnDirectory()
{
    static const QList<EmbeddedCatalog> directory = [] {
        const quint64 offset = EmbeddedDirectoryOffset();
        QFile file(OwnFile);
        if (offset == 0 || !file.open(QIODevice::ReadOnly))
            return QList<EmbeddedCatalog>();
        return ReadCatalogDirectory(file, offset);
    }();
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
        if (last ? info.isFile() : info.isDir()) {
            path = exact;
            continue;
        }
        const QDir::Filters filter = (last ? QDir::Files : QDir::Dirs) | QDir::Hidden;
        const QStringList names = QDir(path).entryList(filter | QDir::NoDotAndDotDot);
        const auto it = std::find_if(names.cbegin(), names.cend(), [&](const QString& n) {
            return n.compare(parts[i], Qt::CaseInsensitive) == 0;
        });
        if (it == names.cend())
            return {};
        path = QDir(path).filePath(*it);
    }
    return parts.isEmpty() ? QString() : path;
}

} // namespace

QByteArray CatalogMarkerText()
{
    QByteArray text(MarkerTextSize, '\0');
    for (int i = 0; i < MarkerTextSize; ++i)
        text[i] = static_cast<char>(MarkerByte(i));
    return text;
}

QList<EmbeddedCatalog> ReadCatalogDirectory(QIODevice& file, quint64 offset)
{
    QList<EmbeddedCatalog> entries;
    const auto fileSize = static_cast<quint64>(file.size());
    quint64 pos = offset;
    quint64 next = 0;
    // Each entry must lie beyond the one before, so a damaged chain cannot loop.
    while (ReadWord(file, pos, next) && next != 0) {
        EmbeddedCatalog entry;
        if (next <= pos + CatalogEntryFieldsSize || next > fileSize ||
            !ReadWord(file, pos + 8, entry.offset) || !ReadWord(file, pos + 16, entry.size))
            break;
        const QByteArray path = file.read(static_cast<qint64>(next - pos - CatalogEntryFieldsSize));
        entry.path = QString::fromLatin1(path).trimmed().replace(u'\\', u'/');
        if (entry.offset <= fileSize && entry.size <= fileSize - entry.offset)
            entries.append(entry);
        pos = next;
    }
    return entries;
}

std::optional<QByteArray> ReadCatalogData(const QString& folder, const QString& relativePath)
{
    const QString onDisk = FindFileIgnoringCase(folder, relativePath);
    if (!onDisk.isEmpty()) {
        QFile file(onDisk);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    for (const EmbeddedCatalog& entry : OwnDirectory()) {
        if (entry.path.compare(relativePath, Qt::CaseInsensitive) != 0)
            continue;
        QFile file(OwnFile);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(static_cast<qint64>(entry.offset)))
            return QByteArray();
        return file.read(static_cast<qint64>(entry.size));
    }
    return std::nullopt;
}

} // namespace korvex
