// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ScriptApp.h"
#include "core/Settings.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "text/ByteText.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>

#include <ctime>
#include <type_traits>
#include <unistd.h>
#include <variant>

using namespace korvex;

namespace {

// The geometry passed to every LoadSettings call here; a file that stores no window loads it
// unchanged.
const WindowGeometry CurrentWindow{10, 20, 300, 200};

// Builds an otherwise default ScriptApp named App with the given comma list of extensions, which
// is enough for FindAppByExt and for storing a single application.
ScriptApp AppWithExtensions(const QString& extensions)
{
    ScriptApp app;
    app.Name = QStringLiteral("App");
    app.Extensions = extensions;
    return app;
}

} // namespace

// Each slot works in a fresh temporary folder made by init: m_ini is the settings file there,
// m_user the docs/ folder that folder settings fall back to, and load() reads m_ini with both and
// CurrentWindow. Most slots write with test::StoreSettings, load again and compare whole Settings.
class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void missingFileGivesDefaults();
    void unreadableFileGivesDefaults();
    void appsWithGap();
    void appFields();
    void integers_data();
    void integers();
    void outputMemory_data();
    void outputMemory();
    void waitTime_data();
    void waitTime();
    void previewLimits_data();
    void previewLimits();
    void previewLists();
    void booleans_data();
    void booleans();
    void quotedValues_data();
    void quotedValues();
    void missingScriptsDroppedMissingFilesKept();
    void scriptIndex_data();
    void scriptIndex();
    void docRoot_data();
    void docRoot();
    void hugeCounts();
    void roundTrip_data();
    void roundTrip();
    void everyStoredValueRoundTrips();
    void oddFileNamesRoundTrip();
    void bytesOfFileNamesKept();
    void damagedFileNeverGrows_data();
    void damagedFileNeverGrows();
    void unendedBlockKeepsWhatFollows_data();
    void unendedBlockKeepsWhatFollows();
    void unendedBlocksReadInLinearTime_timing_data();
    void unendedBlocksReadInLinearTime_timing();
    void manualsStoreQuotesAsHash();
    void filterNotStored();
    void listsErasedOnSave();
    void handWrittenPartsKept();
    void thousandAndOneScripts();
    void linkedFileStaysLink();
    void writeError_data();
    void writeError();
    void settingsFilePath();
    void findAppByExt_data();
    void findAppByExt();
    void defaultApp();
    void defaultAppPrefersBundledGawk();

private:
    QString path(const QString& name) const { return m_tmp->filePath(name); }
    QString existingFile(const QString& name);
    Settings sampleSettings(const QString& value);
    void writeIni(const QByteArray& text) { test::WriteFile(m_ini, text); }
    Settings load() const { return LoadSettings(m_ini, m_user, CurrentWindow); }

    // Recreated before every slot, so files written by one slot are gone for the next.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_ini;
    // Ends in a slash, and loading returns it unchanged as DocRoot and as an application's missing
    // script folder.
    QString m_user;
};

void TestSettings::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_ini = path(QStringLiteral("korvex.ini"));
    m_user = path(QStringLiteral("docs/"));
    QVERIFY(QDir().mkpath(m_user));
}

// Creates a one-byte file and returns its path, for list entries that loading keeps only when the
// file exists.
QString TestSettings::existingFile(const QString& name)
{
    const QString p = path(name);
    test::WriteFile(p, "x");
    return p;
}

void TestSettings::missingFileGivesDefaults()
{
    // With no file, every value is its default: pipe size 16384, output memory 256, tab width 2,
    // the three editor switches on, no scripts and script index -1.
    const Settings s = load();
    QVERIFY(s.ScriptApps.isEmpty());
    QCOMPARE(s.Window, CurrentWindow);
    QCOMPARE(s.PipeSize, 16384);
    QCOMPARE(s.OutputMemory, 256);
    QCOMPARE(s.DocRoot, m_user);
    QCOMPARE(s.Editor, QString());
    QCOMPARE(s.TabWidth, 2);
    QVERIFY(s.SmartTabs && s.AutoIndent && s.FillSpaces);
    QVERIFY(s.Scripts.isEmpty());
    QCOMPARE(s.ScriptIndex, -1);
    QVERIFY(s.Files.isEmpty());
}

void TestSettings::unreadableFileGivesDefaults()
{
    // Bytes that form no readable file, a settings path that is a folder, and no file at all must
    // each load the same defaults; the explicit length 34 keeps the zero bytes in the written
    // data.
    writeIni(QByteArray("\xff\xfe\0[\1garbage\n=\n[Config\nAppCount=x\n", 34));
    const Settings garbage = load();
    QVERIFY(QDir().mkpath(m_ini + QStringLiteral(".d")));
    const Settings folder = LoadSettings(m_ini + QStringLiteral(".d"), m_user, CurrentWindow);
    QFile::remove(m_ini);
    const Settings none = load();
    QCOMPARE(garbage, none);
    QCOMPARE(folder, none);
}

