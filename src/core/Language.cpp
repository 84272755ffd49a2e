// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Language.h"

#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "platform/FolderMacros.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "text/StringUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <algorithm>
#include <array>
#include <memory>

namespace korvex {

namespace {

// Shared by InitLanguage, ReadLanguageSetting and LanguageFilePath. ReadLanguageSetting turns it
// from a bare name into a full path.
QString& LanguageFile()
{
    static QString path;
    return path;
}

// Maps a system language identifier to the code the program uses for it.
struct LanguageCode {
    const char* language;
    const char* code;
};

// The languages the program knows. Norwegian Bokmål and Nynorsk share Norwegian's code, and
// Serbian and Bosnian share Croatian's, as their languages share one identifier on the
// system this program first ran on.
constexpr std::array<LanguageCode, 32> KnownLanguages{{
    {"bg", "bg"}, {"cs", "cs"}, {"da", "da"}, {"de", "de"}, {"el", "el"}, {"en", "en"},
    {"es", "es"}, {"fi", "fi"}, {"fr", "fr"}, {"hu", "hu"}, {"it", "it"}, {"nl", "nl"},
    {"no", "no"}, {"nb", "no"}, {"nn", "no"}, {"pl", "pl"}, {"pt", "pt"}, {"ro", "ro"},
    {"ru", "ru"}, {"hr", "hr"}, {"sr", "hr"}, {"bs", "hr"}, {"sk", "sk"}, {"sq", "sq"},
    {"sv", "sv"}, {"tr", "tr"}, {"uk", "uk"}, {"sl", "sl"}, {"et", "et"}, {"lv", "lv"},
    {"lt", "lt"}, {"C", "en"},
}};

// The language part of a locale name such as "de_DE.UTF-8@euro" or a LANGUAGE list "de:en".
QString LanguageOf(const QString& locale)
{
    // Only the first entry of a colon list counts. "de_DE.UTF-8@euro" is cut at '_' to "de".
    QString name = locale.section(u':', 0, 0);
    const auto end = std::find_if(name.cbegin(), name.cend(),
                                  [](QChar c) { return c == u'_' || c == u'.' || c == u'@'; });
    name.truncate(end - name.cbegin());
    // "POSIX" is renamed "C", which the table maps to English.
    return name == QStringLiteral("POSIX") ? QStringLiteral("C") : name;
}

// The program's code for a language it knows; empty for any other.
QString KnownCode(const QString& language)
{
    // The match is exact and case-sensitive, so "DE" is not known.
    for (const LanguageCode& known : KnownLanguages) {
        if (language == QLatin1StringView(known.language))
            return QString::fromLatin1(known.code);
    }
    return {};
}

QString UserInterfaceLocale()
{
    // Variables are checked in this order, and the first one that is not empty wins.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QLocale::system().name();
}

// The value of "-keyword:value" or "/keyword:value", keyword abbreviated as the user likes.
bool CutProgramOption(const QString& argument, const QString& keyword, QString& value)
{
    // "-lang:de" leaves "lang:de" in value for CutOptionName to match against the keyword.
    if (argument.isEmpty() || (argument[0] != u'/' && argument[0] != u'-'))
        return false;
    value = argument.mid(1);
    return CutOptionName(value, keyword);
}

} // namespace

// The subfolder and file name are set first, because GetLanguageCode relies on them to find the
// settings file.
void InitLanguage(const QString& subfolder, const QString& languageFileName,
                  const QStringList& resourceDomains, const QStringList& arguments)
{
    SetAppDataSubfolder(subfolder);
    if (!languageFileName.isEmpty())
        LanguageFile() = languageFileName;
    for (const QString& domain : resourceDomains)
        AddDomainForResourceString(domain);
    const QString code = GetLanguageCode(arguments);
    UseLanguage(code, ProgramFolder());
    QLocale::setDefault(LocaleForLanguage(code, QLocale::system()));
}

QLocale LocaleForLanguage(const QString& code, const QLocale& system)
{
    // When the system locale already speaks the chosen language, it is kept, so a region such as
    // de_AT keeps its formats.
    if (code.isEmpty() || KnownCode(LanguageOf(system.name())) == code)
        return system;
    const QLocale chosen(code);
    // An unknown code gives the C language, and then the system locale is used instead.
    return chosen.language() == QLocale::C ? system : chosen;
}

QString GetLanguageCode(const QStringList& arguments)
{
    // Only the first two letters count, so "de_AT" from any source becomes "de".
    const QString code = ReadLanguageSetting(arguments).left(2);
    return code.isEmpty() ? SystemLanguageCode() : code;
}

QString ReadLanguageSetting(const QStringList& arguments)
{
    QString code;
    QString iniValue;
    // Later arguments override earlier ones. A -lang value wins over the settings file.
    for (const QString& argument : arguments) {
        QString value;
        if (CutProgramOption(argument, QStringLiteral("lang"), value))
            code = value.left(2);
        else if (CutProgramOption(argument, QStringLiteral("ini"), value))
            iniValue = ExpandFolderMacros(value);
    }

    QString folder;
    // Only an absolute -ini path chooses the folder. A relative one falls back to the per-user
    // data folder.
    if (!iniValue.isEmpty() && QDir::isAbsolutePath(iniValue)) {
        folder = QFileInfo(iniValue).path();
    } else {
        const QString appData = GetSpecialFolder(SpecialFolder::AppData);
        folder =
            appData.isEmpty() ? ProgramFolder() : AddPathDelimiter(appData) + AppDataSubfolder();
    }
    // Only the file name of an earlier value is kept, so calling this again does not stack
    // folders.
    QString name = QFileInfo(LanguageFile()).fileName();
    if (name.isEmpty())
        name = ProgramBaseName() + QStringLiteral(".cfg");
    LanguageFile() = AddPathDelimiter(folder) + name;

    // A language given on the command line wins without reading the file.
    if (!code.isEmpty())
        return code;
    // With no command-line choice, the language comes from LangID in the [Language] section.
    return IniFile(LanguageFile())
        .readString(QStringLiteral("Language"), QStringLiteral("LangID"))
        .left(2);
}

bool IsLanguageOption(const QString& argument)
{
    QString value;
    return CutProgramOption(argument, QStringLiteral("lang"), value) ||
           CutProgramOption(argument, QStringLiteral("ini"), value);
}

QString SystemLanguageCode() { return KnownCode(LanguageOf(UserInterfaceLocale())); }

QString LanguageFilePath() { return LanguageFile(); }

void LoadQtTranslations()
{
    // QPointer turns null once the translator is deleted, so deleting it is harmless on the first
    // call and after the application has freed it.
    static QPointer<QTranslator> installed;
    delete installed;
    if (!HasCatalog("vclrtl"))
        return;
    // If loading fails, unique_ptr frees the translator on return. Once installed, the application
    // becomes its owner as its parent.
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    const QString language = GetCurrentLanguage().left(2).toLower();
    if (!translator->load(QStringLiteral("qtbase_") + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    installed = translator.release();
}

} // namespace korvex
