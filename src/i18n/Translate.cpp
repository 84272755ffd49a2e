// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "i18n/Translate.h"

#include "i18n/Catalog.h"
#include "i18n/CatalogStore.h"

#include <QHash>
#include <QLocale>

#include <mutex>

namespace korvex {

namespace {

// Catalogs are loaded on first use of their domain; the lock lets any thread translate.
struct Catalogs {
    // Guards every field below; each public function holds it for the whole of its work.
    std::mutex mutex;
    QString language;
    QString folder; // where locale/ is looked for on disk
    // One catalog per domain, kept even when empty, so a domain without a catalog is searched for
    // on disk only once per language.
    QHash<QByteArray, MoCatalog> loaded;
    QStringList resourceDomains{QStringLiteral("default")};
};

// A function-local static is built on first use, thread-safely, whatever the order of static
// initialisation.
Catalogs& State()
{
    static Catalogs state;
    return state;
}

QString CatalogPath(const QString& code, const QByteArray& domain)
{
    // For code "de_DE" and domain "units" this gives "locale/de_DE/LC_MESSAGES/units.mo".
    return QStringLiteral("locale/") + code + QStringLiteral("/LC_MESSAGES/") +
           QString::fromLatin1(domain) + QStringLiteral(".mo");
}

MoCatalog LoadCatalog(const QString& folder, const QString& code, const QByteArray& domain)
{
    MoCatalog catalog;
    if (code.isEmpty())
        return catalog;
    std::optional<QByteArray> data = ReadCatalogData(folder, CatalogPath(code, domain));
    // Falls back to the first two characters only when no file was found at all, e.g. "de_DE" then
    // "de"; a catalog that was found but fails to load gets no fallback.
    if (!data && code.size() > 2)
        data = ReadCatalogData(folder, CatalogPath(code.left(2), domain));
    if (data)
        catalog.load(*data);
    return catalog;
}

// The caller holds the lock.
const MoCatalog& CatalogOf(Catalogs& state, const QByteArray& domain)
{
    auto it = state.loaded.find(domain);
    if (it == state.loaded.end())
        it = state.loaded.insert(domain, LoadCatalog(state.folder, state.language, domain));
    return *it;
}

QString Lookup(const QByteArray& domain, const QByteArray& msgid)
{
    Catalogs& state = State();
    const std::lock_guard lock(state.mutex);
    return CatalogOf(state, domain).translate(msgid);
}

} // namespace

void UseLanguage(const QString& code, const QString& catalogFolder)
{
    QString language = code;
    if (language.isEmpty()) {
        // With LANG "de_DE.UTF-8" the code becomes "de_DE"; an explicit code is used as given, dot
        // and all.
        language = qEnvironmentVariable("LANG");
        if (language.isEmpty())
            language = QLocale::system().name();
        const qsizetype dot = language.indexOf(u'.');
        if (dot >= 0)
            language.truncate(dot);
    }
    Catalogs& state = State();
    const std::lock_guard lock(state.mutex);
    state.language = language;
    state.folder = catalogFolder;
    // Dropping the loaded catalogs makes each domain load again under the new language and folder.
    state.loaded.clear();
}

QString GetCurrentLanguage()
{
    Catalogs& state = State();
    const std::lock_guard lock(state.mutex);
    return state.language;
}

bool HasCatalog(const char* domain)
{
    Catalogs& state = State();
    const std::lock_guard lock(state.mutex);
    return !CatalogOf(state, domain).isEmpty();
}

void AddDomainForResourceString(const QString& domain)
{
    Catalogs& state = State();
    const std::lock_guard lock(state.mutex);
    if (!state.resourceDomains.contains(domain))
        state.resourceDomains.append(domain);
}

QStringList ResourceStringDomains()
{
    Catalogs& state = State();
    const std::lock_guard lock(state.mutex);
    // Returns a copy, so ResourceString can walk the list without holding the lock that each
    // Lookup takes again; std::mutex is not recursive.
    return state.resourceDomains;
}

QString gettext(const char* msgid) { return dgettext("default", msgid); }

QString dgettext(const char* domain, const char* msgid)
{
    const QString translation = Lookup(domain, msgid);
    // Only a null string means there is no translation.
    return translation.isNull() ? QString::fromUtf8(msgid) : translation;
}

QString dgettext(const char* domain, const QString& msgid)
{
    const QString translation = Lookup(domain, msgid.toUtf8());
    return translation.isNull() ? msgid : translation;
}

QString ResourceString(const char* msgid)
{
    const QString english = QString::fromUtf8(msgid);
    for (const QString& domain : ResourceStringDomains()) {
        const QString translation = Lookup(domain.toUtf8(), msgid);
        // A translation equal to the English text is passed over, so a later domain can still
        // supply a different one.
        if (!translation.isNull() && translation != english)
            return translation;
    }
    return english;
}

} // namespace korvex
