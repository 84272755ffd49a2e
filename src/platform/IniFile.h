#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace korvex {

/// A failed write of an INI file; the message names the file.
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

/// An INI file in UTF-8 read like the profile functions do (keys and sections ignore case,
/// enclosing quotes dropped, "0x"/"$" integers; of a key or section given twice the first
/// counts) and written whole, atomically. Writing changes only the lines of the entries
/// written: everything else, also what cannot be understood, is written back as it was read.
/// Bytes that are not valid UTF-8 are kept (see DecodeBytes).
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

    /// Names of all sections, and of all keys of one section, in no particular order.
    QStringList sectionNames() const;
    QStringList keyNames(const QString& section) const;

    /// Stores value so that readString gives it back exactly (line ends become LF).
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void eraseSection(const QString& section);

    /// Writes the whole file through a temporary file renamed over the old one;
    /// throws IniWriteError ("Unable to write to %s" and, on a line of its own, the system's
    /// reason) and leaves the old file whole.
    void save() const;

private:
    struct Data;
    QString m_path;
    std::unique_ptr<Data> m_data;
};

} // namespace korvex
