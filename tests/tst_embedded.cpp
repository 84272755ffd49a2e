#include "i18n/Catalog.h"
#include "i18n/CatalogStore.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

using namespace korvex;

namespace {

const QStringList Domains{"default", "vclrtl", "dialogs", "units"};

QString CatalogPath(const QString& domain)
{
    return QStringLiteral("locale/de/LC_MESSAGES/") + domain + QStringLiteral(".mo");
}

using Message = std::pair<QByteArray, QByteArray>;

QByteArray Po(const QList<Message>& messages)
{
    QByteArray po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (const auto& [id, text] : messages)
        po += "\nmsgid \"" + id + "\"\nmsgstr \"" + text + "\"\n";
    return po;
}

bool Run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void Compile(const QByteArray& po, const QString& moPath)
{
    const QString poPath = moPath + QStringLiteral(".po");
    test::WriteFile(poPath, po);
    QVERIFY(Run(QStringLiteral("msgfmt"),
                {QStringLiteral("--check"), QStringLiteral("-o"), moPath, poPath}));
    QFile::remove(poPath);
}

// The catalogs the probe carries: each domain names itself, and the resource strings show
// which domain of the look-up list answered.
void MakeProbeCatalogs(const QString& folder)
{
    for (const QString& domain : Domains) {
        const QByteArray name = domain.toLatin1();
        QList<Message> messages{{"Probe", name + " eingebettet"},
                                {"Only embedded", "Nur eingebettet"},
                                {"Shared", domain == "default" ? "Shared" : "Gemeinsam " + name}};
        if (domain == QStringLiteral("units"))
            messages.append(Message("Version", "Fassung"));
        Compile(Po(messages), folder + u'/' + CatalogPath(domain));
    }
}

// A copy of the probe program in folder carrying the test catalogs of the given domains;
// the catalogs themselves stay in folder/catalogs.
QString EmbeddedProbe(const QString& folder, const QStringList& domains)
{
    const QString probe = folder + QStringLiteral("/probe");
    const QString catalogs = folder + QStringLiteral("/catalogs");
    if (!QFile::copy(QStringLiteral(KORVEX_PROBE), probe))
        return {};
    MakeProbeCatalogs(catalogs);
    QStringList embed{probe, catalogs};
    for (const QString& domain : domains)
        embed.append(CatalogPath(domain));
    return Run(QStringLiteral(KORVEX_EMBEDCATALOGS), embed) ? probe : QString();
}

QProcessEnvironment Environment(const QStringList& variables)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        env.remove(QString::fromLatin1(name));
    for (const QString& v : variables)
        env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    return env;
}

