// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "i18n/Catalog.h"
#include "i18n/CatalogStore.h"
#include "i18n/Translate.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <malloc.h>

using namespace korvex;

namespace {

// Tests the program's reader of compiled gettext catalogs and the directory it uses to find
// catalogs inside a larger file. A small po text is compiled with the external msgfmt program and
// loaded into MoCatalog, then checked message by message. It is also damaged word by word, to show
// that a bad file loads as empty and drops whatever was loaded before. A catalog written by hand
// checks that translations sharing one text in the file also share memory once loaded.
// ReadCatalogDirectory and ReadCatalogBlock are fed built and damaged directories, and the last
// case places damaged catalogs where UseLanguage looks and expects the English text back.
const QByteArray Header = "msgid \"\"\n"
                          "msgstr \"\"\n"
                          "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                          "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";

// Covers a plain message, one with a context, a plural, an untranslated one, a fuzzy one and an
// escaped line break; msgfmt leaves the untranslated and fuzzy ones out of the compiled file, as
// messageIds below shows.
const QByteArray Messages = "msgid \"Open\"\n"
                            "msgstr \"Öffnen\"\n\n"
                            "msgctxt \"menu\"\n"
                            "msgid \"File\"\n"
                            "msgstr \"Datei im Menü\"\n\n"
                            "msgid \"%u script\"\n"
                            "msgid_plural \"%u scripts\"\n"
                            "msgstr[0] \"%u Skript\"\n"
                            "msgstr[1] \"%u Skripte\"\n\n"
                            "msgid \"Untranslated\"\n"
                            "msgstr \"\"\n\n"
                            "#, fuzzy\n"
                            "msgid \"Fuzzy\"\n"
                            "msgstr \"Unsicher\"\n\n"
                            "msgid \"Line\\nbreak\"\n"
                            "msgstr \"Zeilen\\numbruch\"\n";

// A catalog compiled by msgfmt from po text.
QByteArray Compile(const QByteArray& po, const QStringList& options = {})
{
    // msgfmt runs in a temporary folder, so input and output are named relative to it and removed
    // afterwards.
    QTemporaryDir dir;
    test::WriteFile(dir.filePath(QStringLiteral("in.po")), po);
    QProcess msgfmt;
    msgfmt.setWorkingDirectory(dir.path());
    msgfmt.start(QStringLiteral("msgfmt"),
                 options + QStringList{QStringLiteral("-o"), QStringLiteral("out.mo"),
                                       QStringLiteral("in.po")});
    // A failure is only warned about; the caller gets whatever reading out.mo gives, and its own
    // checks then decide.
    if (!msgfmt.waitForFinished() || msgfmt.exitCode() != 0)
        qWarning("msgfmt failed: %s", msgfmt.readAllStandardError().constData());
    return test::ReadFile(dir.filePath(QStringLiteral("out.mo")));
}

// Writes a 32-bit little-endian word at a byte offset; it is used to damage or build catalog
// headers and tables.
void SetWord(QByteArray& data, qsizetype pos, quint32 value)
{
    qToLittleEndian(value, data.data() + pos);
}

quint32 Word(const QByteArray& data, qsizetype pos)
{
    return qFromLittleEndian<quint32>(data.constData() + pos);
}

// Builds one directory entry: three 64-bit little-endian fields at 0, 8 and 16 (position of the
// next entry, catalog offset, catalog size) in a zero-filled block of CatalogEntryFieldsSize
// bytes, followed by the path bytes.
QByteArray Entry(quint64 next, quint64 offset, quint64 size, const QByteArray& path)
{
    QByteArray entry(CatalogEntryFieldsSize, '\0');
    qToLittleEndian(next, entry.data());
    qToLittleEndian(offset, entry.data() + 8);
    qToLittleEndian(size, entry.data() + 16);
    return entry + path;
}

} // namespace

