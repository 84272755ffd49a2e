// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "i18n/Catalog.h"

#include <QtEndian>

namespace korvex {

namespace {

constexpr quint32 MoMagic = 0x950412de;
constexpr qsizetype HeaderSize = 28;

// Little-endian 32-bit word at pos; the caller has checked the bounds.
quint32 Word(const QByteArray& data, quint64 pos)
{
    return qFromLittleEndian<quint32>(data.constData() + pos);
}

// The string described by the table entry at pos (length, offset), or false when the entry or
// the string lies outside the data.
bool StringAt(const QByteArray& data, quint64 pos, QByteArrayView& out)
{
    const auto size = static_cast<quint64>(data.size());
    if (pos + 8 > size)
        return false;
    const quint64 length = Word(data, pos);
    const quint64 offset = Word(data, pos + 4);
    if (offset + length > size)
        return false;
    out =
        QByteArrayView(data).sliced(static_cast<qsizetype>(offset), static_cast<qsizetype>(length));
    return true;
}

// A plural entry holds its forms separated by zero bytes; a singular look-up sees the first.
QByteArrayView FirstForm(QByteArrayView s)
{
    const qsizetype zero = s.indexOf('\0');
    return zero < 0 ? s : s.first(zero);
}

bool DeclaresUtf8(QByteArrayView header)
{
    for (const QByteArray& line : header.toByteArray().split('\n')) {
        if (!line.toLower().startsWith("content-type:"))
            continue;
        const qsizetype p = line.toLower().indexOf("charset=");
        if (p < 0)
            return false;
        return line.mid(p + 8).trimmed().toUpper() == "UTF-8";
    }
    return false;
}

} // namespace

bool MoCatalog::load(const QByteArray& data)
{
    m_messages.clear();
    m_data.clear();
    if (data.size() < HeaderSize || Word(data, 0) != MoMagic || (Word(data, 4) >> 16) != 0)
        return false;
    // Every message goes into a hash table of our own, so the file's table is not needed.
    const quint64 count = Word(data, 8);
    const quint64 originals = Word(data, 12);
    const quint64 translations = Word(data, 16);
    const auto size = static_cast<quint64>(data.size());
    if (originals + count * 8 > size || translations + count * 8 > size)
        return false;

    QHash<QByteArrayView, QByteArrayView> messages;
    messages.reserve(static_cast<qsizetype>(count));
    bool utf8 = false;
    for (quint64 i = 0; i < count; ++i) {
        QByteArrayView original;
        QByteArrayView translation;
        if (!StringAt(data, originals + i * 8, original) ||
            !StringAt(data, translations + i * 8, translation))
            return false;
        if (original.isEmpty()) {
            utf8 = DeclaresUtf8(translation);
            continue;
        }
        const QByteArrayView text = FirstForm(translation);
        if (!text.isEmpty())
            messages.insert(FirstForm(original), text);
    }
    if (!utf8)
        return false;
    m_data = data;
    m_messages = std::move(messages);
    return true;
}

QString MoCatalog::translate(const QByteArray& msgid) const
{
    const auto it = m_messages.constFind(QByteArrayView(msgid));
    return it == m_messages.cend() ? QString() : QString::fromUtf8(*it);
}

QList<QByteArray> MoCatalog::messageIds() const
{
    QList<QByteArray> ids;
    ids.reserve(m_messages.size());
    for (auto it = m_messages.cbegin(); it != m_messages.cend(); ++it)
        ids.append(it.key().toByteArray());
    return ids;
}

} // namespace korvex
