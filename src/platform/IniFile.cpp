#include "platform/IniFile.h"

#include "i18n/Translate.h"
#include "text/StringUtils.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

// Texts are UTF-8 both in the file and in our calls: no conversion layer needed.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace korvex {

struct IniFile::Data {
    // UTF-8, one value a key, values with line breaks kept in multi-line form.
    CSimpleIniA ini{true, false, true};

    QByteArray text() const;
};

namespace {

using Names = CSimpleIniA::TNamesDepend;

// The profile functions drop one pair of single or double quotes around the whole value.
bool IsEnclosedInQuotes(const QString& v)
{
    return v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
}

QString DropEnclosingQuotes(const QString& v)
{
    return IsEnclosedInQuotes(v) ? v.mid(1, v.size() - 2) : v;
}

// Only hexadecimal digits, at most 32 bits: no second prefix, sign or blank.
uint HexDigitsToUInt(QStringView digits, bool& ok)
{
    const auto isHexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f');
    };
    ok = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), isHexDigit);
    return ok ? digits.toUInt(&ok, 16) : 0;
}

bool IsIniBlank(QChar c) { return c == u' ' || c == u'\t'; }

// A value as written after "key=", so that reading gives it back: enclosing quotes, blanks
// around it and a leading "<<<" would be lost or misread bare, so such a value gets one more
// pair of quotes; a value with line breaks becomes a multi-line block whose end tag occurs
// nowhere inside it. The reader turns every line end into LF, so CR LF and CR become LF.
QString StoredValue(QString v)
{
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    v.replace(u'\r', u'\n');
    if (IsEnclosedInQuotes(v))
        v = u'"' + v + u'"';
    if (v.contains(u'\n')) {
        QString tag = QStringLiteral("END_OF_TEXT");
        for (int n = 1; v.contains(tag, Qt::CaseInsensitive); ++n)
            tag = QStringLiteral("END_OF_TEXT_%1").arg(n);
        return QStringLiteral("<<<") + tag + u'\n' + v + u'\n' + tag;
    }
    if (!v.isEmpty() &&
        (IsIniBlank(v.front()) || IsIniBlank(v.back()) || v.startsWith(QStringLiteral("<<<"))))
        return u'"' + v + u'"';
    return v;
}

Names InLoadOrder(Names names)
{
    names.sort(CSimpleIniA::Entry::LoadOrder());
    return names;
}

QStringList ToStringList(const Names& names)
{
    QStringList list;
    for (const auto& e : names)
        list.append(QString::fromUtf8(e.pItem));
    return list;
}

void AppendComment(QByteArray& out, const char* comment)
{
    if (comment)
        out.append(comment).append('\n');
}

} // namespace

IniWriteError::IniWriteError(const QString& message) : std::runtime_error(message.toStdString()) {}

IniFile::IniFile(QString path) : m_path(std::move(path)), m_data(std::make_unique<Data>())
{
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (m_data->ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) < 0)
            m_data->ini.Reset();
    }
}

IniFile::~IniFile() = default;

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const char* value =
        m_data->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    if (!value)
        return defaultValue;
    return DropEnclosingQuotes(QString::fromUtf8(value));
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = static_cast<int>(HexDigitsToUInt(QStringView(text).mid(2), ok));
    else if (text.startsWith(u'$'))
        value = static_cast<int>(HexDigitsToUInt(QStringView(text).mid(1), ok));
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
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

QStringList IniFile::sectionNames() const
{
    Names names;
    m_data->ini.GetAllSections(names);
    return ToStringList(names);
}

QStringList IniFile::keyNames(const QString& section) const
{
    Names names;
    m_data->ini.GetAllKeys(section.toUtf8().constData(), names);
    return ToStringList(names);
}

void IniFile::eraseSection(const QString& section)
{
    m_data->ini.Delete(section.toUtf8().constData(), nullptr);
}

// Written here rather than by the library, whose fixed multi-line end tag may occur in a value.
QByteArray IniFile::Data::text() const
{
    QByteArray out;
    Names sections;
    ini.GetAllSections(sections);
    sections = InLoadOrder(sections);
    // Keys before the first section belong to the section without a name, which comes first.
    const auto unnamed = std::find_if(sections.begin(), sections.end(),
                                      [](const auto& e) { return *e.pItem == '\0'; });
    if (unnamed != sections.end())
        sections.splice(sections.begin(), sections, unnamed);
    for (const auto& section : sections) {
        if (!out.isEmpty())
            out.append('\n');
        AppendComment(out, section.pComment);
        if (*section.pItem)
            out.append('[').append(section.pItem).append("]\n");
        Names keys;
        ini.GetAllKeys(section.pItem, keys);
        for (const auto& key : InLoadOrder(keys)) {
            AppendComment(out, key.pComment);
            const QString value = QString::fromUtf8(ini.GetValue(section.pItem, key.pItem, ""));
            out.append(key.pItem).append('=').append(StoredValue(value).toUtf8()).append('\n');
        }
    }
    return out;
}

void IniFile::save() const
{
    const QByteArray text = m_data->text();
    QSaveFile file(m_path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    if (!written)
        throw IniWriteError(FormatText(ResourceString("Unable to write to %s"), {m_path}));
}

} // namespace korvex
