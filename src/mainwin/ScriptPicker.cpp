// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/ScriptPicker.h"

#include "text/ByteText.h"

#include <QFileInfo>
#include <QSet>

namespace korvex {

namespace {

constexpr int ScriptFontPixels = 13;

// The entry's text: the file name, with bytes that are not valid UTF-8 shown readably.
QString EntryName(const QString& path) { return ReadableText(QFileInfo(path).fileName()); }

} // namespace

ScriptPicker::ScriptPicker(QWidget* parent) : QComboBox(parent)
{
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(ScriptFontPixels);
    setFont(f);
}

// A linear search over the entries, comparing shown names without regard to letter case. The first
// match's index comes back and its stored path is left as it was. For example, with "Sort.awk"
// already present, adding "/x/sort.AWK" returns that entry's index and adds nothing.
int ScriptPicker::AddScriptEntry(const QString& path)
{
    const QString name = EntryName(path);
    for (int i = 0; i < count(); ++i)
        if (QString::compare(itemText(i), name, Qt::CaseInsensitive) == 0)
            return i;
    addItem(name, path);
    return count() - 1;
}

// Keeps the first path of each name, as AddScriptEntry would. The folded names in a set spare a
// search of the picker for every path.
void ScriptPicker::setScripts(const QStringList& paths)
{
    clear();
    QSet<QString> names;
    for (const QString& path : paths) {
        const QString name = EntryName(path);
        const QString folded = name.toCaseFolded();
        if (names.contains(folded))
            continue;
        names.insert(folded);
        addItem(name, path);
    }
}

QString ScriptPicker::selectedPath() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

QStringList ScriptPicker::scriptPaths() const
{
    QStringList paths;
    for (int i = 0; i < count(); ++i)
        paths.append(itemData(i).toString());
    return paths;
}

StringItemList ScriptPicker::entries() const
{
    StringItemList list;
    for (int i = 0; i < count(); ++i)
        list.append({itemText(i), itemData(i)});
    return list;
}

void ScriptPicker::setEntries(const StringItemList& list, int index)
{
    clear();
    for (const StringListItem& entry : list)
        addItem(entry.Text, entry.Data);
    // An index at or past the end selects nothing, so a list that has grown shorter since the
    // index was taken cannot select a stray entry.
    setCurrentIndex(index < count() ? index : -1);
}

} // namespace korvex
