// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/IniFile.h"

#include "platform/FileUtils.h"
#include "text/ByteText.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <vector>

namespace korvex {

namespace {

constexpr QByteArrayView Bom("\xEF\xBB\xBF");
constexpr QByteArrayView MultiLineMark("<<<");

// One line of the file as it was read, or several for a value in multi-line form. Lines are
// only rewritten when their entry is written, so what cannot be understood stays as it was.
// Views point into the file's bytes, or into own when the item was written or joined: a long
// list then costs no allocation per line.
struct Item {
    QByteArray own;
    QByteArrayView raw; // without the last line end; inner line ends of a block kept
    QByteArrayView key; // empty for anything but an entry
    QByteArrayView value;
    // Opens a multi-line block whose end tag never comes, so that it reads as a plain value.
    bool unended = false;

    bool isEntry() const { return !key.isEmpty(); }
};

struct Section {
    QByteArrayView name;  // as in the header, trimmed; empty before the first header
    bool readable = true; // false after a header without its ']': kept, never interpreted
    bool hasHeader = false;
    QList<Item> items; // the header first, when there is one

    // The first entry of key, or -1. Sections that are long are lists, read whole with
    // forEachEntry() and written whole, so a search is cheaper than keeping an index.
    qsizetype find(QByteArrayView key) const;
    qsizetype firstBody() const { return hasHeader ? 1 : 0; }
    // Where the blank and comment lines at the end begin: they belong to what follows.
    qsizetype tail() const;
};

// Section names ignore letter case, as far as ASCII goes.
QByteArray Folded(QByteArrayView name) { return name.toByteArray().toLower(); }

QByteArrayView Trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\r'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r'))
        v.chop(1);
    return v;
}

bool IsBlankOrComment(QByteArrayView raw)
{
    const QByteArrayView t = Trimmed(raw);
    return t.isEmpty() || t.front() == ';' || t.front() == '#';
}

bool SameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

qsizetype Section::find(QByteArrayView key) const
{
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].isEntry() && SameName(items[i].key, key))
            return i;
    return -1;
}

qsizetype Section::tail() const
{
    qsizetype at = items.size();
    while (at > firstBody() && IsBlankOrComment(items[at - 1].raw))
        --at;
    return at;
}

// An entry line as written: the views point into its own bytes.
Item WrittenItem(const QString& key, const QString& value);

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

// What the reader trims from a value's ends.
bool IsTrimmed(QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; }

// A value as written after "key=", so that reading gives it back exactly: enclosing quotes,
// blanks or CR around it and a leading "<<<" would be lost or misread bare, so such a value gets
// one more pair of quotes; a value with line breaks becomes a multi-line block whose end tag
// occurs nowhere inside it. The reader drops one CR at the end of each line of a block, as
// files edited elsewhere end lines with CR LF, so a line ending in CR gets one more.
struct StoredValue {
    QString read; // what the reader finds, before it drops enclosing quotes
    QString written;
    bool multiLine = false;

    explicit StoredValue(QString v)
    {
        if (IsEnclosedInQuotes(v))
            v = u'"' + v + u'"';
        if (v.contains(u'\n')) {
            QString tag = QStringLiteral("END_OF_TEXT");
            for (int n = 1; v.contains(tag, Qt::CaseInsensitive); ++n)
                tag = QStringLiteral("END_OF_TEXT_%1").arg(n);
            QString lines = v;
            if (lines.contains(u'\r')) {
                lines.replace(QStringLiteral("\r\n"), QStringLiteral("\r\r\n"));
                if (lines.endsWith(u'\r'))
                    lines.append(u'\r');
            }
            written = QStringLiteral("<<<") + tag + u'\n' + lines + u'\n' + tag;
            multiLine = true;
        } else if (!v.isEmpty() && (IsTrimmed(v.front()) || IsTrimmed(v.back()) ||
                                    v.startsWith(QStringLiteral("<<<")))) {
            v = u'"' + v + u'"';
            written = v;
        } else {
            written = v;
        }
        read = v;
    }
};

Item WrittenItem(const QString& key, const QString& value)
{
    const StoredValue stored(value);
    const QByteArray k = EncodeBytes(key);
    const QByteArray written = EncodeBytes(stored.written);
    Item item;
    // Key, '=' and the written value; then the value as read when that differs.
    item.own = k + '=' + written;
    if (stored.multiLine)
        item.own.append(EncodeBytes(stored.read));
    const QByteArrayView all(item.own);
    item.raw = all.first(k.size() + 1 + written.size());
    item.key = all.first(k.size());
    item.value = stored.multiLine ? all.sliced(item.raw.size()) : all.sliced(k.size() + 1);
    return item;
}

// An unended block's line written as a quoted value, which reads the same.
QByteArray QuotedLine(const Item& item)
{
    return item.key.toByteArray() + "=\"" + item.value.toByteArray() + '"';
}

} // namespace

