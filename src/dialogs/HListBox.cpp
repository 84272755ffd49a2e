// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/HListBox.h"

#include <QActionGroup>
#include <QMenu>

#include <algorithm>

namespace korvex {

namespace {

constexpr int MaxMaxLen = 100;

} // namespace

HistoryList::HistoryList(QObject* parent) : QObject(parent) {}

HistoryList::~HistoryList() { clearMenu(); }

void HistoryList::addString(const QString& s)
{
    if (s.isEmpty())
        return;
    const auto same = [&s](const QString& e) { return e.compare(s, Qt::CaseInsensitive) == 0; };
    const qsizetype p =
        std::find_if(m_entries.cbegin(), m_entries.cend(), same) - m_entries.cbegin();
    // clearMenu maps ticked items to entries by position, so it must run while m_entries still
    // matches the items.
    clearMenu();
    // The older spelling goes and s takes first place: Foo, bar plus BAR gives BAR, Foo.
    if (p < m_entries.size())
        m_entries.removeAt(p);
    m_entries.prepend(s);
    // At most one entry can be over the limit here.
    if (m_entries.size() > m_maxLen)
        m_entries.removeLast();
    updateMenu();
}

void HistoryList::clearAll()
{
    clearMenu();
    m_entries.clear();
}

void HistoryList::setMaxLen(int maxLen)
{
    if (maxLen < 1 || maxLen > MaxMaxLen)
        return;
    m_maxLen = maxLen;
    if (m_entries.size() <= maxLen)
        return;
    clearMenu();
    m_entries.resize(maxLen);
    updateMenu();
}

void HistoryList::setMenu(QMenu* menu)
{
    clearMenu();
    m_menu = menu;
    updateMenu();
}

void HistoryList::clearMenu()
{
    m_checkedItem.clear();
    // Items after the separator line up with m_entries, so item i is entry i - first. value yields
    // an empty string past the end.
    const int first = m_hasSeparator ? 1 : 0;
    for (int i = first; i < m_items.size(); ++i) {
        if (m_items[i] && m_items[i]->isChecked())
            m_checkedItem = m_entries.value(i - first);
    }
    // A QPointer is null for an action already deleted elsewhere, and deleting null does nothing.
    for (const QPointer<QAction>& item : std::as_const(m_items))
        delete item.data();
    m_items.clear();
    delete m_group.data();
    m_hasSeparator = false;
}

void HistoryList::updateMenu()
{
    if (!m_menu)
        return;
    // clearMenu has already removed the previous separator, so this tests only the menu's own
    // items.
    if (!m_menu->actions().isEmpty()) {
        m_items.append(m_menu->addSeparator());
        m_hasSeparator = true;
    }
    auto* group = m_radioMenu ? new QActionGroup(m_menu) : nullptr;
    for (int i = 0; i < m_entries.size(); ++i) {
        // A '&' of the entry is shown, not taken as the item's accelerator.
        const QString entry = QString(m_entries[i]).replace(QLatin1Char('&'), QLatin1String("&&"));
        // Index 9 gives caption A, and index 15 gives 10.
        QAction* item =
            m_menu->addAction(QString::number(i + 1, 16).toUpper() + QLatin1Char(' ') + entry);
        if (group) {
            item->setCheckable(true);
            // The tick is restored by an exact, case-sensitive text match.
            item->setChecked(m_entries[i] == m_checkedItem);
            group->addAction(item);
        }
        connect(item, &QAction::triggered, this, [this, item] { menuItemClick(item); });
        m_items.append(item);
    }
    m_group = group;
}

void HistoryList::menuItemClick(QAction* item)
{
    // The item is ticked even outside radio mode, so clearMenu records it. Only in radio mode is
    // the tick shown again after a rebuild.
    item->setCheckable(true);
    item->setChecked(true);
    QString number = item->text().section(QLatin1Char(' '), 0, 0);
    // A '&' in the number is removed before parsing, so "1&0" reads as 16 and is reported as index
    // 15.
    const qsizetype accelerator = number.indexOf(QLatin1Char('&'));
    if (accelerator >= 0)
        number.remove(accelerator, 1);
    bool ok = false;
    const int n = number.toInt(&ok, 16);
    if (ok && n > 0)
        Q_EMIT autoItemClickIndex(m_menu, n - 1);
}

} // namespace korvex