void TestSettings::appsWithGap()
{
    const QString scripts = path(QStringLiteral("scripts"));
    QVERIFY(QDir().mkpath(scripts));
    // Section and key names match regardless of case, CR LF ends lines, and AppCount 3 with App01
    // missing loads only the two sections that exist.
    writeIni("[config]\r\nappcount=3\r\n"
             "[App00]\r\nName=AWK\r\nPath=/usr/bin/gawk\r\nFileFilter=awk\r\nDefaultExt=awk\r\n"
             "Manuals=#/m/gawk man.pdf#,/m/gawk.pdf\r\nCommandLine=-f %scriptfile% %inputfile%\r\n"
             "ScriptPath=" +
             scripts.toUtf8() +
             "\r\n"
             "[App02]\r\nName=Perl\r\nPath=/usr/bin/perl\r\nFileFilter=pl,pm\r\n"
             "DefaultExt=pl\r\nCommandLine=%scriptfile% %inputfile%\r\n");
    Settings s = load();
    QCOMPARE(s.ScriptApps.size(), 2);
    const ScriptApp& awk = s.ScriptApps[0];
    QCOMPARE(awk.Name, QStringLiteral("AWK"));
    QCOMPARE(awk.Path, QStringLiteral("/usr/bin/gawk"));
    QCOMPARE(awk.Extensions, QStringLiteral("awk"));
    QCOMPARE(awk.DefExt, QStringLiteral("awk"));
    // The file holds a manual's quotes as '#', and they come back as double quotes.
    QCOMPARE(awk.Manuals, QStringLiteral("\"/m/gawk man.pdf\",/m/gawk.pdf"));
    QCOMPARE(awk.CmdLine, QStringLiteral("-f %scriptfile% %inputfile%"));
    QCOMPARE(awk.ScriptDir, scripts);
    QCOMPARE(s.ScriptApps[1].Name, QStringLiteral("Perl"));
    QCOMPARE(s.ScriptApps[1].Extensions, QStringLiteral("pl,pm"));
    // Perl has no ScriptPath key, so its folder falls back to the user folder.
    QCOMPARE(s.ScriptApps[1].ScriptDir, m_user);

    // Saving renumbers the apps without gaps, so Perl becomes App01 with AppCount 2; the old App02
    // section stays in the file but lies beyond the count, so loading again gives the same two
    // apps.
    test::StoreSettings(m_ini, s);
    const IniFile ini(m_ini);
    QCOMPARE(ini.readInteger(QStringLiteral("Config"), QStringLiteral("AppCount"), -1), 2);
    QCOMPARE(ini.readString(QStringLiteral("App01"), QStringLiteral("Name")),
             QStringLiteral("Perl"));
    QCOMPARE(ini.readString(QStringLiteral("App02"), QStringLiteral("Name")),
             QStringLiteral("Perl"));
    QCOMPARE(load(), s);
}

void TestSettings::appFields()
{
    // App00 has an empty quoted name and App03 has none, so both are dropped. App01 loses its
    // quotes and, because its folder doesn't exist, gets an empty ScriptDir. An empty ScriptPath
    // also gives an empty folder, unlike a missing key.
    writeIni("[Config]\nAppCount=4\n"
             "[App00]\nName=\"\"\nPath=/skipped\n"
             "[App01]\nName='Quoted'\nScriptPath=/no/such/folder\n"
             "[App02]\nName=NoFolder\nScriptPath=\n"
             "[App03]\nPath=/no/name\n");
    const Settings s = load();
    QCOMPARE(s.ScriptApps.size(), 2);
    QCOMPARE(s.ScriptApps[0].Name, QStringLiteral("Quoted"));
    QCOMPARE(s.ScriptApps[0].ScriptDir, QString());
    QCOMPARE(s.ScriptApps[0].Path, QString());
    QCOMPARE(s.ScriptApps[1].Name, QStringLiteral("NoFolder"));
    QCOMPARE(s.ScriptApps[1].ScriptDir, QString());
}

void TestSettings::integers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    // BufferSize, read into PipeSize, takes decimal with a sign, blanks around it and one pair of
    // quotes, or hex after 0x, 0X or $; anything else, including a value beyond 32 bits, leaves
    // the default 16384. $FFFFFFFF fills all 32 bits and reads as -1.
    QTest::newRow("decimal") << QByteArray("4096") << 4096;
    QTest::newRow("negative") << QByteArray("-5") << -5;
    QTest::newRow("blanks around") << QByteArray("  77  ") << 77;
    QTest::newRow("quoted") << QByteArray("\"123\"") << 123;
    QTest::newRow("0x") << QByteArray("0x10") << 16;
    QTest::newRow("0X upper") << QByteArray("0X1f") << 31;
    QTest::newRow("dollar") << QByteArray("$20") << 32;
    QTest::newRow("dollar 32 bits") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("lone 0x") << QByteArray("0x") << 16384;
    QTest::newRow("lone dollar") << QByteArray("$") << 16384;
    QTest::newRow("bad hex digit") << QByteArray("$1G") << 16384;
    QTest::newRow("negative hex") << QByteArray("0x-5") << 16384;
    QTest::newRow("two prefixes") << QByteArray("$0x10") << 16384;
    QTest::newRow("blank after prefix") << QByteArray("0x 10") << 16384;
    QTest::newRow("sign after prefix") << QByteArray("$+5") << 16384;
    QTest::newRow("blank inside") << QByteArray("1 0") << 16384;
    QTest::newRow("letters") << QByteArray("abc") << 16384;
    QTest::newRow("fraction") << QByteArray("12.5") << 16384;
    QTest::newRow("trailing text") << QByteArray("12kB") << 16384;
    QTest::newRow("beyond 32 bits") << QByteArray("99999999999") << 16384;
    QTest::newRow("empty") << QByteArray() << 16384;
}

void TestSettings::integers()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    writeIni("[Config]\nBufferSize=" + text + '\n');
    QCOMPARE(load().PipeSize, expected);
}

void TestSettings::outputMemory_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("one MB") << QByteArray("1") << 1;
    QTest::newRow("4 GB") << QByteArray("4096") << 4096;
    QTest::newRow("zero takes the default") << QByteArray("0") << 256;
    QTest::newRow("negative takes the default") << QByteArray("-5") << 256;
}

// Some output is always held in memory: a limit below 1 MB means the default.
void TestSettings::outputMemory()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    writeIni("[Config]\nOutputMemory=" + text + '\n');
    QCOMPARE(load().OutputMemory, expected);
}

void TestSettings::waitTime_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    // A missing value or one that is no number gives 10; numbers are held to 1..60, so 0 gives 1
    // and 3600 gives 60.
    QTest::newRow("missing") << QByteArray() << 10;
    QTest::newRow("one second") << QByteArray("WaitTime=1\n") << 1;
    QTest::newRow("a minute") << QByteArray("WaitTime=60\n") << 60;
    QTest::newRow("zero is the least") << QByteArray("WaitTime=0\n") << 1;
    QTest::newRow("beyond a minute is a minute") << QByteArray("WaitTime=3600\n") << 60;
    QTest::newRow("word takes the default") << QByteArray("WaitTime=long\n") << 10;
}

// The waiting time is read by the window and by a run from the command line alike; the window
// never writes it.
void TestSettings::waitTime()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    // BufferSize is set as well, to show that LoadRunSettings reads the pipe size too.
    writeIni("[Config]\nBufferSize=65536\n" + text);
    QCOMPARE(load().WaitSeconds, expected);
    const Settings run = LoadRunSettings(m_ini, m_user);
    QCOMPARE(run.WaitSeconds, expected);
    QCOMPARE(run.PipeSize, 65536);
    // Saving keeps a WaitTime line only when the file already had one, because lines the program
    // doesn't write are left where they are.
    test::StoreSettings(m_ini, load());
    QCOMPARE(test::ReadFile(m_ini).contains("WaitTime"), !text.isEmpty());
}

