// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

namespace korvex {

/// A GNU gettext message catalog (.mo file, little-endian, revision 0) declared as UTF-8.
/// A damaged catalog, or one whose header names another character set, holds no messages.
class MoCatalog {
public:
    /// Takes the messages of a .mo file, keeping data (shared, not copied) as they point into
    /// it; false, leaving the catalog empty, when the data is no usable catalog.
    bool load(const QByteArray& data);

    /// The translation of the UTF-8 text msgid; a null string when the catalog has none.
    QString translate(const QByteArray& msgid) const;

    /// The original texts of the translated messages (the header excluded).
    QList<QByteArray> messageIds() const;

    bool isEmpty() const { return m_messages.isEmpty(); }

private:
    // Views into m_data: entries that share a string cost no copy of it.
    QByteArray m_data;
    QHash<QByteArrayView, QByteArrayView> m_messages;
};

} // namespace korvex
