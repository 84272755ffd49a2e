// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace korvex {

/// A most-recent-first list of texts mirrored into a menu: every entry becomes an item captioned
/// with its number in hexadecimal (1 … F, 10, 11 …) and the entry, after the menu's own items
/// and a separator; a click reports the entry's index.
class HistoryList : public QObject {
    Q_OBJECT
public:
    explicit HistoryList(QObject* parent = nullptr);
    ~HistoryList() override;

    const QStringList& entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }

    /// Puts s first (the entry equal to it without regard to case goes), keeps at most MaxLen
    /// entries and rebuilds the menu; an empty s changes nothing.
    void addString(const QString& s);

    /// Removes every entry and the items and separator it added to the menu.
    void clearAll();

    int maxLen() const { return m_maxLen; }
    /// Values below 1 or above 100 are ignored; extra entries are dropped from the end and the
    /// menu is rebuilt.
    void setMaxLen(int maxLen);

    /// Mirrors the entries into menu, after the items it has now.
    void setMenu(QMenu* menu);

    /// Items become radio items whose ticked entry survives rebuilding; takes effect at the
    /// next rebuild.
    void setRadioMenu(bool radio) { m_radioMenu = radio; }

Q_SIGNALS:
    /// The item of the entry at index was clicked; menu is the mirrored menu.
    void autoItemClickIndex(QMenu* menu, int index);

private:
    void clearMenu();
    void updateMenu();
    void menuItemClick(QAction* item);

    QStringList m_entries;
    QPointer<QMenu> m_menu;
    QList<QPointer<QAction>> m_items; // the separator first when there is one
    QPointer<QActionGroup> m_group;
    int m_maxLen = 15;
    bool m_radioMenu = false;
    QString m_checkedItem;
    bool m_hasSeparator = false;
};

} // namespace korvex
