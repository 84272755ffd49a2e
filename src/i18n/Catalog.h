#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace korvex {

/// A GNU gettext message catalog (.mo file, little-endian, revision 0) declared as UTF-8.
/// A damaged catalog, or one whose header names another character set, holds no messages.
class MoCatalog {
public:
    /// Takes the messages of a .mo file; false, leaving the catalog empty, when the data is
    /// no usable catalog.
    bool load(const QByteArray& data);

    /// The translation of the UTF-8 text msgid; a null string when the catalog has none.
    QString translate(const QByteArray& msgid) const;

    /// The original texts of the translated messages (the header excluded).
    QList<QByteArray> messageIds() const { return m_messages.keys(); }

    bool isEmpty() const { return m_messages.isEmpty(); }

private:
    QHash<QByteArray, QByteArray> m_messages;
};

} // namespace korvex
