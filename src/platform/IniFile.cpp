#include "platform/IniFile.h"

#include "i18n/Translate.h"
#include "text/ByteText.h"
#include "text/StringUtils.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace korvex {

namespace {

const QByteArray Bom = "\xEF\xBB\xBF";
const QByteArray MultiLineMark = "<<<";

// One line of the file as it was read, or several for a value in multi-line form. Lines are
// only ever rewritten when their entry is written, so what cannot be understood stays as it was.
struct Item {
    QByteArray raw; // without the final line end; inner line ends of a multi-line entry kept
    QByteArray key; // the key as written; empty for any other line
    QByteArray value;
    bool isEntry() const { return !key.isEmpty(); }
};

struct Section {
    QByteArray name;      // as in the header, trimmed; empty for the lines before the first one
    bool readable = true; // false after a header without its ']': kept, never interpreted
    bool erased = false;  // a later copy of a section that was erased
    bool hasHeader = false;
    QList<Item> items;                 // the header first, when there is one
    QHash<QByteArray, qsizetype> keys; // folded key → its first entry in items
};

QByteArray Folded(QByteArrayView name) { return name.toByteArray().toLower(); }

QByteArray Encoded(const QString& text) { return EncodeBytes(text); }

bool IsBlankOrComment(const Item& item)
{
    const QByteArray t = item.raw.trimmed();
    return t.isEmpty() || t.startsWith(';') || t.startsWith('#');
}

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
struct StoredValue {
    QString read; // what the reader finds, before it drops enclosing quotes
    QString written;

    explicit StoredValue(QString v)
    {
        v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        v.replace(u'\r', u'\n');
        if (IsEnclosedInQuotes(v))
            v = u'"' + v + u'"';
        if (v.contains(u'\n')) {
            QString tag = QStringLiteral("END_OF_TEXT");
            for (int n = 1; v.contains(tag, Qt::CaseInsensitive); ++n)
                tag = QStringLiteral("END_OF_TEXT_%1").arg(n);
            written = QStringLiteral("<<<") + tag + u'\n' + v + u'\n' + tag;
        } else if (!v.isEmpty() && (IsIniBlank(v.front()) || IsIniBlank(v.back()) ||
                                    v.startsWith(QStringLiteral("<<<")))) {
            v = u'"' + v + u'"';
            written = v;
        } else {
            written = v;
        }
        read = v;
    }
};

QByteArray WithoutCr(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

struct IniFile::Data {
    bool bom = false;
    QList<Section> sections;
    QHash<QByteArray, QList<qsizetype>> byName; // folded name → readable sections, file order

    void parse(QByteArrayView bytes);
    void addSection(const QByteArray& name, bool readable, const QByteArray& header);
    const Item* find(const QString& section, const QString& key) const;
    Section& sectionForWriting(const QString& name);
    QByteArray text() const;
};

void IniFile::Data::addSection(const QByteArray& name, bool readable, const QByteArray& header)
{
    Section section;
    section.name = name;
    section.readable = readable;
    section.hasHeader = !header.isNull();
    if (section.hasHeader)
        section.items.append(Item{header, {}, {}});
    if (readable)
        byName[Folded(name)].append(sections.size());
    sections.append(std::move(section));
}

void IniFile::Data::parse(QByteArrayView bytes)
{
    if (bytes.startsWith(Bom)) {
        bom = true;
        bytes = bytes.sliced(Bom.size());
    }
    QList<QByteArrayView> lines;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype stop = end < 0 ? bytes.size() : end;
        lines.append(bytes.sliced(start, stop - start));
        start = stop + 1;
    }
    addSection({}, true, QByteArray());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray raw = lines[i].toByteArray();
        const QByteArray t = WithoutCr(raw).trimmed();
        if (t.startsWith('[')) {
            const qsizetype close = t.indexOf(']');
            addSection(close > 0 ? t.sliced(1, close - 1).trimmed() : t, close > 0, raw);
            continue;
        }
        Section& section = sections.last();
        const qsizetype eq = t.indexOf('=');
        const bool comment = t.startsWith(';') || t.startsWith('#');
        const QByteArray key = eq > 0 && !comment ? t.first(eq).trimmed() : QByteArray();
        if (!section.readable || key.isEmpty()) {
            section.items.append(Item{raw, {}, {}});
            continue;
        }
        Item item{raw, key, t.sliced(eq + 1).trimmed()};
        const QByteArray tag = item.value.startsWith(MultiLineMark)
                                   ? item.value.sliced(MultiLineMark.size()).trimmed()
                                   : QByteArray();
        if (!tag.isEmpty()) {
            // A block whose end tag never comes is an ordinary value.
            qsizetype end = i + 1;
            while (end < lines.size() && WithoutCr(lines[end].toByteArray()).trimmed() != tag)
                ++end;
            if (end < lines.size()) {
                QList<QByteArray> inner;
                for (qsizetype j = i + 1; j < end; ++j) {
                    inner.append(WithoutCr(lines[j].toByteArray()));
                    item.raw.append('\n').append(lines[j]);
                }
                item.raw.append('\n').append(lines[end]);
                item.value = inner.join('\n');
                i = end;
            }
        }
        // The first entry of a key is the one read; later ones are kept as they are.
        const QByteArray folded = Folded(key);
        if (!section.keys.contains(folded))
            section.keys.insert(folded, section.items.size());
        section.items.append(std::move(item));
    }
}