// The language the probe chose and its translations of the queries, one per line.
QStringList Translations(const QString& probe, const QStringList& options,
                         const QStringList& queries, const QStringList& variables = {})
{
    QByteArray output;
    if (!Run(probe, options + QStringList{QStringLiteral("--")} + queries, &output,
             Environment(variables)))
        return {QStringLiteral("the probe failed")};
    return QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestEmbedded : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void korvexCarriesFourCatalogs()
    {
        QFile file(test::KorvexBinary());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray program = file.readAll();
        const QByteArray marker = CatalogMarkerText();
        QCOMPARE(marker, QByteArray("6637DB2E-62E1-4A60-AC19-C23867046A89"));
        const qsizetype at = program.indexOf(marker);
        QVERIFY(at > 0);
        QCOMPARE(program.indexOf(marker, at + 1), -1);
        const auto directory = qFromLittleEndian<quint64>(program.constData() + at + marker.size());
        QCOMPARE(directory % CatalogEntrySize, 0u);
        // Four entries of 256 bytes and the terminating 8 zero bytes end the file.
        QCOMPARE(static_cast<quint64>(program.size()), directory + 4 * CatalogEntrySize + 8);
        QCOMPARE(program.right(8), QByteArray(8, '\0'));

        const QList<EmbeddedCatalog> entries = ReadCatalogDirectory(file, directory);
        QCOMPARE(entries.size(), Domains.size());
        quint64 expectedOffset = entries.first().offset;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const EmbeddedCatalog& entry = entries[i];
            QCOMPARE(entry.path, CatalogPath(Domains[i]));
            QCOMPARE(entry.offset, expectedOffset);
            expectedOffset += entry.size;

            const auto raw = static_cast<qsizetype>(directory) + i * CatalogEntrySize;
            QCOMPARE(qFromLittleEndian<quint64>(program.constData() + raw),
                     directory + (i + 1) * CatalogEntrySize);
            QByteArray path = CatalogPath(Domains[i]).toLatin1().replace('/', '\\');
            QCOMPARE(program.mid(raw + CatalogEntryFieldsSize,
                                 CatalogEntrySize - CatalogEntryFieldsSize),
                     path.leftJustified(CatalogEntrySize - CatalogEntryFieldsSize, ' '));

            const QByteArray catalog = program.mid(static_cast<qsizetype>(entry.offset),
                                                   static_cast<qsizetype>(entry.size));
            QCOMPARE(catalog, test::ReadFile(QStringLiteral(KORVEX_CATALOG_DIR "/") +
                                             CatalogPath(Domains[i])));
            MoCatalog mo;
            QVERIFY2(mo.load(catalog), qPrintable(entry.path));
        }
        // Zero padding up to the 256-byte boundary between the catalogs and the directory.
        QVERIFY(directory - expectedOffset < CatalogEntrySize);
        QCOMPARE(program.mid(static_cast<qsizetype>(expectedOffset),
                             static_cast<qsizetype>(directory - expectedOffset)),
                 QByteArray(static_cast<qsizetype>(directory - expectedOffset), '\0'));
    }

    void copyOfAProgramUsesItsCatalogs_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("diskCatalog");
        QTest::addColumn<QStringList>("expected");
        const QStringList queries{"default|Probe",   "vclrtl|Probe",          "dialogs|Probe",
                                  "units|Probe",     "dialogs|Only embedded", "resource|Shared",
                                  "resource|Version"};
        QTest::addColumn<QStringList>("queries");
        const QStringList german{"default eingebettet",
                                 "vclrtl eingebettet",
                                 "dialogs eingebettet",
                                 "units eingebettet",
                                 "Nur eingebettet",
                                 "Gemeinsam vclrtl",
                                 "Fassung"};
        const QStringList english{"Probe",         "Probe",  "Probe",  "Probe",
                                  "Only embedded", "Shared", "Version"};
        const QString dialogs = CatalogPath(QStringLiteral("dialogs"));

        QTest::newRow("option") << QStringList{"/lang:de"} << QStringList() << QString()
                                << (QStringList{"de"} + german) << queries;
        QTest::newRow("code in capitals") << QStringList{"/l:DE"} << QStringList() << QString()
                                          << (QStringList{"DE"} + german) << queries;
        QTest::newRow("German system") << QStringList() << QStringList{"LANG=de_DE.UTF-8"}
                                       << QString() << (QStringList{"de"} + german) << queries;
        QTest::newRow("region falls back to the language")
            << QStringList() << QStringList{"LANGUAGE=ja", "LANG=de_AT.UTF-8"} << QString()
            << (QStringList{"de_AT"} + german) << queries;
        QTest::newRow("English system") << QStringList() << QStringList{"LANG=en_US.UTF-8"}
                                        << QString() << (QStringList{"en"} + english) << queries;
        QTest::newRow("no catalogs for the language")
            << QStringList{"-lang:german"} << QStringList{"LANG=de_DE.UTF-8"} << QString()
            << (QStringList{"ge"} + english) << queries;
        QStringList withDisk = german;
        withDisk[2] = QStringLiteral("dialogs von der Platte");
        withDisk[4] = QStringLiteral("Only embedded");
        QTest::newRow("catalog on disk replaces the embedded one")
            << QStringList{"/lang:de"} << QStringList() << dialogs << (QStringList{"de"} + withDisk)
            << queries;
        QTest::newRow("catalog on disk in other letter case")
            << QStringList{"/lang:de"} << QStringList()
            << QStringLiteral("Locale/DE/lc_messages/Dialogs.mo") << (QStringList{"de"} + withDisk)
            << queries;
    }

    void copyOfAProgramUsesItsCatalogs()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, variables);
        QFETCH(QString, diskCatalog);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, queries);

        QTemporaryDir dir;
        const QString probe = EmbeddedProbe(dir.path(), Domains);
        QVERIFY(!probe.isEmpty());
        if (!diskCatalog.isEmpty())
            Compile(Po({{"Probe", "dialogs von der Platte"}}), dir.filePath(diskCatalog));
        QCOMPARE(Translations(probe, arguments, queries, variables), expected);
    }

    void languageFileWithAWordGivesNoCatalog()
    {
        QTemporaryDir dir;
        const QString probe = EmbeddedProbe(dir.path(), Domains);
        QVERIFY(!probe.isEmpty());
        const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/probe.cfg");
        test::WriteFile(file, "[Language]\nLangID=german\n");
        const QStringList translations =
            Translations(probe, {}, {"default|Probe", "dialogs|Probe"}, {"LANG=de_DE.UTF-8"});
        QFile::remove(file);
        QCOMPARE(translations, (QStringList{"ge", "Probe", "Probe"}));
    }

    void damagedCatalogOnDiskTranslatesNothing()
    {
        QTemporaryDir dir;
        const QString probe = EmbeddedProbe(dir.path(), {"default", "dialogs"});
        QVERIFY(!probe.isEmpty());
        QByteArray damaged = test::ReadFile(dir.filePath("catalogs/" + CatalogPath("dialogs")));
        damaged.truncate(damaged.size() / 2);
        test::WriteFile(dir.filePath(CatalogPath("dialogs")), damaged);
        QCOMPARE(
            Translations(probe, {"/lang:de"}, {"default|Probe", "dialogs|Probe", "units|Probe"}),
            (QStringList{"de", "default eingebettet", "Probe", "Probe"}));
    }

    void embeddingAgainReplacesTheCatalogs()
    {
        QTemporaryDir dir;
        const QString probe = EmbeddedProbe(dir.path(), {"units"});
        QVERIFY(!probe.isEmpty());
        const QByteArray original = test::ReadFile(QStringLiteral(KORVEX_PROBE));
        const QString folder = dir.filePath(QStringLiteral("catalogs"));
        QVERIFY(Run(QStringLiteral(KORVEX_EMBEDCATALOGS), {probe, folder, CatalogPath("default")}));
        QVERIFY(QFileInfo(probe).isExecutable());

        const QByteArray embedded = test::ReadFile(probe);
        const QByteArray catalog = test::ReadFile(folder + u'/' + CatalogPath("default"));
        const auto padded = (original.size() + catalog.size() + 255) / 256 * 256;
        QCOMPARE(embedded.size(), padded + CatalogEntrySize + 8);
        // The program's own bytes change only in the directory offset behind the marker.
        const qsizetype offset = original.indexOf(CatalogMarkerText()) + CatalogMarkerText().size();
        QCOMPARE(embedded.left(offset), original.left(offset));
        QCOMPARE(embedded.mid(offset + 8, original.size() - offset - 8), original.mid(offset + 8));
        QCOMPARE(embedded.mid(original.size(), catalog.size()), catalog);
        QCOMPARE(Translations(probe, {"/lang:de"}, {"default|Probe", "units|Probe"}),
                 (QStringList{"de", "default eingebettet", "Probe"}));
    }

    void toolRefusesAFileWithoutMarker()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plain"));
        test::WriteFile(file, "no marker in here");
        QVERIFY(!Run(QStringLiteral(KORVEX_EMBEDCATALOGS), {file, dir.path()}));
        QCOMPARE(test::ReadFile(file), QByteArray("no marker in here"));
    }
};

KORVEX_TEST_MAIN(TestEmbedded)
#include "tst_embedded.moc"