void TestSettings::previewLimits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("expected"); // input kB, seconds, output MB
    // The defaults are 1024 kB, 2 s and 4 MB, and each value is held to at least 1.
    QTest::newRow("missing") << QByteArray() << QList<int>{1024, 2, 4};
    QTest::newRow("set") << QByteArray("PreviewInputKB=64\nPreviewSeconds=5\nPreviewOutputMB=1\n")
                         << QList<int>{64, 5, 1};
    QTest::newRow("zero is the least")
        << QByteArray("PreviewInputKB=0\nPreviewSeconds=-3\nPreviewOutputMB=0\n")
        << QList<int>{1, 1, 1};
}

// The preview's limits are read, and like the waiting time never written.
void TestSettings::previewLimits()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, expected);
    writeIni("[Config]\n" + text);
    const Settings s = load();
    QCOMPARE((QList<int>{s.PreviewInputKB, s.PreviewSeconds, s.PreviewOutputMB}), expected);
    test::StoreSettings(m_ini, s);
    QCOMPARE(test::ReadFile(m_ini).contains("PreviewSeconds"), !text.isEmpty());
}

// The scripts the preview is on for or runs without the sandbox keep only those that exist;
// the applications it may run are kept by name.
void TestSettings::previewLists()
{
    const QString kept = existingFile(QStringLiteral("kept.awk"));
    const QString gone = path(QStringLiteral("gone.awk"));
    Settings s;
    // gone.awk doesn't exist, so only kept survives in both script lists; the application names
    // are not checked.
    s.PreviewScripts = {gone, kept};
    s.UnsandboxedScripts = {kept};
    s.PreviewApps = {QStringLiteral("Perl"), QStringLiteral("Shell")};
    test::StoreSettings(m_ini, s);
    const Settings loaded = load();
    QCOMPARE(loaded.PreviewScripts, QStringList{kept});
    QCOMPARE(loaded.UnsandboxedScripts, QStringList{kept});
    QCOMPARE(loaded.PreviewApps, s.PreviewApps);
}

void TestSettings::booleans_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("expected");
    // Each switch is read as an integer, where any non-zero value means on; a word that is no
    // number leaves the default, which is on, so "false" reads as true.
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("2") << QByteArray("2") << true;
    QTest::newRow("-1") << QByteArray("-1") << true;
    QTest::newRow("hex zero") << QByteArray("0x0") << false;
    QTest::newRow("word") << QByteArray("false") << true;
}

void TestSettings::booleans()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, expected);
    writeIni("[Config]\nSmartTabs=" + text + "\nAutoIndent=" + text + "\nFillSpaces=" + text +
             '\n');
    const Settings s = load();
    QCOMPARE(s.SmartTabs, expected);
    QCOMPARE(s.AutoIndent, expected);
    QCOMPARE(s.FillSpaces, expected);
}

void TestSettings::quotedValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    // One matching pair of outer quotes, double or single, is stripped. Mismatched ends, a lone
    // quote and quotes only inside are kept as written, and blanks inside the pair survive.
    QTest::newRow("double") << QByteArray("\"/opt/ed\"") << QStringLiteral("/opt/ed");
    QTest::newRow("single") << QByteArray("'/opt/ed'") << QStringLiteral("/opt/ed");
    QTest::newRow("inner quote") << QByteArray("\"a\"b\"") << QStringLiteral("a\"b");
    QTest::newRow("mixed") << QByteArray("\"abc'") << QStringLiteral("\"abc'");
    QTest::newRow("lone quote") << QByteArray("\"") << QStringLiteral("\"");
    QTest::newRow("empty pair") << QByteArray("\"\"") << QString();
    QTest::newRow("quote inside only") << QByteArray("a \"b\" c") << QStringLiteral("a \"b\" c");
    QTest::newRow("blanks kept inside") << QByteArray("\" x \"") << QStringLiteral(" x ");
}

void TestSettings::quotedValues()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    writeIni("[Config]\nEditor=" + text + '\n');
    QCOMPARE(load().Editor, expected);
}

void TestSettings::missingScriptsDroppedMissingFilesKept()
{
    const QString a = existingFile(QStringLiteral("a.awk"));
    const QString b = existingFile(QStringLiteral("b.awk"));
    const QString in1 = existingFile(QStringLiteral("in1.txt"));
    const QString in2 = existingFile(QStringLiteral("in2.txt"));
    // Scripts are numbered from File000 to Count-1 and Files from File001 to Count, so [Files]
    // Count 4 reads File001 to File004 and File000=b is never read. Scripts drops the missing, the
    // empty and the folder entry, leaving a and b, and Index 1 is in range of that list, so it
    // stays.
    writeIni("[Scripts]\nCount=5\nIndex=1\nFile000=" + a.toUtf8() +
             "\nFile001=" + path(QStringLiteral("gone.awk")).toUtf8() +
             "\nFile002=\nFile003=" + m_user.toUtf8() + "\nFile004=" + b.toUtf8() +
             "\n[Files]\nCount=4\nFile000=" + b.toUtf8() + "\nFile001=" + in1.toUtf8() +
             "\nFile002=" + path(QStringLiteral("gone.txt")).toUtf8() +
             "\nFile003=\nFile004=" + in2.toUtf8() + '\n');
    const Settings s = load();
    QCOMPARE(s.Scripts, (QStringList{a, b}));
    QCOMPARE(s.ScriptIndex, 1);
    // A file that is gone may come back with its drive; an empty entry names nothing.
    QCOMPARE(s.Files, (QStringList{in1, path(QStringLiteral("gone.txt")), in2}));
}

void TestSettings::scriptIndex_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<int>("expected");
    // An index within the list is kept, one at or past its end gives 0, and a negative, missing or
    // unreadable index, or any index with no entries, gives -1.
    QTest::newRow("in range") << 3 << QByteArray("Index=2\n") << 2;
    QTest::newRow("beyond") << 3 << QByteArray("Index=5\n") << 0;
    QTest::newRow("equal to count") << 3 << QByteArray("Index=3\n") << 0;
    QTest::newRow("missing") << 3 << QByteArray() << -1;
    QTest::newRow("none") << 3 << QByteArray("Index=-1\n") << -1;
    QTest::newRow("other negative") << 3 << QByteArray("Index=-7\n") << -1;
    QTest::newRow("not a number") << 3 << QByteArray("Index=x\n") << -1;
    QTest::newRow("no entries") << 0 << QByteArray("Index=1\n") << -1;
    QTest::newRow("no entries, 0") << 0 << QByteArray("Index=0\n") << -1;
}

