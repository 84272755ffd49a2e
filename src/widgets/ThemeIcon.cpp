#include "widgets/ThemeIcon.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringList>

// Outside any namespace, as the resource's initialiser is.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace korvex {

namespace {

// Some platforms (offscreen among them) search only the resources, and some name no theme;
// themes such as Adwaita lack many of the standard names, which breeze has.
void PrepareIconTheme()
{
    InitIconResources();
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = dir + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
    const QString breeze = QStringLiteral("breeze");
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QStringLiteral("hicolor"))
        QIcon::setThemeName(breeze);
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == u"hicolor")
        QIcon::setFallbackThemeName(breeze);
}

} // namespace

QIcon ThemeIcon(const QString& name)
{
    static const bool prepared = (PrepareIconTheme(), true);
    Q_UNUSED(prepared);
    for (const QString& themed : {name, name + QStringLiteral("-symbolic")}) {
        if (QIcon::hasThemeIcon(themed))
            return QIcon::fromTheme(themed);
    }
    const QString own = QStringLiteral(":/korvex/icons/") + name + QStringLiteral(".svg");
    return QFile::exists(own) ? QIcon(own) : QIcon();
}

} // namespace korvex
