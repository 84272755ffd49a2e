// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "i18n/Catalog.h"
#include "i18n/CatalogStore.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <unistd.h>

using namespace korvex;

namespace {

// The order must match the embedded directory: entry i is checked against Domains[i], and the
// block length assumes exactly this many entries.
const QStringList Domains{"default", "vclrtl", "dialogs", "units"};

// The path uses forward slashes. The embedded directory stores it with backslashes, yet
// ReadCatalogBlock must hand back this form, as the entry.path check shows.
QString CatalogPath(const QString& domain)
{
    return QStringLiteral("locale/de/LC_MESSAGES/") + domain + QStringLiteral(".mo");
}

using Message = std::pair<QByteArray, QByteArray>;

// The header declares only UTF-8. Ids and texts are pasted between quotes without escaping, so
// they must not contain quotes, backslashes or newlines.
QByteArray Po(const QList<Message>& messages)
{
    QByteArray po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (const auto& [id, text] : messages)
        po += "\nmsgid \"" + id + "\"\nmsgstr \"" + text + "\"\n";
    return po;
}

// Succeeds only if the program starts, finishes within 60 seconds and exits normally with code 0.
// On a timeout it returns before any output is read.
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

// The PO file is written next to the target. msgfmt --check rejects a malformed PO. A QVERIFY
// failure only returns from this helper, leaving the PO file behind.
void Compile(const QByteArray& po, const QString& moPath)
{
    const QString poPath = moPath + QStringLiteral(".po");
    test::WriteFile(poPath, po);
    QVERIFY(Run(QStringLiteral("msgfmt"),
                {QStringLiteral("--check"), QStringLiteral("-o"), moPath, poPath}));
    QFile::remove(poPath);
}

// A stripped copy of program in folder, as a package installs it.
QString StrippedCopy(const QString& program, const QString& folder, const QString& name)
{
    const QString copy = folder + u'/' + name;
    if (!Run(QStringLiteral("strip"), {QStringLiteral("-o"), copy, program}))
        return {};
    return copy;
}

// The catalogs each copy of the probe carries (from tests/probe/): each domain names itself,
// and the resource strings show which domain of the look-up list answered.
QString Probe(const QString& folder)
{
    return StrippedCopy(QStringLiteral(KORVEX_PROBE), folder, QStringLiteral("probe"));
}

// All four locale variables are removed first, so the host's language cannot leak in. Each
// NAME=VALUE is split at its first '=': "LANG=de_DE.UTF-8" becomes LANG and de_DE.UTF-8, and any
// later '=' stays in the value.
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
    // The stripped row checks that stripping the program keeps the catalog block whole.
    void korvexCarriesFourCatalogs_data()
    {
        QTest::addColumn<bool>("stripped");
        QTest::newRow("as built") << false;
        QTest::newRow("stripped") << true;
    }