struct IniFile::Data {
    QByteArray bytes;
    bool bom = false;
    QList<Section> sections;
    QHash<QByteArray, QList<qsizetype>> byName; // folded name → readable sections, file order
    bool hasUnended = false;

    void parse();
    void addSection(QByteArrayView name, bool readable, QByteArrayView header);
    Section& sectionForWriting(const QString& name);
    // The unended blocks to write as quoted values, with their lines.
    QHash<const Item*, QByteArray> unendedToQuote() const;
    QByteArray text() const;
};

void IniFile::Data::addSection(QByteArrayView name, bool readable, QByteArrayView header)
{
    Section section;
    section.name = name;
    section.readable = readable;
    section.hasHeader = !header.isNull();
    if (section.hasHeader)
        section.items.append(Item{{}, header, {}, {}});
    if (readable)
        byName[Folded(name)].append(sections.size());
    sections.append(std::move(section));
}

void IniFile::Data::parse()
{
    QByteArrayView rest(bytes);
    if (rest.startsWith(Bom)) {
        bom = true;
        rest = rest.sliced(Bom.size());
    }
    QList<QByteArrayView> lines;
    for (qsizetype start = 0; start < rest.size();) {
        const qsizetype end = rest.indexOf('\n', start);
        const qsizetype stop = end < 0 ? rest.size() : end;
        lines.append(rest.sliced(start, stop - start));
        start = stop + 1;
    }
    addSection({}, true, {});
    // Where a line's text comes next: the first line of each text, and after each line the next
    // one of the same text. Built at the first block, so that finding an end tag costs no scan
    // of the lines after it and a file of blocks without their ends is read in linear time.
    QHash<QByteArrayView, qsizetype> nextOf; // moves on as the reading does
    std::vector<qsizetype> sameAfter;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView raw = lines[i];
        const QByteArrayView t = Trimmed(raw);
        if (t.startsWith('[')) {
            const qsizetype close = t.indexOf(']');
            addSection(close > 0 ? Trimmed(t.sliced(1, close - 1)) : t, close > 0, raw);
            continue;
        }
        Section& section = sections.last();
        const qsizetype eq = t.indexOf('=');
        const QByteArrayView key = eq > 0 ? Trimmed(t.first(eq)) : QByteArrayView();
        if (!section.readable || key.isEmpty() || IsBlankOrComment(t)) {
            section.items.append(Item{{}, raw, {}, {}});
            continue;
        }
        Item item{{}, raw, key, Trimmed(t.sliced(eq + 1))};
        const QByteArrayView tag = item.value.startsWith(MultiLineMark)
                                       ? Trimmed(item.value.sliced(MultiLineMark.size()))
                                       : QByteArrayView();
        qsizetype end = lines.size();
        if (!tag.isEmpty()) {
            if (sameAfter.empty()) {
                sameAfter.resize(std::size_t(lines.size()));
                nextOf.reserve(lines.size());
                for (qsizetype j = lines.size() - 1; j >= 0; --j) {
                    // A text not seen yet starts at 0, which no later line has.
                    qsizetype& first = nextOf[Trimmed(lines[j])];
                    sameAfter[std::size_t(j)] = first > j ? first : -1;
                    first = j;
                }
            }
            const auto found = nextOf.find(tag);
            if (found != nextOf.end()) {
                while (*found >= 0 && *found <= i)
                    *found = sameAfter[std::size_t(*found)];
                if (*found >= 0)
                    end = *found;
            }
        }
        item.unended = !tag.isEmpty() && end == lines.size();
        hasUnended = hasUnended || item.unended;
        if (!tag.isEmpty() && end < lines.size()) {
            QList<QByteArrayView> inner;
            for (qsizetype j = i + 1; j < end; ++j)
                inner.append(lines[j].endsWith('\r') ? lines[j].chopped(1) : lines[j]);
            for (const QByteArrayView line : inner)
                item.own.append(line).append('\n');
            item.own.chop(inner.isEmpty() ? 0 : 1);
            item.value = item.own;
            item.raw =
                QByteArrayView(raw.data(), lines[end].data() + lines[end].size() - raw.data());
            i = end;
        }
        section.items.append(std::move(item));
    }
}

Section& IniFile::Data::sectionForWriting(const QString& name)
{
    const QByteArray encoded = EncodeBytes(name);
    const auto found = byName.constFind(Folded(encoded));
    if (found != byName.constEnd())
        return sections[found->first()];
    // A new section goes to the end, after an empty line.
    Section& last = sections.last();
    if (!last.items.isEmpty() && !Trimmed(last.items.last().raw).isEmpty())
        last.items.append(Item{{}, QByteArrayView(""), {}, {}});
    Item header;
    header.own = '[' + encoded + ']';
    header.raw = header.own;
    Section section;
    section.readable = true;
    section.hasHeader = true;
    section.items.append(std::move(header));
    section.name = QByteArrayView(section.items[0].own).sliced(1, encoded.size());
    byName[Folded(encoded)].append(sections.size());
    sections.append(std::move(section));
    return sections.last();
}