const Item* IniFile::Data::find(const QString& section, const QString& key) const
{
    const QByteArray folded = Folded(Encoded(key));
    const auto found = byName.constFind(Folded(Encoded(section)));
    if (found == byName.constEnd())
        return nullptr;
    for (qsizetype s : *found) {
        const Section& sec = sections[s];
        const auto it = sec.keys.constFind(folded);
        if (it != sec.keys.constEnd())
            return &sec.items[*it];
    }
    return nullptr;
}

Section& IniFile::Data::sectionForWriting(const QString& name)
{
    const QByteArray encoded = Encoded(name);
    for (qsizetype s : byName.value(Folded(encoded)))
        if (!sections[s].erased)
            return sections[s];
    // A new section goes to the end, after an empty line.
    Section& last = sections.last();
    if (!last.items.isEmpty() && !last.items.last().raw.trimmed().isEmpty())
        last.items.append(Item{QByteArray(""), {}, {}});
    addSection(encoded, true, '[' + encoded + ']');
    return sections.last();
}

QByteArray IniFile::Data::text() const
{
    QByteArray out;
    if (bom)
        out.append(Bom);
    for (const Section& section : sections) {
        if (section.erased)
            continue;
        for (const Item& item : section.items)
            out.append(item.raw).append('\n');
    }
    return out;
}

IniWriteError::IniWriteError(const QString& message) : std::runtime_error(message.toStdString()) {}

IniFile::IniFile(QString path) : m_path(std::move(path)), m_data(std::make_unique<Data>())
{
    QFile file(m_path);
    m_data->parse(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

IniFile::~IniFile() = default;

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const Item* item = m_data->find(section, key);
    if (!item)
        return defaultValue;
    return DropEnclosingQuotes(DecodeBytes(item->value));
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

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const auto& indices : m_data->byName)
        if (!m_data->sections[indices.first()].erased)
            names.append(DecodeBytes(m_data->sections[indices.first()].name));
    return names;
}

QStringList IniFile::keyNames(const QString& section) const
{
    QStringList names;
    QSet<QByteArray> seen;
    for (qsizetype s : m_data->byName.value(Folded(Encoded(section)))) {
        const Section& sec = m_data->sections[s];
        for (auto it = sec.keys.cbegin(); it != sec.keys.cend(); ++it)
            if (!seen.contains(it.key())) {
                seen.insert(it.key());
                names.append(DecodeBytes(sec.items[it.value()].key));
            }
    }
    return names;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Section& sec = m_data->sectionForWriting(section);
    const QByteArray keyBytes = Encoded(key);
    const StoredValue stored(value);
    Item item{keyBytes + '=' + Encoded(stored.written), keyBytes, Encoded(stored.read)};
    const QByteArray folded = Folded(keyBytes);
    const auto it = sec.keys.constFind(folded);
    if (it != sec.keys.constEnd()) {
        sec.items[*it] = std::move(item);
        return;
    }
    // After the last line that is not blank or a comment: those belong to what follows.
    qsizetype at = sec.items.size();
    while (at > (sec.hasHeader ? 1 : 0) && IsBlankOrComment(sec.items[at - 1]))
        --at;
    sec.items.insert(at, std::move(item));
    sec.keys.insert(folded, at);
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
    // The first copy keeps its place, its header and the blank and comment lines at its end,
    // which belong to what follows; later copies go.
    bool first = true;
    for (qsizetype s : m_data->byName.value(Folded(Encoded(section)))) {
        Section& sec = m_data->sections[s];
        if (!first) {
            sec.erased = true;
            continue;
        }
        first = false;
        qsizetype end = sec.items.size();
        while (end > (sec.hasHeader ? 1 : 0) && IsBlankOrComment(sec.items[end - 1]))
            --end;
        sec.items.remove(sec.hasHeader ? 1 : 0, end - (sec.hasHeader ? 1 : 0));
        sec.keys.clear();
    }
}

void IniFile::save() const
{
    const QByteArray text = m_data->text();
    QSaveFile file(m_path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    if (!written)
        throw IniWriteError(FormatText(ResourceString("Unable to write to %s"), {m_path}) + u'\n' +
                            file.errorString());
}

} // namespace korvex
