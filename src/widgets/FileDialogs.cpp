// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/FileDialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

namespace korvex {

// Parts alternate description and patterns: "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)"
// and "All (*)". A final description with no patterns part after it is dropped by the loop
// condition, and empty patterns between semicolons are skipped.
QStringList DialogNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // In a Qt filter "*.*" needs a dot in the name; "*" also matches names without one.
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
                          const QString& filter, QString* selectedFilter)
{
    // selectedFilter is handed to the dialog as given, so it should match one of the filters as
    // DialogNameFilters writes them.
    return QFileDialog::getOpenFileNames(parent, title, folder,
                                         DialogNameFilters(filter).join(QStringLiteral(";;")),
                                         selectedFilter, QFileDialog::DontUseNativeDialog);
}

QString SaveFileName(QWidget* parent, const QString& title, const QString& start,
                     const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, start,
                                        DialogNameFilters(filter).join(QStringLiteral(";;")),
                                        nullptr, QFileDialog::DontUseNativeDialog);
}

QString SaveFileName(QWidget* parent, const QString& title, const QString& start,
                     const QString& filter, const QString& choiceLabel, const QStringList& choices,
                     int& choice)
{
    // The directory is left empty here and set from start below.
    QFileDialog dialog(parent, title, QString(),
                       DialogNameFilters(filter).join(QStringLiteral(";;")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QFileInfo info(start);
    // A start that is not an existing folder, including a file that does not exist yet, is taken
    // as a file: its folder opens with its name proposed.
    if (info.isDir()) {
        dialog.setDirectory(start);
    } else {
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    auto* box = new QComboBox(&dialog);
    box->setObjectName(QStringLiteral("cbChoice"));
    box->addItems(choices);
    box->setCurrentIndex(choice);
    auto* label = new QLabel(choiceLabel, &dialog);
    label->setBuddy(box);
    // Qt's own dialog lays out its rows in a grid: the choice becomes one more row.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // The label takes column 0 and the box column 1 of a new last row.
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
    }
    // A cancelled dialog leaves choice untouched and returns an empty name.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    choice = box->currentIndex();
    // value(0) yields an empty string if no file is selected.
    return dialog.selectedFiles().value(0);
}

} // namespace korvex