QHash<const Item*, QByteArray> IniFile::Data::unendedToQuote() const
{
    QHash<const Item*, QByteArray> quoted;
    if (!hasUnended)
        return quoted;
    // From the end: the lines after each item as they will be written.
    QSet<QByteArrayView> later;
    const auto addLines = [&later](QByteArrayView text) {
        for (qsizetype start = 0; start <= text.size();) {
            const qsizetype end = text.indexOf('\n', start);
            const qsizetype stop = end < 0 ? text.size() : end;
            later.insert(Trimmed(text.sliced(start, stop - start)));
            start = stop + 1;
        }
    };
    for (auto s = sections.crbegin(); s != sections.crend(); ++s) {
        for (auto item = s->items.crbegin(); item != s->items.crend(); ++item) {
            if (item->unended &&
                later.contains(Trimmed(item->value.sliced(MultiLineMark.size())))) {
                addLines(*quoted.insert(&*item, QuotedLine(*item)));
                continue;
            }
            addLines(item->raw);
        }
    }
    return quoted;
}

QByteArray IniFile::Data::text() const
{
    // A block left without its end reads as a plain value; when a line written since would end
    // it, it is written in quotes, which read the same, so that it cannot swallow what follows.
    const QHash<const Item*, QByteArray> quoted = unendedToQuote();
    qsizetype size = bom ? Bom.size() : 0;
    for (const Section& section : sections)
        for (const Item& item : section.items)
            size += item.raw.size() + 1;
    QByteArray out;
    out.reserve(size + 2 * quoted.size());
    if (bom)
        out.append(Bom);
    for (const Section& section : sections) {
        for (const Item& item : section.items) {
            const auto q = quoted.constFind(&item);
            out.append(q == quoted.constEnd() ? item.raw : QByteArrayView(*q)).append('\n');
        }
    }
    return out;
}

IniFile::IniFile(QString path) : m_path(std::move(path)), m_data(std::make_unique<Data>())
{
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly))
        m_data->bytes = file.readAll();
    m_data->parse();
}

IniFile::~IniFile() = default;

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const QByteArray k = EncodeBytes(key);
    for (qsizetype s : m_data->byName.value(Folded(EncodeBytes(section)))) {
        const Section& sec = m_data->sections[s];
        const qsizetype i = sec.find(k);
        if (i >= 0)
            return DropEnclosingQuotes(DecodeBytes(sec.items[i].value));
    }
    return defaultValue;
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
        names.append(DecodeBytes(m_data->sections[indices.first()].name));
    return names;
}

void IniFile::forEachEntry(const QString& section,
                           const std::function<void(QStringView key, QString value)>& take) const
{
    QString key;
    for (qsizetype s : m_data->byName.value(Folded(EncodeBytes(section)))) {
        for (const Item& item : m_data->sections[s].items) {
            if (!item.isEntry())
                continue;
            // Keys are short and mostly ASCII: one buffer serves them all.
            if (std::all_of(item.key.begin(), item.key.end(), [](char c) { return c > 0; })) {
                key.resize(item.key.size());
                std::copy(item.key.begin(), item.key.end(), key.begin());
            } else {
                key = DecodeBytes(item.key);
            }
            take(key, DropEnclosingQuotes(DecodeBytes(item.value)));
        }
    }
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Section& sec = m_data->sectionForWriting(section);
    Item item = WrittenItem(key, value);
    const qsizetype i = sec.find(item.key);
    if (i >= 0)
        sec.items[i] = std::move(item);
    else
        sec.items.insert(sec.tail(), std::move(item));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeInteger(section, key, value ? 1 : 0);
}

void IniFile::replaceSection(const QString& section, const QList<IniEntry>& entries)
{
    Section& sec = m_data->sectionForWriting(section);
    // Later copies of the section go; the first keeps its place, its header and its tail.
    const QList<qsizetype> copies = m_data->byName.value(Folded(EncodeBytes(section)));
    for (qsizetype s : copies.sliced(1))
        m_data->sections[s].items.clear();
    QList<Item> items;
    items.reserve(sec.firstBody() + entries.size() + sec.items.size() - sec.tail());
    std::move(sec.items.begin(), sec.items.begin() + sec.firstBody(), std::back_inserter(items));
    for (const IniEntry& e : entries)
        items.append(WrittenItem(e.key, e.value));
    std::move(sec.items.begin() + sec.tail(), sec.items.end(), std::back_inserter(items));
    sec.items = std::move(items);
}

Expected<void> IniFile::save() const { return SaveFileWhole(m_path, m_data->text()); }

} // namespace korvex