void TestSettings::scriptIndex()
{
    QFETCH(int, entries);
    QFETCH(QByteArray, index);
    QFETCH(int, expected);
    // Index comes before Count to show that key order within the section doesn't matter; "File00"
    // followed by i only gives the right name while i stays below 10.
    QByteArray text = "[Scripts]\n" + index + "Count=" + QByteArray::number(entries) + '\n';
    for (int i = 0; i < entries; ++i)
        text += "File00" + QByteArray::number(i) + '=' +
                existingFile(QStringLiteral("s%1.awk").arg(i)).toUtf8() + '\n';
    writeIni(text);
    const Settings s = load();
    QCOMPARE(s.Scripts.size(), entries);
    QCOMPARE(s.ScriptIndex, expected);
}

void TestSettings::docRoot_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("kept");
    // A stored DocRoot is kept only when it names an existing folder; a missing folder or a file
    // gives the user folder instead.
    QTest::newRow("existing") << QStringLiteral("data") << true;
    QTest::newRow("missing folder") << QStringLiteral("gone") << false;
    QTest::newRow("a file") << QStringLiteral("file.txt") << false;
}

void TestSettings::docRoot()
{
    QFETCH(QString, stored);
    QFETCH(bool, kept);
    QVERIFY(QDir().mkpath(path(QStringLiteral("data"))));
    existingFile(QStringLiteral("file.txt"));
    writeIni("[Config]\nDocRoot=" + path(stored).toUtf8() + '\n');
    QCOMPARE(load().DocRoot, kept ? path(stored) : m_user);
}

void TestSettings::hugeCounts()
{
    const QString a = existingFile(QStringLiteral("a.awk"));
    // Counts at the int maximum still give only the entries that exist. App2147483646 is the last
    // app under AppCount 2147483647, and File2147483647 is the last Files entry. App007, with its
    // extra digit, is not an app section.
    writeIni("[Config]\nAppCount=2147483647\n[App00]\nName=AWK\n[App2147483646]\nName=Last\n"
             "[App007]\nName=NotNumbered\n[Scripts]\nCount=2147483647\nFile000=" +
             a.toUtf8() + "\n[Files]\nCount=2147483647\nFile2147483647=" + a.toUtf8() + '\n');
    const Settings s = load();
    QCOMPARE(s.ScriptApps.size(), 2);
    QCOMPARE(s.ScriptApps[0].Name, QStringLiteral("AWK"));
    QCOMPARE(s.ScriptApps[1].Name, QStringLiteral("Last"));
    QCOMPARE(s.Scripts, QStringList{a});
    QCOMPARE(s.Files, QStringList{a});
}

void TestSettings::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // Every row expects its value back unchanged. The values need quoting, keep blanks or tabs,
    // contain INI signs or line breaks, or look like the <<< start or END_OF_TEXT end of a value
    // written as a block.
    const auto same = [](const char* name, const QString& value) {
        QTest::newRow(name) << value << value;
    };
    same("plain", QStringLiteral("/usr/bin/gawk"));
    same("signs", QStringLiteral("a=b;c#d [x] %scriptfile% \\ ,"));
    same("non-ASCII", QStringLiteral("/home/j\u00fcrgen/\u20ac/\u65e5\u672c.awk"));
    same("enclosed in double quotes", QStringLiteral("\"-f\" %scriptfile% \"%inputfile%\""));
    same("enclosed in single quotes", QStringLiteral("'x'"));
    same("twice enclosed", QStringLiteral("\"\"x\"\""));
    same("lone quote", QStringLiteral("\""));
    same("blanks around", QStringLiteral("  /opt/a b  "));
    same("tab around", QStringLiteral("\tx\t"));
    same("multi-line marker", QStringLiteral("<<<END_OF_TEXT"));
    same("line break", QStringLiteral("first\nsecond"));
    same("trailing line break", QStringLiteral("x\n"));
    same("empty lines", QStringLiteral("\n\nx\n\n"));
    same("enclosed, line break", QStringLiteral("\"a\nb\""));
    same("end tag inside", QStringLiteral("a\nEND_OF_TEXT\nb\nend_of_text_1"));
    same("long", QStringLiteral("/long/") + QString(5000, u'x'));
    same("long line break", QString(3000, u'a') + u'\n' + QString(3000, u'b'));
    // A path may hold any byte but zero; the file's own line ends are LF or CR LF.
    same("lone CR", QStringLiteral("a\rb"));
    same("CR around", QStringLiteral("\rx\r"));
    same("CR LF", QStringLiteral("first\r\nsecond\r\n"));
    same("CR before line break and at the end", QStringLiteral("a\r\r\nb\r"));
    // DecodeBytes puts a byte that is not UTF-8 into the value, so that byte must survive the file
    // unchanged next to CR and a zero character.
    same("CR, zero and a byte that is not UTF-8",
         QStringLiteral("\r\ra") + QChar(0) + DecodeBytes("\xff\r") + QStringLiteral("b"));
}

// Settings that hold value in every text field that is not checked against the disk.
Settings TestSettings::sampleSettings(const QString& value)
{
    const QString scripts = path(QStringLiteral("my scripts"));
    if (!QDir().mkpath(scripts))
        qFatal("cannot create a folder");
    Settings s;
    ScriptApp app;
    app.Name = QStringLiteral("N") + value;
    app.Path = value;
    app.Extensions = value;
    app.DefExt = value;
    // The file stores a manual's quotes as '#' and reads every '#' back as a quote, so a '#' left
    // in value would come back changed.
    app.Manuals = QStringLiteral("\"/a b/m.pdf\",") + QString(value).remove(u'#');
    app.CmdLine = value;
    app.ScriptDir = scripts;
    // DefaultApp adds a second, generated application, so the list always holds more than one.
    s.ScriptApps = {app, DefaultApp()};
    // A negative left edge must survive too.
    s.Window = {-5, 7, 1000, 800};
    s.PipeSize = 65536;
    s.OutputMemory = 1024;
    s.DocRoot = scripts;
    s.Editor = value;
    s.TabWidth = 8;
    s.SmartTabs = false;
    s.AutoIndent = true;
    s.FillSpaces = false;
    // The scripts must exist because loading drops missing ones; ScriptIndex 1 is in range of the
    // two.
    s.Scripts = {existingFile(QStringLiteral("a.awk")), existingFile(QStringLiteral("b.pl"))};
    s.ScriptIndex = 1;
    s.Files = {existingFile(QStringLiteral("in.txt"))};
    s.SelectedFile = value;
    s.InputFilter = value;
    s.WrapLines = true;
    return s;
}

