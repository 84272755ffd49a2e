#include "widgets/FileDialogs.h"

#include <QFileDialog>

namespace korvex {

QStringList DialogNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QStringLiteral("*.*"))
                pattern = u'*';
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters;
}

QString OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                     const QString& filter)
{
    // Qt's own dialog looks the same on every desktop and lets tests answer it.
    return QFileDialog::getOpenFileName(parent, title, folder,
                                        DialogNameFilters(filter).join(QStringLiteral(";;")),
                                        nullptr, QFileDialog::DontUseNativeDialog);
}

QStringList OpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, title, folder,
                                         DialogNameFilters(filter).join(QStringLiteral(";;")),
                                         nullptr, QFileDialog::DontUseNativeDialog);
}

QString SaveFileName(QWidget* parent, const QString& title, const QString& start,
                     const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, start,
                                        DialogNameFilters(filter).join(QStringLiteral(";;")),
                                        nullptr, QFileDialog::DontUseNativeDialog);
}

} // namespace korvex
