#include "mainwin/ScriptPicker.h"

#include <QFileInfo>

namespace korvex {

namespace {
constexpr int ScriptFontPixels = 13;
}

ScriptPicker::ScriptPicker(QWidget* parent) : QComboBox(parent)
{
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(ScriptFontPixels);
    setFont(f);
}

int ScriptPicker::AddScriptEntry(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    for (int i = 0; i < count(); ++i)
        if (QString::compare(itemText(i), name, Qt::CaseInsensitive) == 0)
            return i;
    addItem(name, path);
    return count() - 1;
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
    setCurrentIndex(index < count() ? index : -1);
}

} // namespace korvex