void TestSettings::roundTrip()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // sampleSettings is called twice; each call rewrites the same files and folder, so both calls
    // give equal Settings.
    test::StoreSettings(m_ini, sampleSettings(value));
    QCOMPARE(load(), sampleSettings(expected));
}

// Each value of the table, changed from its default, is written under its key and read back;
// one that is never written keeps what the file had.
void TestSettings::everyStoredValueRoundTrips()
{
    const QString folder = path(QStringLiteral("folder/"));
    QVERIFY(QDir().mkpath(folder));
    // With no file written yet, this loads the defaults.
    Settings defaults = load();
    // One existing script, so that an index raised from -1 to 0 by the loop below, if the table
    // holds it, is still in range when loaded.
    defaults.Scripts = {existingFile(QStringLiteral("a.awk"))};
    Settings s = defaults;
    // StoredSettings hands out pointers into s; the set ends as large as the table only if no two
    // rows point at the same member.
    QSet<const void*> places;
    for (const StoredSetting& stored : StoredSettings(s)) {
        // Each row's pointer type picks the change: a string becomes an existing folder, a bool
        // flips and a number grows by one, so every value differs from its default.
        std::visit(
            [&](auto* value) {
                places.insert(value);
                using Value = std::remove_pointer_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, QString>)
                    *value = folder; // a folder fits where one is checked for
                else if constexpr (std::is_same_v<Value, bool>)
                    *value = !*value;
                else
                    ++*value;
            },
            stored.value);
    }
    const QList<StoredSetting> table = StoredSettings(s);
    QCOMPARE(places.size(), table.size());
    test::StoreSettings(m_ini, s);

    Settings expected = s;
    const QList<StoredSetting> wanted = StoredSettings(expected);
    const QList<StoredSetting> before = StoredSettings(defaults);
    const IniFile ini(m_ini);
    // A written row must leave a non-empty value under its key and an unwritten row none; for an
    // unwritten row the expected value returns to its default, which is what loading gives.
    for (qsizetype i = 0; i < table.size(); ++i) {
        const StoredSetting& stored = table[i];
        QCOMPARE(ini.readString(stored.section, stored.key).isEmpty(), !stored.written);
        if (!stored.written)
            std::visit([&](auto* value) { *value = *std::get<decltype(value)>(before[i].value); },
                       wanted[i].value);
    }
    // Fails if every row were unwritten, in which case the final compare would prove nothing.
    QVERIFY(expected != defaults);
    QCOMPARE(load(), expected);
}

void TestSettings::oddFileNamesRoundTrip()
{
    Settings s;
    // The names have blanks at either end, quotes, INI signs, a line break, a block marker, a
    // section-like name, non-ASCII letters and CR in every position; each must come back in both
    // lists.
    for (const char* name :
         {" lead.awk", "trail.awk ", "\"quoted\"", "'single'", "a#b;c=d", "line\nbreak", "<<<tag",
          "[section]", "\u00e4\u00f6", "cr\rname", "crlf\r\nname", "trail\r", "\rlead"})
        s.Scripts.append(existingFile(QString::fromUtf8(name)));
    s.Files = s.Scripts;
    s.ScriptIndex = 3;
    // DocRoot is set to what loading falls back to, so only the lists and the index decide the
    // compare.
    s.DocRoot = m_user;
    test::StoreSettings(m_ini, s);
    QCOMPARE(load(), s);
}

void TestSettings::bytesOfFileNamesKept()
{
    // Linux file names are bytes; these are not UTF-8, and a drop or a listing may bring them.
    const QString script = existingFile(DecodeBytes("s\xff\xfe.awk"));
    const QString input = existingFile(DecodeBytes("in\xe4\xc3(.txt"));
    // QTemporaryDir cannot remove them: Qt gives file names to the system as UTF-8.
    const auto removeFiles = qScopeGuard([&] {
        for (const QString& p : {script, input})
            ::unlink(EncodeBytes(p).constData());
    });
    Settings s;
    s.Scripts = {script};
    s.ScriptIndex = 0;
    s.Files = {input};
    s.DocRoot = m_user;
    test::StoreSettings(m_ini, s);
    const QByteArray text = test::ReadFile(m_ini);
    // Names are written as their raw bytes, not escaped, and Files starts at File001.
    QVERIFY(text.contains("\nFile000=" + EncodeBytes(script) + '\n'));
    QVERIFY(text.contains("\nFile001=" + EncodeBytes(input) + '\n'));
    QCOMPARE(load(), s);
}

void TestSettings::damagedFileNeverGrows_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("damage");
    // 4096 bytes from a fixed formula, so every run damages the file the same way.
    QByteArray blob;
    for (int i = 0; i < 4096; ++i)
        blob.append(char((i * 7919 + i / 256) & 0xFF));
    // before goes at the very start of the file and damage between the app section and [Scripts].
    // The rows cover a header without ], a key outside any section, a line without =, sections and
    // keys repeated in another case, binary bytes, 1 MB lines, and block values whose end never
    // comes.
    QTest::newRow("header without ]") << QByteArray() << QByteArray("[App01\nName=SH\nPath=sh\n");
    QTest::newRow("key before any section") << QByteArray("orphan=1\n") << QByteArray();
    QTest::newRow("line without =") << QByteArray() << QByteArray("just some words\n");
    QTest::newRow("duplicate sections")
        << QByteArray() << QByteArray("[Config]\nEditor=emacs\nAppCount=7\n[app00]\nName=Two\n");
    QTest::newRow("duplicate keys") << QByteArray() << QByteArray("[Mine]\nx=1\nX=2\nx=3\n");
    QTest::newRow("binary blob") << QByteArray() << blob + '\n';
    QTest::newRow("1 MB line") << QByteArray() << QByteArray(1 << 20, 'x') + '\n';
    QTest::newRow("1 MB value") << QByteArray()
                                << "[Mine]\nlong=" + QByteArray(1 << 20, 'y') + '\n';
    QTest::newRow("multi-line value without its end")
        << QByteArray() << QByteArray("[Mine]\ntext=<<<END\nline\n");
    QTest::newRow("many multi-line values without their end")
        << QByteArray() << "[Mine]\n" + QByteArray("text=<<<END\n").repeated(20000);
    QTest::newRow("CR LF and no last line end")
        << QByteArray("; note\r\n") << QByteArray("[Mine]\r\nx=1\r\ny=2");
}

