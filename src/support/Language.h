#pragma once

#include <QString>
#include <QStringList>

namespace korvex {

/// Chooses the user-interface language from the program options (arguments without the
/// program's own path), the language file or the system, and loads its catalogs.
/// Runs once, before the application object exists.
void InitLanguage(const QString& subfolder, const QString& languageFileName,
                  const QStringList& resourceDomains, const QStringList& arguments);

} // namespace korvex
