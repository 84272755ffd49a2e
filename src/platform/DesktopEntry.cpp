// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/DesktopEntry.h"

#include <QFile>

namespace korvex {

namespace {

// Maps the character after a backslash. Any other character, a second backslash included, comes
// back as is, so an escaped backslash yields one backslash.
QChar Unescaped(QChar c)
{
    switch (c.unicode()) {
    case u's':
        return u' ';
    case u'n':
        return u'\n';
    case u't':
        return u'\t';
    case u'r':
        return u'\r';
    default:
        return c;
    }
}

} // namespace

QString ReadDesktopEntry(const QString& fileName, const QString& group, const QString& key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString header = u'[' + group + u']';
    bool inGroup = false;
    while (!file.atEnd()) {
        // readLine keeps the line end, and trimmed drops it along with surrounding blanks, so
        // indented headers and keys still match.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Every header switches the group, so a group written twice is searched in both places
            // and the first match wins.
            inGroup = line == header;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The whole text before '=' must equal key, so a localized "Name[fr]" never matches
        // "Name".
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

QString UnescapeDesktopValue(const QString& value)
{
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing after it and is kept as written.
        if (value[i] == u'\\' && i + 1 < value.size())
            result += Unescaped(value[++i]);
        else
            result += value[i];
    }
    return result;
}

} // namespace korvex