void TestSettings::damagedFileNeverGrows()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, damage);
    const QString script = existingFile(QStringLiteral("a.awk"));
    writeIni(before + "[Config]\nAppCount=2\nEditor=vi\n\n[App00]\nName=AWK\nPath=gawk\n\n" +
             damage + "\n[Scripts]\nCount=1\nFile000=" + script.toUtf8() + '\n');

    // The first save settles the file; loading it and saving again must give the same bytes, so
    // nothing left over from the damage is copied once more on each save.
    test::StoreSettings(m_ini, load());
    const QByteArray first = test::ReadFile(m_ini);
    const Settings loaded = load();
    test::StoreSettings(m_ini, loaded);
    QCOMPARE(test::ReadFile(m_ini), first);

    // What could be read is read, and what could not is kept once, as it was.
    QCOMPARE(loaded.Editor, QStringLiteral("vi"));
    QCOMPARE(loaded.ScriptApps.size(), 1);
    QCOMPARE(loaded.ScriptApps[0].Name, QStringLiteral("AWK"));
    QCOMPARE(loaded.Scripts, QStringList{script});
    // Lines before the first section stay at the top.
    if (!before.isEmpty())
        QVERIFY(first.startsWith(before));
    if (!damage.isEmpty())
        QCOMPARE(first.count(damage.endsWith('\n') ? damage : damage + '\n'), 1);
    QVERIFY(!first.contains("Name]"));
}

void TestSettings::manualsStoreQuotesAsHash()
{
    Settings s;
    ScriptApp app = AppWithExtensions(QStringLiteral("awk"));
    app.Manuals = QStringLiteral("\"/a b/m.pdf\",/c#d.pdf");
    s.ScriptApps = {app};
    test::StoreSettings(m_ini, s);
    // Quotes around a manual are stored as '#', and loading turns every '#' back into a double
    // quote, so /c#d.pdf comes back as /c"d.pdf.
    QVERIFY(test::ReadFile(m_ini).contains("\nManuals=#/a b/m.pdf#,/c#d.pdf\n"));
    QCOMPARE(load().ScriptApps.value(0).Manuals, QStringLiteral("\"/a b/m.pdf\",/c\"d.pdf"));
}

void TestSettings::filterNotStored()
{
    Settings s;
    ScriptApp app = AppWithExtensions(QStringLiteral("awk"));
    app.Filter = QStringLiteral("AWK (*.awk)|*.awk");
    s.ScriptApps = {app};
    test::StoreSettings(m_ini, s);
    // Filter is never written, so loading gives it empty.
    QVERIFY(!test::ReadFile(m_ini).contains("*.awk"));
    QCOMPARE(load().ScriptApps.value(0).Filter, QString());
}

void TestSettings::listsErasedOnSave()
{
    const QString a = existingFile(QStringLiteral("a.awk"));
    // Saving replaces the whole Scripts and Files sections: old entries past the new counts and
    // other keys there vanish, and an empty Files list is written with Count 0.
    writeIni("[Scripts]\nCount=9\nFile008=" + a.toUtf8() +
             "\nOther=x\n[Files]\nCount=9\nFile009=" + a.toUtf8() + "\n");
    Settings s;
    s.Scripts = {a};
    s.ScriptIndex = 0;
    test::StoreSettings(m_ini, s);
    const IniFile ini(m_ini);
    QCOMPARE(ini.readString(QStringLiteral("Scripts"), QStringLiteral("File008")), QString());
    QCOMPARE(ini.readString(QStringLiteral("Scripts"), QStringLiteral("Other")), QString());
    QCOMPARE(ini.readString(QStringLiteral("Scripts"), QStringLiteral("File000")), a);
    QCOMPARE(ini.readString(QStringLiteral("Files"), QStringLiteral("File009")), QString());
    QCOMPARE(ini.readInteger(QStringLiteral("Files"), QStringLiteral("Count"), -1), 0);
}

void TestSettings::unendedBlockKeepsWhatFollows_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QString>("editor");
    // Each tag is a line that saving writes after the block: an entry, a section header, the
    // end tag of a value written as a block, a line inside such a value.
    QTest::newRow("entry") << QByteArray("Count=0") << QStringLiteral("vi");
    QTest::newRow("header") << QByteArray("[Files]") << QStringLiteral("vi");
    QTest::newRow("end tag") << QByteArray("END_OF_TEXT") << QStringLiteral("vi\n-f");
    QTest::newRow("line of a value") << QByteArray("-f") << QStringLiteral("vi\n-f");
}

void TestSettings::unendedBlockKeepsWhatFollows()
{
    QFETCH(QByteArray, tag);
    QFETCH(QString, editor);
    const QString script = existingFile(QStringLiteral("a.awk"));
    // "text = <<<tag" starts a block whose end line never comes; loading must keep it as the plain
    // value "<<<tag" and read the lines after it as usual.
    writeIni("[Mine]\ntext = <<<" + tag + "\nafter=1\n[Config]\nEditor=vi\n[Scripts]\nCount=1\n" +
             "File000=" + script.toUtf8() + '\n');
    Settings s = load();
    QCOMPARE(s.Scripts, QStringList{script});
    s.Editor = editor;
    test::StoreSettings(m_ini, s);
    // After the first save the file holds lines equal to the tag, and on this second cycle the
    // unended block must still not swallow them.
    test::StoreSettings(m_ini, load());

    QCOMPARE(load(), s);
    const IniFile ini(m_ini);
    QCOMPARE(ini.readString(QStringLiteral("Mine"), QStringLiteral("text")),
             QString::fromUtf8("<<<" + tag));
    QCOMPARE(ini.readString(QStringLiteral("Mine"), QStringLiteral("after")), QStringLiteral("1"));
}