class TestCatalog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsCatalogsOfMsgfmt_data()
    {
        QTest::addColumn<QStringList>("options");
        // msgfmt writes a hash table unless given --no-hash, so both ways of finding a message get
        // read.
        QTest::newRow("with hash table") << QStringList();
        QTest::newRow("without hash table") << QStringList{QStringLiteral("--no-hash")};
    }

    void readsCatalogsOfMsgfmt()
    {
        QFETCH(QStringList, options);
        MoCatalog catalog;
        QVERIFY(catalog.load(Compile(Header + Messages, options)));
        QCOMPARE(catalog.translate("Open"), QStringLiteral("Öffnen"));
        QCOMPARE(catalog.translate("Line\nbreak"), QStringLiteral("Zeilen\numbruch"));
        // A singular look-up of a plural message gets the first form.
        QCOMPARE(catalog.translate("%u script"), QStringLiteral("%u Skript"));
        // Messages with a context, untranslated and fuzzy ones are no answer to a plain look-up.
        QVERIFY(catalog.translate("File").isNull());
        // The context alone is no key either.
        QVERIFY(catalog.translate("menu").isNull());
        QVERIFY(catalog.translate("Untranslated").isNull());
        QVERIFY(catalog.translate("Fuzzy").isNull());
        QVERIFY(catalog.translate("Missing").isNull());
        // The empty id is the header entry, and it is not given out as a translation.
        QVERIFY(catalog.translate("").isNull());
        QList<QByteArray> ids = catalog.messageIds();
        // Sorted because the catalog's order is not what is checked; a context id is stored as
        // context, byte 4, then message, as gettext files join them.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QList<QByteArray>{"%u script", "Line\nbreak", "Open",
                                         "menu\x04"
                                         "File"}));
    }

    void catalogsOtherThanLittleEndianUtf8TranslateNothing_data()
    {
        QTest::addColumn<QByteArray>("po");
        QTest::addColumn<QStringList>("options");
        // msgfmt writes the same messages big-endian, and the reader must refuse them.
        QTest::newRow("big-endian")
            << Header + Messages << QStringList{QStringLiteral("--endianness=big")};
        // Replacing the charset name in the header yields a Latin-1 catalog.
        QByteArray latin1 = Header;
        latin1.replace("UTF-8", "ISO-8859-1");
        QTest::newRow("Latin-1") << latin1 + "msgid \"Open\"\nmsgstr \"Oeffnen\"\n"
                                 << QStringList();
        // Without a header there is no charset that could confirm UTF-8.
        QTest::newRow("no header")
            << QByteArray("msgid \"Open\"\nmsgstr \"Oeffnen\"\n") << QStringList();
    }

    void catalogsOtherThanLittleEndianUtf8TranslateNothing()
    {
        QFETCH(QByteArray, po);
        QFETCH(QStringList, options);
        const QByteArray data = Compile(po, options);
        // Guards against a row passing only because msgfmt produced nothing.
        QVERIFY(!data.isEmpty());
        MoCatalog catalog;
        QVERIFY(!catalog.load(data));
        QVERIFY(catalog.isEmpty());
        QVERIFY(catalog.translate("Open").isNull());
    }

    void damagedCatalogsTranslateNothing_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray good = Compile(Header + Messages);
        QVERIFY(good.size() > 100);
        // Header words 3 and 4 give the positions of the tables of original and translated texts;
        // each table entry is a length word followed by an offset word.
        const quint32 originals = Word(good, 12);
        const quint32 translations = Word(good, 16);
        const auto size = static_cast<quint32>(good.size());

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut in the header") << good.left(20);
        // Ends 12 bytes into the originals table, inside its second entry.
        QTest::newRow("cut in the tables") << good.left(originals + 12);
        QTest::newRow("cut in the texts") << good.left(good.size() - 12);
        QByteArray d = good;
        SetWord(d, 0, 0x12345678);
        QTest::newRow("wrong magic") << d;
        d = good;
        SetWord(d, 4, 1u << 16);
        QTest::newRow("unknown revision") << d;
        d = good;
        SetWord(d, 8, 0xFFFFFFFF);
        // This count times 8 bytes lies far beyond the file and also overflows 32 bits.
        QTest::newRow("count that does not fit") << d;
        d = good;
        // One entry more than fits between the originals table and the end: with a 400-byte file
        // and the table at 28, (400 − 28) / 8 + 1 = 47 entries need 376 bytes where only 372
        // remain.
        SetWord(d, 8, (size - originals) / 8 + 1);
        QTest::newRow("count just beyond the end") << d;
        d = good;
        SetWord(d, 12, size);
        QTest::newRow("originals table beyond the end") << d;
        d = good;
        SetWord(d, 16, 0xFFFFFFF0);
        QTest::newRow("translations table far beyond the end") << d;
        d = good;
        // Sets the length of the second original text to the file size, so the text runs past the
        // end.
        SetWord(d, originals + 8, size);
        QTest::newRow("text length beyond the end") << d;
        d = good;
        // Sets the offset of the second translation to the file size.
        SetWord(d, translations + 12, size);
        QTest::newRow("text offset beyond the end") << d;
        d = good;
        // 0xFFFFFFF0 + 0x20 is 0x1_0000_0010, which in 32-bit arithmetic wraps to 0x10 and would
        // look in range.
        SetWord(d, translations + 8, 0x20);
        SetWord(d, translations + 12, 0xFFFFFFF0);
        QTest::newRow("offset and length wrapping around") << d;
    }

    void damagedCatalogsTranslateNothing()
    {
        QFETCH(QByteArray, data);
        MoCatalog catalog;
        QVERIFY(!catalog.load(data));
        QVERIFY(catalog.isEmpty());
        QVERIFY(catalog.translate("Open").isNull());
        // A damaged catalog also drops what a good one had loaded before.
        QVERIFY(catalog.load(Compile(Header + Messages)));
        QVERIFY(!catalog.load(data));
        QVERIFY(catalog.translate("Open").isNull());
    }

    // Entries may share their text in the file; loading shares it too, so that a catalog takes
    // memory in proportion to its file: here 3000 entries of one 64 kB text in 160 kB.
    void sharedTextsTakeNoMemoryEach()
    {
        constexpr quint32 Entries = 3000;
        const QByteArray header = "Content-Type: text/plain; charset=UTF-8\n";
        const QByteArray shared(64 * 1024, 's');
        // One more entry than Entries, for the header entry with the empty id, which messageIds
        // does not count.
        const quint32 count = Entries + 1;
        const quint32 originals = 28;
        // Both tables hold count entries of 8 bytes after a 28-byte header, so translations start
        // at 28 + 3001 × 8 = 24036 and the texts at 48044.
        const quint32 translations = originals + count * 8;
        QByteArray data(int(translations + count * 8), '\0');
        // The magic word the loader requires; the revision and hash size stay zero.
        SetWord(data, 0, 0x950412de);
        SetWord(data, 8, count);
        SetWord(data, 12, originals);
        SetWord(data, 16, translations);
        // Records a text's length, and as its offset the file size before appending, in the given
        // table entry, then appends the text with a terminating zero; the offset must be taken
        // before the append.
        const auto addString = [&data](const QByteArray& text, quint32 table) {
            SetWord(data, qsizetype(table), quint32(text.size()));
            SetWord(data, qsizetype(table) + 4, quint32(data.size()));
            data += text + '\0';
        };
        addString("", originals);
        addString(header, translations);
        // The shared text is stored once, right after the header's translation.
        const quint32 sharedAt = quint32(data.size());
        data += shared + '\0';
        for (quint32 i = 1; i < count; ++i) {
            addString("message " + QByteArray::number(i), originals + i * 8);
            // Every translation entry points at the one shared text; separate copies would need
            // about 3000 × 64 kB = 192 MB.
            SetWord(data, qsizetype(translations + i * 8), quint32(shared.size()));
            SetWord(data, qsizetype(translations + i * 8) + 4, sharedAt);
        }
        QVERIFY(data.size() < 160 * 1024);

        // glibc's mallinfo2 counts bytes in use in ordinary blocks plus those in mapped blocks;
        // only the difference across the load matters.
        const auto allocated = [] {
            const struct mallinfo2 info = ::mallinfo2();
            return qint64(info.uordblks + info.hblkhd);
        };
        const qint64 before = allocated();
        if (before == 0)
            QSKIP("the allocator keeps no statistics here");
        MoCatalog catalog;
        QVERIFY(catalog.load(data));
        const qint64 used = allocated() - before;
        // Allows up to four times the file size, far below what separate copies would take; the
        // failure message shows the bytes used.
        QVERIFY2(used < 4 * data.size(), qPrintable(QString::number(used)));
        QCOMPARE(catalog.messageIds().size(), qsizetype(Entries));
        QCOMPARE(catalog.translate("message 1"), QString::fromLatin1(shared));
        QCOMPARE(catalog.translate("message 3000"), QString::fromLatin1(shared));
        // Ids run from message 1 to message 3000, so message 3001 is absent.
        QCOMPARE(catalog.translate("message 3001"), QString());
    }

    void readsCatalogDirectory()
    {
        // The directory begins at byte 512; the bytes before it are filler.
        QByteArray file(1000, 'x');
        const quint64 dir = 512;
        file.truncate(dir);
        // The first entry's next field points 256 bytes on, where the second entry begins; its
        // path uses backslashes and is padded with spaces to 232 bytes.
        file += Entry(dir + 256, 10, 20,
                      QByteArray("locale\\de\\LC_MESSAGES\\a.mo").leftJustified(232, ' '));
        const QByteArray last = "locale\\de\\LC_MESSAGES\\b.mo   ";
        // The last entry's next field points just past the entry itself, at the eight zero bytes
        // that follow.
        file += Entry(file.size() + CatalogEntryFieldsSize + last.size(), 30, 40, last);
        file += QByteArray(8, '\0');
        const QList<EmbeddedCatalog> entries = ReadCatalogDirectory(file, dir);
        QCOMPARE(entries.size(), 2);
        // Backslashes come back as slashes, and the trailing spaces are gone.
        QCOMPARE(entries[0].path, QStringLiteral("locale/de/LC_MESSAGES/a.mo"));
        QCOMPARE(entries[0].offset, 10u);
        QCOMPARE(entries[0].size, 20u);
        QCOMPARE(entries[1].path, QStringLiteral("locale/de/LC_MESSAGES/b.mo"));
        QCOMPARE(entries[1].offset, 30u);
        QCOMPARE(entries[1].size, 40u);
    }

    void blockReadsItsDirectoryOffset_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QStringList>("paths");
        // A block is a marker, then an 8-byte directory offset, then filler that brings it to 256
        // bytes, where the entry appended below begins.
        QByteArray block = QByteArray(CatalogMarkerSize, 'm') + QByteArray(8, '\0') +
                           QByteArray(256 - CatalogHeaderSize, 'c');
        block[CatalogMarkerSize + 1] = 1; // the directory at 256
        QByteArray whole = block + Entry(512, 44, 10, QByteArray("a.mo").leftJustified(232, ' ')) +
                           QByteArray(8, '\0');
        QTest::newRow("whole") << whole << QStringList{QStringLiteral("a.mo")};
        // One byte short of the end of the offset, so no offset can be read and nothing is found.
        QTest::newRow("cut inside the offset")
            << whole.left(CatalogHeaderSize - 1) << QStringList();
        QTest::newRow("empty") << QByteArray() << QStringList();
    }

    void blockReadsItsDirectoryOffset()
    {
        QFETCH(QByteArray, block);
        QFETCH(QStringList, paths);
        QStringList found;
        for (const EmbeddedCatalog& entry : ReadCatalogBlock(block))
            found.append(entry.path);
        QCOMPARE(found, paths);
    }

    void damagedDirectoriesEndSafely_data()
    {
        QTest::addColumn<QByteArray>("directory");
        QTest::addColumn<QStringList>("paths");
        const QByteArray a = QByteArray("a.mo").leftJustified(232, ' ');
        // The directory starts at 512; the file ends right after it.
        QTest::newRow("offset beyond the end") << QByteArray() << QStringList();
        // Twelve bytes cannot hold an entry's fields.
        QTest::newRow("cut inside the fields") << QByteArray(12, '\x01') << QStringList();
        // A next position past the file's end yields no paths at all, not even this entry's.
        QTest::newRow("next entry beyond the end") << Entry(512 + 1000, 0, 10, a) << QStringList();
        // A next at 0x10 lies before the directory and must not lead the walk backwards.
        QTest::newRow("next entry pointing back")
            << Entry(0x10, 0, 10, a) + Entry(512, 0, 10, a) << QStringList();
        // A next at 532 lands inside this entry's own fields.
        QTest::newRow("next entry inside the fields")
            << Entry(512 + 20, 0, 10, a) + QByteArray(8, '\0') << QStringList();
        // The first entry's 100000-byte catalog lies past the file's end and is left out; the
        // second entry, whose catalog fits, is still read, so one a.mo remains.
        QTest::newRow("catalog beyond the end")
            << Entry(512 + 256, 0, 100000, a) + Entry(1024, 0, 10, a) + QByteArray(8, '\0')
            << QStringList{QStringLiteral("a.mo")};
        // Offset 100 plus a size of 2^64 − 51 wraps in 64 bits to 49.
        QTest::newRow("catalog size wrapping around")
            << Entry(512 + 256, 100, ~quint64(0) - 50, a) + QByteArray(8, '\0') << QStringList();
    }

    void damagedDirectoriesEndSafely()
    {
        QFETCH(QByteArray, directory);
        QFETCH(QStringList, paths);
        QByteArray file(512, 'x');
        file += directory;
        // An empty directory is read from 4096, past the end of the 512-byte file.
        const quint64 start = directory.isEmpty() ? 4096 : 512;
        QStringList found;
        for (const EmbeddedCatalog& entry : ReadCatalogDirectory(file, start))
            found.append(entry.path);
        QCOMPARE(found, paths);
    }

    // What can happen to a catalog in the folder the program reads them from: the look-up then
    // gives the English text, as it does without any catalog.
    void catalogOnDiskThatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut short") << QStringLiteral("cut");
        QTest::newRow("other bytes") << QStringLiteral("garbage");
        QTest::newRow("empty") << QStringLiteral("empty");
        QTest::newRow("a folder of that name") << QStringLiteral("folder");
        QTest::newRow("no read permission") << QStringLiteral("unreadable");
    }

    void catalogOnDiskThatCannotBeUsed()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        // The layout UseLanguage searches: language, then LC_MESSAGES, then the domain name with
        // .mo.
        const QString mo = dir.filePath(QStringLiteral("locale/de/LC_MESSAGES/probe.mo"));
        const QByteArray good = Compile(Header + Messages);
        test::WriteFile(mo, good);
        UseLanguage(QStringLiteral("de"), dir.path());
        // Shows first that the undamaged file is found and used, so the later English answer is
        // caused by the damage.
        QCOMPARE(korvex::dgettext("probe", "Open"), QStringLiteral("Öffnen"));

        // Created before any damage, so the unreadable row can ask whether file permissions bind
        // this process.
        const test::PermissionsEnforced permissions;
        if (damage == QStringLiteral("cut")) {
            test::WriteFile(mo, good.left(good.size() / 2));
        } else if (damage == QStringLiteral("garbage")) {
            QByteArray garbage(good.size(), '\0');
            for (qsizetype i = 0; i < garbage.size(); ++i)
                garbage[i] = char((i * 131 + 7) % 251);
            test::WriteFile(mo, garbage);
        } else if (damage == QStringLiteral("empty")) {
            test::WriteFile(mo, {});
        } else if (damage == QStringLiteral("folder")) {
            QVERIFY(QFile::remove(mo));
            // Leaves a folder where the file was.
            QVERIFY(QDir().mkpath(mo));
        } else {
            if (!permissions.enforced())
                QSKIP("file permissions do not bind this process");
            QVERIFY(QFile::setPermissions(mo, {}));
        }
        // Loading again must replace the German catalog loaded above.
        UseLanguage(QStringLiteral("de"), dir.path());
        QCOMPARE(korvex::dgettext("probe", "Open"), QStringLiteral("Open"));
        QCOMPARE(korvex::dgettext("probe", "Line\nbreak"), QStringLiteral("Line\nbreak"));
        // No catalog stays registered for the domain.
        QVERIFY(!HasCatalog("probe"));
        // Switches back to English so that later tests do not run in German.
        UseLanguage(QStringLiteral("en"), dir.path());
    }
};

KORVEX_TEST_MAIN(TestCatalog)
#include "tst_catalog.moc"
