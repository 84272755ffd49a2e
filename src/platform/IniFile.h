// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "text/Failure.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace korvex {

/// One entry of a section: its key and its value as IniFile::readString gives it.
struct IniEntry {
    QString key;
    QString value;
};

/// An INI file in UTF-8 read like the profile functions do (keys and sections ignore case,
/// enclosing quotes dropped, "0x"/"$" integers; of a key or section given twice the first
/// counts) and written whole, atomically. Writing changes only the lines of the entries
/// written: everything else, also what cannot be understood (a line without '=', a header
/// without its ']' and the lines after it up to the next header), is written back as it was
/// read, except that a multi-line value whose end tag never comes (read as a plain value) gets
/// quotes when a line written after it would end it. Bytes that are not valid UTF-8 are kept
/// (see DecodeBytes).
class IniFile {
public:
    /// Reads path when it exists; an unreadable file reads as empty.
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    /// Decimal, or hexadecimal after "0x" or "$"; anything else gives defaultValue.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    /// True for any non-zero integer.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    /// Names of all sections, in no particular order.
    QStringList sectionNames() const;

    /// Calls take(key, value) for each entry of section in file order, value as readString
    /// gives it; a key given twice comes twice, and the first is the one readString reads.
    /// key is valid during the call only: long lists are read without a string per key.
    void forEachEntry(const QString& section,
                      const std::function<void(QStringView key, QString value)>& take) const;

    /// Stores value so that readString gives it back exactly: CR, LF, zero and the bytes
    /// DecodeBytes keeps included.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    /// Makes entries the whole content of section, in this order: its other lines go, except
    /// the blank and comment lines at its end, and so do later copies of the section.
    void replaceSection(const QString& section, const QList<IniEntry>& entries);

    /// Writes the whole file through a temporary file renamed over the old one; on failure
    /// the old file stays whole.
    [[nodiscard]] Expected<void> save() const;

private:
    struct Data;
    QString m_path;
    std::unique_ptr<Data> m_data;
};

} // namespace korvex