void TestSettings::unendedBlocksReadInLinearTime_timing_data()
{
    QTest::addColumn<bool>("tagPerLine");
    QTest::newRow("one tag") << false;
    QTest::newRow("a tag per line") << true;
}

// 200,000 blocks whose end never comes read in well under a second of processor time, however
// the tags differ; the settings after them still count.
void TestSettings::unendedBlocksReadInLinearTime_timing()
{
    QFETCH(bool, tagPerLine);
    QByteArray text = "[Mine]\n";
    // Each of 200,000 keys starts a block that never ends; searching the rest of the file for each
    // block's end would take time growing with the square of the count.
    for (int i = 0; i < 200000; ++i)
        text += "key" + QByteArray::number(i) + "=<<<TAG" +
                (tagPerLine ? QByteArray::number(i) : QByteArray()) + '\n';
    writeIni(text + "[Config]\nEditor=vi\n");
    // Processor time, so that a busy machine does not count.
    const std::clock_t start = std::clock();
    const Settings s = load();
    // Converted to milliseconds; for example, 250,000 ticks at a CLOCKS_PER_SEC of 1,000,000 give
    // 250.
    const qint64 elapsed = qint64(std::clock() - start) * 1000 / CLOCKS_PER_SEC;
    QCOMPARE(s.Editor, QStringLiteral("vi"));
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    const IniFile ini(m_ini);
    // The last unended value is kept as its own text, tag included.
    QCOMPARE(ini.readString(QStringLiteral("Mine"), QStringLiteral("key199999")),
             tagPerLine ? QStringLiteral("<<<TAG199999") : QStringLiteral("<<<TAG"));
}

void TestSettings::handWrittenPartsKept()
{
    // A key before any section, a blank line and the comments must survive, and the changed Editor
    // is replaced where it stands, after its comment.
    writeIni("top=1\n\n; about the program\n[Config]\n; a note\nEditor=vi\n[Mine]\nx=y\n");
    Settings s = load();
    s.Editor = QStringLiteral("nano");
    test::StoreSettings(m_ini, s);
    const QByteArray text = test::ReadFile(m_ini);
    QVERIFY(text.startsWith("top=1\n"));
    QVERIFY(text.contains("; about the program\n[Config]\n"));
    QVERIFY(text.contains("; a note\nEditor=nano\n"));
    const IniFile ini(m_ini);
    QCOMPARE(ini.readString(QStringLiteral("Mine"), QStringLiteral("x")), QStringLiteral("y"));
    // An empty section name reads the keys before the first header.
    QCOMPARE(ini.readString(QString(), QStringLiteral("top")), QStringLiteral("1"));
}

void TestSettings::thousandAndOneScripts()
{
    Settings s;
    // 1001 scripts with indices 0 to 1000; entry names use at least three digits and grow to four
    // at File1000.
    for (int i = 0; i <= 1000; ++i)
        s.Scripts.append(existingFile(QStringLiteral("s/%1.awk").arg(i)));
    s.ScriptIndex = 1000;
    s.Files = {existingFile(QStringLiteral("first.txt"))};
    test::StoreSettings(m_ini, s);
    const IniFile ini(m_ini);
    QCOMPARE(ini.readString(QStringLiteral("Scripts"), QStringLiteral("File000")), s.Scripts[0]);
    QCOMPARE(ini.readString(QStringLiteral("Scripts"), QStringLiteral("File999")), s.Scripts[999]);
    QCOMPARE(ini.readString(QStringLiteral("Scripts"), QStringLiteral("File1000")),
             s.Scripts[1000]);
    // Files is numbered from File001.
    QCOMPARE(ini.readString(QStringLiteral("Files"), QStringLiteral("File001")), s.Files[0]);
    QCOMPARE(load().Scripts, s.Scripts);
}

void TestSettings::linkedFileStaysLink()
{
    const QString target = path(QStringLiteral("dotfiles/korvex.ini"));
    test::WriteFile(target, "[Config]\nEditor=old\n");
    // m_ini becomes a link to a file in dotfiles/; saving must write into that target and leave
    // the link a link.
    QVERIFY(QFile::link(target, m_ini));
    Settings s;
    s.Editor = QStringLiteral("new");
    test::StoreSettings(m_ini, s);
    QVERIFY(QFileInfo(m_ini).isSymLink());
    QCOMPARE(LoadSettings(target, m_user, CurrentWindow).Editor, QStringLiteral("new"));
}

void TestSettings::writeError_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("cause");
    QTest::newRow("folder not writable")
        << QStringLiteral("locked") << QStringLiteral("Permission denied");
    QTest::newRow("folder is a file")
        << QStringLiteral("file") << QStringLiteral("Not a directory");
    QTest::newRow("settings file is a folder")
        << QStringLiteral("folder") << QStringLiteral("Is a directory");
}

void TestSettings::writeError()
{
    QFETCH(QString, how);
    QFETCH(QString, cause);
    // The reference file lives in locked, which is made read- and enter-only below. The other rows
    // aim the save at a path under a plain file or at a folder, while locked keeps its file for
    // the checks.
    const QString locked = path(QStringLiteral("locked"));
    QString ininame = locked + QStringLiteral("/korvex.ini");
    const QByteArray old = "[Config]\nAppCount=0\nEditor=old\n";
    test::WriteFile(ininame, old);
    if (how == QStringLiteral("file")) {
        ininame = existingFile(QStringLiteral("plain")) + QStringLiteral("/korvex.ini");
    } else if (how == QStringLiteral("folder")) {
        ininame = path(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkpath(ininame + QStringLiteral("/inside")));
    }
    // Read and enter only, so nothing can be created or replaced inside.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    Settings s;
    s.Editor = QStringLiteral("new");
    QString message;
    {
        const test::PermissionsEnforced permissions;
        if (how == QStringLiteral("locked") && !permissions.enforced())
            QSKIP("this process can write into folders without write permission");
        message = test::FailureText(SaveSettings(ininame, s));
    }
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The message names the path and, on its second line, the system's text for the error.
    QCOMPARE(message, QStringLiteral("Unable to write to ") + ininame + u'\n' + cause);
    // A failed save leaves the old file as it was and no other file behind in its folder.
    QCOMPARE(test::ReadFile(locked + QStringLiteral("/korvex.ini")), old);
    QCOMPARE(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("korvex.ini")});
    // The folder in the way, and what it holds, are left alone.
    if (how == QStringLiteral("folder"))
        QVERIFY(QFileInfo::exists(ininame + QStringLiteral("/inside")));
}

