// Appends message catalogs to a built program file and records their directory behind the
// program's catalog marker, so that the program translates with no files beside it.
//
//   embedcatalogs <program> <folder> <relative path>...
//
// Each relative path (for example locale/de/LC_MESSAGES/default.mo) names a file below folder
// and is stored with backslashes. A program that already carries catalogs gets them replaced.

#include "i18n/CatalogStore.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

using namespace korvex;

namespace {

constexpr int DirectoryAlignment = 256;

[[noreturn]] void Fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

void AppendWord(QByteArray& data, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    data.append(bytes, 8);
}

QByteArray ReadWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// The position of the directory offset behind the program's only marker.
qsizetype OffsetPosition(const QByteArray& program, const QString& path)
{
    const QByteArray marker = CatalogMarkerText();
    const qsizetype at = program.indexOf(marker);
    if (at < 0 || program.indexOf(marker, at + 1) >= 0)
        Fail(QStringLiteral("%1 must hold the catalog marker exactly once").arg(path));
    return at + marker.size();
}

// Drops catalogs embedded before: they start where the original program file ended.
void RemoveEmbedded(QByteArray& program, qsizetype offsetPos)
{
    const quint64 directory = qFromLittleEndian<quint64>(program.constData() + offsetPos);
    if (directory == 0)
        return;
    QBuffer buffer(&program);
    buffer.open(QIODevice::ReadOnly);
    quint64 end = directory;
    for (const EmbeddedCatalog& entry : ReadCatalogDirectory(buffer, directory))
        end = std::min(end, entry.offset);
    buffer.close();
    if (end > static_cast<quint64>(program.size()))
        Fail(QStringLiteral("the catalogs already embedded are damaged"));
    program.truncate(static_cast<qsizetype>(end));
    std::fill_n(program.data() + offsetPos, 8, '\0');
}

void Embed(const QString& programPath, const QString& folder, const QStringList& paths)
{
    QByteArray program = ReadWhole(programPath);
    const qsizetype offsetPos = OffsetPosition(program, programPath);
    RemoveEmbedded(program, offsetPos);

    QList<EmbeddedCatalog> entries;
    for (const QString& path : paths) {
        const QByteArray catalog = ReadWhole(folder + u'/' + path);
        entries.append(
            {path, static_cast<quint64>(program.size()), static_cast<quint64>(catalog.size())});
        program.append(catalog);
    }
    program.append((DirectoryAlignment - program.size() % DirectoryAlignment) % DirectoryAlignment,
                   '\0');

    const auto directory = static_cast<quint64>(program.size());
    for (const EmbeddedCatalog& entry : entries) {
        const QByteArray name = entry.path.toLatin1().replace('/', '\\');
        const int room = CatalogEntrySize - CatalogEntryFieldsSize;
        if (name.size() > room)
            Fail(QStringLiteral("catalog path longer than %1 characters: %2")
                     .arg(room)
                     .arg(entry.path));
        AppendWord(program, static_cast<quint64>(program.size()) + CatalogEntrySize);
        AppendWord(program, entry.offset);
        AppendWord(program, entry.size);
        program.append(name.leftJustified(room, ' '));
    }
    AppendWord(program, 0);
    qToLittleEndian(directory, program.data() + offsetPos);

    QSaveFile out(programPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(program) != program.size() || !out.commit())
        Fail(QStringLiteral("cannot write %1: %2").arg(programPath, out.errorString()));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: embedcatalogs <program> <folder> <relative path>...\n");
        return 2;
    }
    QStringList paths;
    for (int i = 3; i < argc; ++i)
        paths.append(QString::fromLocal8Bit(argv[i]));
    try {
        Embed(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), paths);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "embedcatalogs: %s\n", e.what());
        return 1;
    }
    return 0;
}
