// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Language.h"
#include "i18n/Translate.h"
#include "platform/FolderMacros.h"
#include "platform/ProgramPaths.h"
#include "testutil.h"

#include <QDate>
#include <QDir>
#include <QScopeGuard>

#include <ctime>

using namespace korvex;

namespace {

// The variables that decide the system language, in the order of precedence systemLanguage checks;
// init clears all of them so the machine's own locale cannot leak into a test.
const char* const LocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Read anew on each call, so the value the test run sets is used.
QString ConfigFolder() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }

// The language file is named after the program's base name with ".cfg" and lives directly in the
// given folder.
QString LanguageFileIn(const QString& folder)
{
    return folder + u'/' + ProgramBaseName() + QStringLiteral(".cfg");
}

void WriteLanguageFile(const QString& path, const QByteArray& langId)
{
    test::WriteFile(path, "[Language]\nLangID=" + langId + '\n');
}

// Empty parts are skipped, so a case with an empty argument has to be built as a QStringList by
// hand.
QStringList Split(const QString& arguments) { return arguments.split(u' ', Qt::SkipEmptyParts); }

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so the language file and any other
    // settings from one case are gone before the next.
    void init()
    {
        for (const char* name : LocaleVariables)
            qunsetenv(name);
        QDir(ConfigFolder()).removeRecursively();
        QDir().mkpath(ConfigFolder());
    }

    void optionsChooseTheLanguage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("code");
        // "fr" is what the test writes into the language file; rows that expect it show that no
        // argument was taken as a language option.
        const QString fromFile = QStringLiteral("fr");
        // An option starts with "/" or "-"; its name is matched without regard to case and may be
        // any prefix of "lang", even an empty one, but nothing longer. The value is cut to two
        // characters with its case kept, an empty value falls back to the file, and the later
        // option wins.
        QTest::newRow("upper case kept") << Split("/l:DE") << "DE";
        QTest::newRow("full name") << Split("/lang:de") << "de";
        QTest::newRow("name in capitals") << Split("/LANG:de") << "de";
        QTest::newRow("dash, abbreviated") << Split("-la:de") << "de";
        QTest::newRow("value cut to two") << Split("-lang:english") << "en";
        QTest::newRow("empty value reads the file") << Split("/lang:") << fromFile;
        QTest::newRow("later option wins") << Split("/lang:fr /lang:de") << "de";
        QTest::newRow("longer name is no option") << Split("/language:de") << fromFile;
        QTest::newRow("empty name is the language") << Split("/:it") << "it";
        QTest::newRow("no colon") << Split("/lang") << fromFile;
        QTest::newRow("no leading sign") << Split("lang:de script.awk") << fromFile;
        QTest::newRow("empty argument skipped")
            << QStringList{QString(), QStringLiteral("-l:nl")} << "nl";
        // An /ini option moves the language file away from the folder that holds the "fr" file, so
        // nothing is read and the result is empty.
        QTest::newRow("ini option is no language") << Split("/ini:/x/y.ini") << QString();
        QTest::newRow("script and option") << Split("/tmp/a.awk -l:sv") << "sv";
    }

    void optionsChooseTheLanguage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, code);
        WriteLanguageFile(LanguageFileIn(ConfigFolder()), "fr");
        QCOMPARE(ReadLanguageSetting(arguments), code);
    }

    void languageFileFolder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QTest::newRow("no option") << QStringList() << config;
        // %apppath% expands to the config folder; relative values, including one that is relative
        // only after %user% has been removed, are ignored. The name ends at the first colon, so
        // "/ini:/a:b/c.ini" gives the folder "/a:b".
        QTest::newRow("macro folder")
            << Split("/ini:%apppath%/Tools/my.ini") << config + QStringLiteral("/Tools");
        QTest::newRow("macro in capitals")
            << Split("-in:%APPPATH%/Tools/my.ini") << config + QStringLiteral("/Tools");
        QTest::newRow("relative value ignored") << Split("/ini:my.ini") << config;
        QTest::newRow("relative after macro removal") << Split("/i:%user%my.ini") << config;
        QTest::newRow("later option wins") << Split("/ini:/first/a.ini /ini:%apppath%/Tools/b.ini")
                                           << config + QStringLiteral("/Tools");
        QTest::newRow("value with a colon") << Split("/ini:/a:b/c.ini") << "/a:b";
    }

    void languageFileFolder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        // Only folders inside the test's home get a file; the others must not be read.
        const bool inHome = folder.startsWith(ConfigFolder());
        if (inHome)
            WriteLanguageFile(LanguageFileIn(folder), "it");
        QCOMPARE(ReadLanguageSetting(arguments), inHome ? QStringLiteral("it") : QString());
        QCOMPARE(LanguageFilePath(), LanguageFileIn(folder));
    }

    // A language option means the file is not read, yet an /ini option that comes after it still
    // sets the file's path.
    void languageOptionSkipsTheFileButFixesItsPath()
    {
        const QString tools = ConfigFolder() + QStringLiteral("/Tools");
        WriteLanguageFile(LanguageFileIn(tools), "fr");
        QCOMPARE(ReadLanguageSetting(Split("/lang:de /ini:%apppath%/Tools/x.ini")),
                 QStringLiteral("de"));
        QCOMPARE(LanguageFilePath(), LanguageFileIn(tools));
    }

    void languageFileGivesItsFirstTwoCharacters_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("code");
        // Only the first two characters of LangID count ("german" gives "ge"); section and key
        // match in any case, quotes are dropped, and a missing key, a missing section or
        // unreadable content gives an empty code.
        QTest::newRow("word") << QByteArray("[Language]\nLangID=german\n") << "ge";
        QTest::newRow("key in other case") << QByteArray("[language]\nlangid=de\n") << "de";
        QTest::newRow("quoted") << QByteArray("[Language]\nLangID=\"nl\"\n") << "nl";
        QTest::newRow("no key") << QByteArray("[Language]\nOther=de\n") << "";
        QTest::newRow("no section") << QByteArray("LangID=de\n") << "";
        QTest::newRow("binary junk") << QByteArray("\0\xff\xfe[\n=", 6) << "";
    }

    void languageFileGivesItsFirstTwoCharacters()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, code);
        test::WriteFile(LanguageFileIn(ConfigFolder()), content);
        QCOMPARE(ReadLanguageSetting({}), code);
    }

    // The language file is read before anything else: 200,000 blocks without their end tags
    // cost well under a second of processor time.
    void languageFileReadInLinearTime_timing()
    {
        // Each key's value opens a block that is never closed; if every such block made the reader
        // search the rest of the file, the time would grow with the square of the number of keys.
        QByteArray content = "[Other]\n";
        for (int i = 0; i < 200000; ++i)
            content += "key" + QByteArray::number(i) + "=<<<TAG" + QByteArray::number(i) + '\n';
        test::WriteFile(LanguageFileIn(ConfigFolder()), content + "[Language]\nLangID=de\n");
        // Processor time, so that a busy machine does not count.
        const std::clock_t start = std::clock();
        QCOMPARE(ReadLanguageSetting({}), QStringLiteral("de"));
        // Clock ticks are turned into milliseconds, multiplying before dividing so that nothing is
        // lost to integer division.
        const qint64 elapsed = qint64(std::clock() - start) * 1000 / CLOCKS_PER_SEC;
        QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    }

    void systemLanguage_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("code");
        // LANGUAGE is a colon-separated list and only its first entry counts; the codes are cut to
        // two letters, with nb mapped to no and sr to hr. C and POSIX mean English, and a language
        // outside the table gives an empty code even when a later list entry is known.
        QTest::newRow("LANGUAGE list") << QStringList{"LANGUAGE=de_DE:en"} << "de";
        QTest::newRow("LC_ALL") << QStringList{"LC_ALL=fr_FR.UTF-8"} << "fr";
        QTest::newRow("LC_MESSAGES") << QStringList{"LC_MESSAGES=pl_PL"} << "pl";
        QTest::newRow("LANG") << QStringList{"LANG=sv_SE.UTF-8"} << "sv";
        QTest::newRow("first set wins")
            << QStringList{"LANGUAGE=it", "LC_ALL=de_DE.UTF-8", "LANG=fr_FR"} << "it";
        QTest::newRow("empty variable skipped")
            << QStringList{"LANGUAGE=", "LC_MESSAGES=nl_NL"} << "nl";
        QTest::newRow("Bokmål is Norwegian") << QStringList{"LANG=nb_NO.UTF-8"} << "no";
        QTest::newRow("Serbian shares Croatian's code") << QStringList{"LANG=sr_RS@latin"} << "hr";
        QTest::newRow("modifier without territory") << QStringList{"LANG=de@euro"} << "de";
        QTest::newRow("C locale is English") << QStringList{"LC_ALL=C.UTF-8"} << "en";
        QTest::newRow("POSIX is English") << QStringList{"LANG=POSIX"} << "en";
        QTest::newRow("outside the table") << QStringList{"LANG=ja_JP.UTF-8"} << "";
        QTest::newRow("a list led by a language outside") << QStringList{"LANGUAGE=zh_CN:de"} << "";
    }

    void systemLanguage()
    {
        QFETCH(QStringList, variables);
        QFETCH(QString, code);
        for (const QString& v : variables)
            qputenv(v.section(u'=', 0, 0).toLatin1(), v.section(u'=', 1).toUtf8());
        QCOMPARE(SystemLanguageCode(), code);
    }

    void languageCodeFallsBackToTheSystem_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("langId");
        QTest::addColumn<QString>("code");
        // Precedence is option, then file, then system, and an empty language option counts as no
        // option.
        QTest::newRow("German system, no options, no file")
            << QStringList() << QByteArray() << "de";
        QTest::newRow("empty language option") << Split("/lang:") << QByteArray() << "de";
        QTest::newRow("file wins over the system") << QStringList() << QByteArray("german") << "ge";
        QTest::newRow("option wins over the file")
            << Split("-l:english") << QByteArray("fr") << "en";
    }

    void languageCodeFallsBackToTheSystem()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, langId);
        QFETCH(QString, code);
        qputenv("LANG", "de_DE.UTF-8");
        if (!langId.isEmpty())
            WriteLanguageFile(LanguageFileIn(ConfigFolder()), langId);
        QCOMPARE(GetLanguageCode(arguments), code);
    }

    void initLanguageSetsFolderFileAndDomains()
    {
        qputenv("LANG", "en_GB.UTF-8");
        // The subfolder is read and then reset at once so later tests do not inherit it; the
        // duplicate domain is dropped and "default" is put first.
        InitLanguage(QStringLiteral("Sub"), QStringLiteral("my.cfg"),
                     {QStringLiteral("vclrtl"), QStringLiteral("units"), QStringLiteral("vclrtl")},
                     {});
        const QString subfolder = AppDataSubfolder();
        SetAppDataSubfolder({});
        QCOMPARE(subfolder, QStringLiteral("Sub"));
        QCOMPARE(LanguageFilePath(), ConfigFolder() + QStringLiteral("/Sub/my.cfg"));
        QCOMPARE(ResourceStringDomains(), (QStringList{"default", "vclrtl", "units"}));
        QCOMPARE(GetCurrentLanguage(), QStringLiteral("en"));
    }

    void numbersAndDatesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("locale");
        // The chosen language's locale replaces the system's unless the system already uses that
        // language, as de_AT does, or a language sharing its code, as sr_RS does for hr; an empty
        // or unknown code keeps the system locale.
        QTest::newRow("German on an English desktop") << "de"
                                                      << "en_US"
                                                      << "de_DE";
        QTest::newRow("German on the C locale") << "de"
                                                << "C"
                                                << "de_DE";
        QTest::newRow("German in Austria keeps its formats") << "de"
                                                             << "de_AT"
                                                             << "de_AT";
        QTest::newRow("English on a German desktop") << "en"
                                                     << "de_DE"
                                                     << "en_US";
        QTest::newRow("language shared with the system's") << "hr"
                                                           << "sr_RS"
                                                           << "sr_RS";
        QTest::newRow("no language chosen") << ""
                                            << "fr_FR"
                                            << "fr_FR";
        QTest::newRow("unknown code") << "ge"
                                      << "fr_FR"
                                      << "fr_FR";
    }

    void numbersAndDatesFollowTheLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, system);
        QFETCH(QString, locale);
        QCOMPARE(LocaleForLanguage(code, QLocale(system)).name(), locale);
    }

    void languageOptionSetsTheDefaultLocale()
    {
        // The guard restores the system locale and English even when a failing QCOMPARE returns
        // early.
        const auto restore = qScopeGuard([] {
            QLocale::setDefault(QLocale::system());
            InitLanguage({}, {}, {}, {QStringLiteral("-lang:en")});
        });
        InitLanguage({}, {}, {}, {QStringLiteral("-lang:de")});
        const QLocale shown;
        QCOMPARE(shown.language(), QLocale::German);
        // The German short date and number formats show that InitLanguage also set the default
        // QLocale, not only the texts.
        QCOMPARE(shown.toString(QDate(2026, 12, 15), QLocale::ShortFormat),
                 QStringLiteral("15.12.26"));
        QCOMPARE(shown.toString(1234.5, 'f', 1), QStringLiteral("1.234,5"));

        InitLanguage({}, {}, {}, {QStringLiteral("-lang:en")});
        QCOMPARE(QLocale(), LocaleForLanguage(QStringLiteral("en"), QLocale::system()));
    }

    void unknownLanguageLeavesTextsInEnglish()
    {
        // "german" is cut to "ge", which is not a known translation, so both gettext and dgettext
        // return the English source text.
        WriteLanguageFile(LanguageFileIn(ConfigFolder()), "german");
        InitLanguage({}, LanguageFileIn(ConfigFolder()), {}, {});
        QCOMPARE(GetCurrentLanguage(), QStringLiteral("ge"));
        QCOMPARE(korvex::gettext("Version"), QStringLiteral("Version"));
        QCOMPARE(korvex::dgettext("dialogs", "Cancel"), QStringLiteral("Cancel"));
    }

    void languageFromTheEnvironmentWhenNothingDecides_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("code");
        // With no option, no file and a LANG outside the table, the current language is LANG with
        // its character set removed: "ja_JP.UTF-8" gives "ja_JP".
        QTest::newRow("LANG without its character set") << QByteArray("ja_JP.UTF-8") << "ja_JP";
        QTest::newRow("LANG as it is") << QByteArray("zh_TW") << "zh_TW";
    }

    void languageFromTheEnvironmentWhenNothingDecides()
    {
        QFETCH(QByteArray, lang);
        QFETCH(QString, code);
        qputenv("LANG", lang);
        InitLanguage({}, {}, {}, {});
        QCOMPARE(GetCurrentLanguage(), code);
    }

    void folderMacros_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expanded");
        // apppath and appdata give the config folder, localappdata the data folder and profile the
        // home folder; progpath is the program folder without its trailing slash. allusersprofile
        // and programdata give the first XDG_CONFIG_DIRS entry without its slash, and public the
        // XDG_PUBLICSHARE_DIR. Several macros expand to empty text, and unknown or unclosed tokens
        // stay as written.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        const QString home = QDir::homePath();
        const QString program = ProgramFolder().chopped(1);
        QTest::newRow("apppath") << "%apppath%/a" << config + "/a";
        QTest::newRow("APPPATH") << "%APPPATH%/a" << config + "/a";
        QTest::newRow("AppPath twice") << "%AppPath%/a:%apppath%" << config + "/a:" + config;
        QTest::newRow("perspath") << "%perspath%/a"
                                  << GetSpecialFolder(SpecialFolder::Personal) + "/a";
        QTest::newRow("profile") << "%Profile%/a" << home + "/a";
        QTest::newRow("desktop") << "%desktop%" << GetSpecialFolder(SpecialFolder::Desktop);
        QTest::newRow("favorites") << "%favorites%/a"
                                   << "/a";
        QTest::newRow("progfiles") << "%progfiles%/gawk"
                                   << "/usr/bin/gawk";
        QTest::newRow("progpath without its slash") << "%progpath%/awk" << program + "/awk";
        QTest::newRow("username") << "/u/%USERNAME%/x"
                                  << "/u/" + CurrentUserName() + "/x";
        QTest::newRow("computername") << "/c/%computername%"
                                      << "/c/" + ComputerName();
        QTest::newRow("user and computer removed") << "/a/%user%%COMPUTER%b/%User%"
                                                   << "/a/b/";
        QTest::newRow("appdata") << "%APPDATA%/a" << config + "/a";
        QTest::newRow("localappdata") << "%localappdata%/a" << data + "/a";
        QTest::newRow("allusersprofile") << "%allusersprofile%/a"
                                         << "/opt/cfg/a";
        QTest::newRow("programdata") << "%ProgramData%/a"
                                     << "/opt/cfg/a";
        QTest::newRow("public") << "%public%/a" << home + "/Shared/a";
        QTest::newRow("programfiles") << "%programfiles%/a"
                                      << "/usr/bin/a";
        QTest::newRow("common program files") << "%commonprogramfiles%/a"
                                              << "/a";
        QTest::newRow("x86 program files") << "%programfiles(x86)%/a"
                                           << "/a";
        QTest::newRow("x86 common program files") << "%CommonProgramFiles(x86)%/a"
                                                  << "/a";
        QTest::newRow("unknown token stays") << "%temp%/%apppath"
                                             << "%temp%/%apppath";
        QTest::newRow("no macro") << "/plain/path"
                                  << "/plain/path";
    }

    void folderMacros()
    {
        QFETCH(QString, path);
        QFETCH(QString, expanded);
        // The first config folder is given with a trailing slash so the expected "/opt/cfg" shows
        // that the slash is removed; the Shared folder is created before user-dirs.dirs points
        // public at it.
        qputenv("XDG_CONFIG_DIRS", "/opt/cfg/:/etc/xdg");
        QDir().mkpath(QDir::homePath() + QStringLiteral("/Shared"));
        test::WriteFile(ConfigFolder() + QStringLiteral("/user-dirs.dirs"),
                        "XDG_PUBLICSHARE_DIR=\"$HOME/Shared\"\n");
        QCOMPARE(ExpandFolderMacros(path), expanded);
    }

    void rootFolderLosesItsSlash()
    {
        // With HOME at the root, "%profile%/etc" must become "/etc" and not "//etc"; HOME is
        // restored before the comparison so that a failure cannot leave it changed.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", "/");
        const QString expanded = ExpandFolderMacros(QStringLiteral("%profile%/etc"));
        qputenv("HOME", home);
        QCOMPARE(expanded, QStringLiteral("/etc"));
    }
};

KORVEX_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
