// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Our own translation calls; kept in this namespace so they never meet libintl's.
namespace korvex {

/// Makes every domain look up its catalog under code: locale/<code>/LC_MESSAGES/<domain>.mo
/// below catalogFolder, else under the code's first two characters. An empty code takes
/// LANG, else the system locale as language_COUNTRY, cut at any ".".
void UseLanguage(const QString& code, const QString& catalogFolder);

/// The language code the catalogs are looked up under; empty before UseLanguage.
QString GetCurrentLanguage();

/// True when the domain has a catalog with messages for the current language.
bool HasCatalog(const char* domain);

/// Appends domain to the resource-string domains unless it is there already.
void AddDomainForResourceString(const QString& domain);

/// The domains resource strings are looked up in, in order; "default" comes first.
QStringList ResourceStringDomains();

/// Translation of msgid in the default domain; msgid itself when there is none.
QString gettext(const char* msgid);

/// Translation of msgid in the named domain ("dialogs", "vclrtl", "units").
QString dgettext(const char* domain, const char* msgid);
QString dgettext(const char* domain, const QString& msgid);

/// Translation through the resource-string domains "default", "vclrtl", "units", in order:
/// the first that differs from msgid.
QString ResourceString(const char* msgid);

} // namespace korvex
