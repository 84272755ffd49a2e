// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace korvex {

/// Chooses the user-interface language from the program options (arguments without the
/// program's own path), the language file or the system, selects its catalogs and makes
/// dates, times and numbers follow it (LocaleForLanguage); sets the application-data
/// subfolder and adds resourceDomains to the resource-string domains. Runs once, before the
/// application object exists.
void InitLanguage(const QString& subfolder, const QString& languageFileName,
                  const QStringList& resourceDomains, const QStringList& arguments);

/// The locale for dates, times and numbers under the interface language code: system when it
/// speaks that language too (so its regional formats stay) or when code names no language
/// (empty, unknown), else the language's own.
QLocale LocaleForLanguage(const QString& code, const QLocale& system);

/// ReadLanguageSetting cut to two characters, else SystemLanguageCode.
QString GetLanguageCode(const QStringList& arguments);

/// The code of the last "lang" option, else the first two characters of LangID in section
/// Language of the language file (read only without a "lang" option); fixes LanguageFilePath.
QString ReadLanguageSetting(const QStringList& arguments);

/// True for an option ReadLanguageSetting reads ("-lang:de", "/ini:folder/file").
bool IsLanguageOption(const QString& argument);

/// The code of the user's interface language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, else the
/// system locale) when it is one of the languages the program knows; empty otherwise.
QString SystemLanguageCode();

/// The language file's name as given to InitLanguage, and after ReadLanguageSetting its full path.
QString LanguageFilePath();

/// Installs Qt's own translations (file dialogs, standard buttons) for the current language
/// when the program's platform texts have a catalog in it; needs the application object.
void LoadQtTranslations();

} // namespace korvex