void TestSettings::settingsFilePath()
{
    // The path is the folder, with or without a final slash, followed by the program's name and
    // .ini; the program here is tst_settings.
    QCOMPARE(SettingsFilePath(QStringLiteral("/cfg/")), QStringLiteral("/cfg/tst_settings.ini"));
    QCOMPARE(SettingsFilePath(QStringLiteral("/cfg")), QStringLiteral("/cfg/tst_settings.ini"));
}

void TestSettings::findAppByExt_data()
{
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("expected");
    // Extensions are split at commas without trimming and compared without case, non-ASCII letters
    // included. A file's extension follows the last dot of its name, never a dot in a folder. A
    // name without one matches an empty token, which an empty list or ",," gives but a trailing
    // comma doesn't. The first matching app wins, and -1 means no match.
    QTest::newRow("case ignored") << QStringList{QStringLiteral("awk")} << QStringLiteral("X.AWK")
                                  << 0;
    QTest::newRow("second token") << QStringList{QStringLiteral("awk,pl")}
                                  << QStringLiteral("/d.x/x.pl") << 0;
    QTest::newRow("blank token") << QStringList{QStringLiteral("awk, pl")} << QStringLiteral("x.pl")
                                 << -1;
    QTest::newRow("blank extension")
        << QStringList{QStringLiteral("awk, pl")} << QStringLiteral("x. pl") << 0;
    QTest::newRow("umlaut") << QStringList{QStringLiteral("\u00e4wk")}
                            << QStringLiteral("x.\u00c4WK") << 0;
    QTest::newRow("no extension, empty list")
        << QStringList{QStringLiteral("awk"), QString()} << QStringLiteral("/d/README") << 1;
    QTest::newRow("folder dot only")
        << QStringList{QStringLiteral("awk"), QString()} << QStringLiteral("/d.awk/README") << 1;
    QTest::newRow("earlier empty list wins")
        << QStringList{QString(), QString()} << QStringLiteral("README") << 0;
    QTest::newRow("no extension, no empty token")
        << QStringList{QStringLiteral("awk")} << QStringLiteral("README") << -1;
    QTest::newRow("trailing comma gives no empty token")
        << QStringList{QStringLiteral("awk,")} << QStringLiteral("README") << -1;
    QTest::newRow("double comma gives empty token")
        << QStringList{QStringLiteral("awk,,pl")} << QStringLiteral("README") << 0;
    QTest::newRow("empty list, file with extension")
        << QStringList{QString()} << QStringLiteral("a.awk") << -1;
    QTest::newRow("first wins") << QStringList{QStringLiteral("pl"), QStringLiteral("awk,pl")}
                                << QStringLiteral("a.pl") << 0;
    QTest::newRow("later found") << QStringList{QStringLiteral("pl"), QStringLiteral("awk,pl")}
                                 << QStringLiteral("a.awk") << 1;
    QTest::newRow("no applications") << QStringList{} << QStringLiteral("a.awk") << -1;
}

void TestSettings::findAppByExt()
{
    QFETCH(QStringList, extensions);
    QFETCH(QString, file);
    QFETCH(int, expected);
    ScriptAppList apps;
    for (const QString& e : extensions)
        apps.append(AppWithExtensions(e));
    QCOMPARE(FindAppByExt(apps, file), expected);
}

void TestSettings::defaultApp()
{
    ScriptAppList apps{AppWithExtensions(QStringLiteral("pl")), AppWithExtensions({})};
    // The two apps given end as the single DefaultApp; its path is gawk as found on PATH, and its
    // manuals lie under the program folder.
    CreateDefaultApp(apps);
    QCOMPARE(apps.size(), 1);
    const ScriptApp& app = apps[0];
    QCOMPARE(app, DefaultApp());
    QCOMPARE(app.Name, QStringLiteral("AWK"));
    QCOMPARE(app.Path, QStandardPaths::findExecutable(QStringLiteral("gawk")));
    QCOMPARE(app.Extensions, QStringLiteral("awk"));
    QCOMPARE(app.DefExt, QStringLiteral("awk"));
    QCOMPARE(app.Filter, QString());
    QCOMPARE(app.ScriptDir, QString());
    QCOMPARE(app.Manuals, ProgramFolder() + QStringLiteral("manual/gawk-man.pdf,") +
                              ProgramFolder() + QStringLiteral("manual/gawk.pdf"));
    QCOMPARE(app.CmdLine, QStringLiteral("-f %scriptfile% %inputfile%"));
}

void TestSettings::defaultAppPrefersBundledGawk()
{
    // Set only for the child run below, which checks the path and returns.
    const QString expected = qEnvironmentVariable("KORVEX_EXPECTED_GAWK");
    if (!expected.isEmpty()) { // the run below, from a copy of this program
        QCOMPARE(DefaultApp().Path, expected);
        return;
    }
    // A copy of this program in a folder of its own, so the real program folder stays as it is.
    const QString program = QCoreApplication::applicationFilePath();
    const QString copy = path(QStringLiteral("bin/")) + QFileInfo(program).fileName();
    const QString bundled = path(QStringLiteral("bin/awk/gawk"));
    // A gawk file beside the copy, not yet executable.
    test::WriteFile(bundled, "#!/bin/sh\n");
    QVERIFY(QFile::copy(program, copy));
    // Runs the copy with only this slot, an offscreen platform and the path it must find; its
    // output is merged and printed on failure, and it is allowed 60 s.
    const auto runCopy = [&](const QString& expect) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEX_EXPECTED_GAWK"), expect);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(copy, {QStringLiteral("defaultAppPrefersBundledGawk")});
        const bool passed = child.waitForFinished(60000) &&
                            child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        if (!passed)
            qWarning().noquote() << child.readAll();
        return passed;
    };
    // The bundled file isn't executable yet, so gawk from PATH is expected; once it is made
    // executable, the bundled one wins.
    QVERIFY(runCopy(QStandardPaths::findExecutable(QStringLiteral("gawk"))));
    QFile::setPermissions(bundled, QFile::permissions(bundled) | QFileDevice::ExeOwner);
    QVERIFY(runCopy(bundled));
}

KORVEX_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