    void korvexCarriesFourCatalogs()
    {
        QFETCH(bool, stripped);
        QTemporaryDir dir;
        const QString korvex =
            stripped ? StrippedCopy(test::KorvexBinary(), dir.path(), QStringLiteral("korvex"))
                     : test::KorvexBinary();
        QVERIFY(!korvex.isEmpty());
        const QByteArray program = test::ReadFile(korvex);
        // The marker must occur exactly once: found past offset 0, and not found again from the
        // next byte on.
        const QByteArray marker = "6637DB2E-62E1-4A60-AC19-C23867046A89";
        const qsizetype at = program.indexOf(marker);
        QVERIFY(at > 0);
        QCOMPARE(program.indexOf(marker, at + 1), -1);
        // The eight bytes right after the marker are a little-endian offset of the directory,
        // counted from the marker, and must be a whole number of entries.
        const auto directory = qFromLittleEndian<quint64>(program.constData() + at + marker.size());
        QCOMPARE(directory % CatalogEntrySize, 0u);
        // Offsets count from the marker; four entries and 8 zero bytes end the block.
        const QByteArray block = program.mid(at, static_cast<qsizetype>(directory) +
                                                     Domains.size() * CatalogEntrySize + 8);
        // mid stops at the end of the file, so a block that runs short fails here instead of
        // reading past the data.
        QCOMPARE(block.right(8), QByteArray(8, '\0'));

        const QList<EmbeddedCatalog> entries = ReadCatalogBlock(block);
        QCOMPARE(entries.size(), Domains.size());
        // The first catalog starts right after the header, and each next one starts where the
        // previous one ended. With a header of H bytes and a first catalog of 1000 bytes, the
        // second starts at H + 1000.
        quint64 expectedOffset = CatalogHeaderSize;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const EmbeddedCatalog& entry = entries[i];
            QCOMPARE(entry.path, CatalogPath(Domains[i]));
            QCOMPARE(entry.offset, expectedOffset);
            expectedOffset += entry.size;

            // Offset of entry i in the block. Its first eight bytes point to the entry after it,
            // so with directory D and entry size E, entry 0 holds D + E and entry 3 holds D + 4E,
            // where the eight zero bytes lie.
            const auto raw = static_cast<qsizetype>(directory) + i * CatalogEntrySize;
            QCOMPARE(qFromLittleEndian<quint64>(block.constData() + raw),
                     directory + (i + 1) * CatalogEntrySize);
            // The path is stored with backslashes and padded with spaces to fill the rest of the
            // entry. leftJustified does not truncate, so a path longer than the field would not
            // match.
            QByteArray path = CatalogPath(Domains[i]).toLatin1().replace('/', '\\');
            QCOMPARE(
                block.mid(raw + CatalogEntryFieldsSize, CatalogEntrySize - CatalogEntryFieldsSize),
                path.leftJustified(CatalogEntrySize - CatalogEntryFieldsSize, ' '));

            // The embedded bytes must equal the built .mo file exactly and must load as a catalog.
            const QByteArray catalog =
                block.mid(static_cast<qsizetype>(entry.offset), static_cast<qsizetype>(entry.size));
            QCOMPARE(catalog, test::ReadFile(QStringLiteral(KORVEX_CATALOG_DIR "/") +
                                             CatalogPath(Domains[i])));
            MoCatalog mo;
            QVERIFY2(mo.load(catalog), qPrintable(entry.path));
        }
        // Zero padding up to the 256-byte boundary between the catalogs and the directory.
        QVERIFY(directory - expectedOffset < CatalogEntrySize);
        QCOMPARE(block.mid(static_cast<qsizetype>(expectedOffset),
                           static_cast<qsizetype>(directory - expectedOffset)),
                 QByteArray(static_cast<qsizetype>(directory - expectedOffset), '\0'));
    }

    // The program's own texts: its message about a settings file it cannot write.
    void strippedKorvexSpeaksGerman_data()
    {
        QTest::addColumn<bool>("stripped");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stripped, German")
            << true << QStringLiteral("-lang:de") << QStringLiteral("Schreiben in ");
        QTest::newRow("stripped, English")
            << true << QStringLiteral("-lang:en") << QStringLiteral("Unable to write to ");
        QTest::newRow("as built, German")
            << false << QStringLiteral("-lang:de") << QStringLiteral("Schreiben in ");
    }

    // The message is matched by its first words after the program name. The English row shows that
    // -lang:en overrides the carried German catalogs, and the as-built row shows German also
    // without stripping.
    void strippedKorvexSpeaksGerman()
    {
        QFETCH(bool, stripped);
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString korvex =
            stripped ? StrippedCopy(test::KorvexBinary(), dir.path(), QStringLiteral("korvex"))
                     : test::KorvexBinary();
        QVERIFY(!korvex.isEmpty());
        const QString errors = test::SettingsErrorOnQuit(korvex, {option});
        QVERIFY2(errors.contains(QStringLiteral("korvex: ") + expected), qPrintable(errors));
    }

    // Each query is a domain and a message id joined by '|'. The expected list starts with the
    // language code the probe prints, followed by one translation per query.
    void copyOfAProgramUsesItsCatalogs_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("diskCatalog");
        QTest::addColumn<QStringList>("expected");
        const QStringList queries{"default|Probe",   "vclrtl|Probe",          "dialogs|Probe",
                                  "units|Probe",     "dialogs|Only embedded", "resource|Shared",
                                  "resource|Version"};
        // This column is added after the other four, so every row streams the queries last.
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
        // The code is printed as given, in capitals, and the German texts are still found.
        QTest::newRow("code in capitals") << QStringList{"/l:DE"} << QStringList() << QString()
                                          << (QStringList{"DE"} + german) << queries;
        QTest::newRow("German system") << QStringList() << QStringList{"LANG=de_DE.UTF-8"}
                                       << QString() << (QStringList{"de"} + german) << queries;
        // LANGUAGE=ja has no catalogs, so the choice falls to de_AT from LANG, and the answers
        // come from the German catalogs.
        QTest::newRow("region falls back to the language")
            << QStringList() << QStringList{"LANGUAGE=ja", "LANG=de_AT.UTF-8"} << QString()
            << (QStringList{"de_AT"} + german) << queries;
        QTest::newRow("English system") << QStringList() << QStringList{"LANG=en_US.UTF-8"}
                                        << QString() << (QStringList{"en"} + english) << queries;
        // The option wins over a German LANG. The row expects the code "ge" and untranslated
        // texts, because no catalogs exist for it.
        QTest::newRow("no catalogs for the language")
            << QStringList{"-lang:german"} << QStringList{"LANG=de_DE.UTF-8"} << QString()
            << (QStringList{"ge"} + english) << queries;
        // The disk catalog translates only "Probe". Entry 2 (dialogs|Probe) takes its text, and
        // entry 4 (dialogs|Only embedded) falls back to English, so a disk catalog replaces the
        // embedded one for its domain rather than adding to it.
        QStringList withDisk = german;
        withDisk[2] = QStringLiteral("dialogs von der Platte");
        withDisk[4] = QStringLiteral("Only embedded");
        QTest::newRow("catalog on disk replaces the embedded one")
            << QStringList{"/lang:de"} << QStringList() << dialogs << (QStringList{"de"} + withDisk)
            << queries;
        // The disk path differs in letter case at every level and must still be found.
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
        const QString probe = Probe(dir.path());
        QVERIFY(!probe.isEmpty());
        // The disk catalog is compiled into the folder beside the probe copy, where the probe
        // looks before using its embedded catalogs.
        if (!diskCatalog.isEmpty())
            Compile(Po({{"Probe", "dialogs von der Platte"}}), dir.filePath(diskCatalog));
        QCOMPARE(Translations(probe, arguments, queries, variables), expected);
    }

    // A settings file with a word instead of a code must win over LANG=de_DE and give "ge" with
    // untranslated texts. Environment keeps XDG_CONFIG_HOME, so the probe reads the file written
    // here.
    void languageFileWithAWordGivesNoCatalog()
    {
        QTemporaryDir dir;
        const QString probe = Probe(dir.path());
        QVERIFY(!probe.isEmpty());
        const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/probe.cfg");
        test::WriteFile(file, "[Language]\nLangID=german\n");
        const QStringList translations =
            Translations(probe, {}, {"default|Probe", "dialogs|Probe"}, {"LANG=de_DE.UTF-8"});
        // The file is removed before comparing, so a failure does not leave it behind for later
        // tests.
        QFile::remove(file);
        QCOMPARE(translations, (QStringList{"ge", "Probe", "Probe"}));
    }

    // Half of a real dialogs catalog is placed on disk. Dialogs then answers untranslated rather
    // than with its embedded text, while default and units still use theirs.
    void damagedCatalogOnDiskTranslatesNothing()
    {
        QTemporaryDir dir;
        const QString probe = Probe(dir.path());
        QVERIFY(!probe.isEmpty());
        QByteArray damaged =
            test::ReadFile(QStringLiteral(KORVEX_PROBE_CATALOG_DIR "/") + CatalogPath("dialogs"));
        damaged.truncate(damaged.size() / 2);
        test::WriteFile(dir.filePath(CatalogPath("dialogs")), damaged);
        QCOMPARE(
            Translations(probe, {"/lang:de"}, {"default|Probe", "dialogs|Probe", "units|Probe"}),
            (QStringList{"de", "default eingebettet", "Probe", "units eingebettet"}));
    }

    // Catalogs damaged in the program's own folder, where they take precedence over the ones
    // it carries: the program starts, shows its window and speaks English.
    void korvexWithDamagedCatalogsSpeaksEnglish_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut short") << QStringLiteral("cut");
        QTest::newRow("other bytes") << QStringLiteral("garbage");
        QTest::newRow("no read permission") << QStringLiteral("unreadable");
    }

    void korvexWithDamagedCatalogsSpeaksEnglish()
    {
        QFETCH(QString, damage);
        // As root the permission check would not hold, so that row is skipped.
        if (damage == QStringLiteral("unreadable") && ::geteuid() == 0)
            QSKIP("root reads files without read permission");
        QTemporaryDir dir;
        const QString korvex =
            StrippedCopy(test::KorvexBinary(), dir.path(), QStringLiteral("korvex"));
        QVERIFY(!korvex.isEmpty());
        for (const QString& domain : Domains) {
            const QString mo = dir.filePath(CatalogPath(domain));
            const QByteArray good =
                test::ReadFile(QStringLiteral(KORVEX_CATALOG_DIR "/") + CatalogPath(domain));
            QVERIFY(!good.isEmpty());
            // The damage is one of three: the first third of each catalog, every third byte XORed,
            // or an intact file with all permission bits cleared.
            if (damage == QStringLiteral("cut")) {
                test::WriteFile(mo, good.left(good.size() / 3));
            } else if (damage == QStringLiteral("garbage")) {
                QByteArray garbage = good;
                for (qsizetype i = 0; i < garbage.size(); i += 3)
                    garbage[i] = char(garbage[i] ^ 0x5A);
                test::WriteFile(mo, garbage);
            } else {
                test::WriteFile(mo, good);
                QVERIFY(QFile::setPermissions(mo, {}));
            }
        }
        // Despite -lang:de, the quit message must come out in English, which shows that the
        // program ran past the damaged catalogs.
        const QString errors = test::SettingsErrorOnQuit(korvex, {QStringLiteral("-lang:de")});
        QVERIFY2(errors.contains(QStringLiteral("korvex: Unable to write to ")),
                 qPrintable(errors));
    }

    // The long row's path is 22 + 220 + 3 = 245 characters.
    void toolRefusesWhatItCannotCarry_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing catalog")
            << QStringLiteral("locale/de/LC_MESSAGES/missing.mo") << false;
        QTest::newRow("path longer than its field")
            << QStringLiteral("locale/de/LC_MESSAGES/") + QString(220, u'x') + ".mo" << true;
    }

    void toolRefusesWhatItCannotCarry()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QByteArray catalog =
            test::ReadFile(QStringLiteral(KORVEX_PROBE_CATALOG_DIR "/") + CatalogPath("units"));
        // A valid units catalog is always present, so the only fault the tool can meet is the
        // second path.
        test::WriteFile(dir.filePath(CatalogPath("units")), catalog);
        if (exists)
            test::WriteFile(dir.filePath(path), catalog);
        const QString source = dir.filePath(QStringLiteral("catalogs.cpp"));
        // The arguments are the source to write, the base folder and the catalog paths. The tool
        // must fail and must not leave a source file behind.
        QVERIFY(!Run(QStringLiteral(KORVEX_EMBEDCATALOGS),
                     {source, dir.path(), CatalogPath("units"), path}));
        QVERIFY(!QFileInfo::exists(source));
    }
};

KORVEX_TEST_MAIN(TestEmbedded)
#include "tst_embedded.moc"
