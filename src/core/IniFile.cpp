/*
 * Reads and writes an INI settings file through SimpleIni. The constructor loads the whole file
 * into memory, and nothing goes back to disk until save. Every read passes through readString,
 * which drops one pair of enclosing quotes; readInteger and readBool build on it. Writes build on
 * writeString the same way. A file that cannot be opened or parsed leaves the store empty, while a
 * failed save throws IniWriteError.
 */
#include "core/IniFile.h"

#include "core/StringUtils.h"
#include "support/Translate.h"

#include <QFile>
#include <QSaveFile>

// Texts are UTF-8 both in the file and in our calls: no conversion layer needed.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace korvex {

// Keeps the SimpleIni object behind the class, so only this file includes SimpleIni.
struct IniFile::Data {
    // UTF-8, one value a key, values with line breaks kept in multi-line form.
    CSimpleIniA ini{true, false, true};
};

namespace {

// The profile functions drop one pair of single or double quotes around the whole value.
QString DropEnclosingQuotes(const QString& v)
{
    // Both ends must hold the same quote: "'a\"" keeps its quotes, and a lone quote is too short
    // to strip.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

IniWriteError::IniWriteError(const QString& message) : std::runtime_error(message.toStdString())
{
}

IniFile::IniFile(QString path) : m_path(std::move(path)), m_data(std::make_unique<Data>())
{
    // Saved lines read "key=value", with no spaces around the equals sign.
    m_data->ini.SetSpaces(false);
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // On a parse error, Reset throws away whatever was partly read, so the object starts empty
        // instead of half-filled.
        if (m_data->ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) < 0)
            m_data->ini.Reset();
    }
}

IniFile::~IniFile() = default;

QString IniFile::readString(const QString& section, const QString& key,
                           const QString& defaultValue) const
{
    // A null default tells a missing key apart from an empty value, so only a missing key yields
    // defaultValue.
    const char* value =
        m_data->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    if (!value)
        return defaultValue;
    return DropEnclosingQuotes(QString::fromUtf8(value));
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    // A missing key comes back as an empty string, which fails every parse below and so returns
    // defaultValue.
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    int value = 0;
    // "0x1F" and "$1F" both give 31. Hex is read unsigned and then cast, so "0xFFFFFFFF" gives -1.
    if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = static_cast<int>(text.mid(2).toUInt(&ok, 16));
    else if (text.startsWith(u'$'))
        value = static_cast<int>(text.mid(1).toUInt(&ok, 16));
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any nonzero number is true. A word such as "true" is not a number, so it gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    m_data->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(),
                         value.toUtf8().constData());
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeInteger(section, key, value ? 1 : 0);
}

void IniFile::eraseSection(const QString& section)
{
    // A null key makes Delete remove the whole section with all its keys.
    m_data->ini.Delete(section.toUtf8().constData(), nullptr);
}

void IniFile::save() const
{
    std::string text;
    QSaveFile file(m_path);
    // Each step runs only if the one before it succeeded. Without commit, QSaveFile discards its
    // temporary file and leaves the old file untouched.
    const bool written = m_data->ini.Save(text) >= 0 && file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) ==
                             static_cast<qint64>(text.size()) &&
                         file.commit();
    if (!written)
        throw IniWriteError(FormatText(ResourceString("Unable to write to %s"), {m_path}));
}

} // namespace korvex
