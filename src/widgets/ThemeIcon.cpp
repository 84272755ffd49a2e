#include "widgets/ThemeIcon.h"

#include <QStandardPaths>
#include <QStringList>

namespace korvex {

namespace {

// Some platforms (offscreen among them) search only the resources, and some name no theme.
void PrepareIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = dir + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QStringLiteral("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
}

} // namespace

QIcon ThemeIcon(const QString& name)
{
    static const bool prepared = (PrepareIconTheme(), true);
    Q_UNUSED(prepared);
    return QIcon::fromTheme(name);
}

} // namespace korvex
