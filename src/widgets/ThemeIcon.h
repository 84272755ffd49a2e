#pragma once

#include <QIcon>
#include <QString>

namespace korvex {

/// The icon of that freedesktop standard icon name from the desktop's icon theme; breeze
/// stands in when the platform names no theme or only hicolor.
QIcon ThemeIcon(const QString& name);

} // namespace korvex
