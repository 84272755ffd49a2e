// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/FileListView.h"

#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "text/ByteText.h"
#include "text/Failure.h"

#include <QAbstractTableModel>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace korvex {

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int NameColumn = 0;
constexpr int DateColumn = 1;

// The locale's long time format without its time-zone name.
QString TimeFormatWithoutZone(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            result += c;
    }
    return result.simplified();
}

// Short date, a blank and the long time; the time is left out at exactly midnight.
QString DateTimeToStr(const QDateTime& t)
{
    if (!t.isValid())
        return {};
    const QLocale locale;
    const QString date = locale.toString(t.date(), QLocale::ShortFormat);
    if (t.time() == QTime(0, 0))
        return date;
    return date + u' ' + locale.toString(t.time(), TimeFormatWithoutZone(locale));
}

// 120 pixels, or wider when the locale's longest date and time need more.
int DateColumnWidth(const QFontMetrics& metrics)
{
    constexpr int Designed = 120;
    constexpr int Padding = 16;
    const QString widest = DateTimeToStr(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)));
    return std::max(Designed, metrics.horizontalAdvance(widest) + Padding);
}

bool HasLocalFiles(const QMimeData* data)
{
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

// The local path of a file URL with its bytes as they are: QUrl::toLocalFile would replace
// bytes that are not valid UTF-8.
QString LocalPath(const QUrl& url)
{
    return DecodeBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

enum class Presence : quint8 { Unknown, Present, Missing };

// Dates are read when an entry is shown, so a long list costs no file-system query per entry
// before the window can show, and no memory for them. Whether the file is there is read once
// it is shown and kept until the list is refreshed: a file that is gone (a drive not plugged
// in, a share not mounted) stays listed, greyed, until it is back.
struct FileEntry {
    QString path;
    int nameStart = 0; // the shown name is the path from here on
    mutable Presence presence = Presence::Unknown;

    QStringView name() const { return QStringView(path).sliced(nameStart); }
};

bool NameLess(const FileEntry& a, const FileEntry& b)
{
    return QString::localeAwareCompare(a.name(), b.name()) < 0;
}

FileEntry MakeEntry(const QString& path, const QString& filesDir)
{
    // The name is the path below filesDir, or the whole path: always a tail of the path.
    const QString name = MakeRelativePath(filesDir, path);
    return {path, static_cast<int>(path.size() - name.size())};
}

} // namespace

// The entries behind the view: "<none>" in row 0, then the files in name order. Kept compact,
// as lists of a hundred thousand files are met.
class FileListModel : public QAbstractTableModel {
public:
    explicit FileListModel(QObject* parent)
        : QAbstractTableModel(parent), m_none(gettext("<none>")),
          m_missing(gettext("missing")), m_headers{gettext("Name"), gettext("Date")}
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_entries.size()) + 1;
    }

    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : 2;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_headers.value(section);
        return {};
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() == 0) {
            if (index.isValid() && role == Qt::DisplayRole && index.column() == NameColumn)
                return m_none;
            return {};
        }
        const FileEntry& entry = m_entries[index.row() - 1];
        switch (role) {
        case PathRole:
            return entry.path;
        case Qt::DisplayRole:
            if (index.column() == NameColumn)
                return ReadableText(entry.name().toString());
            return isMissing(entry) ? m_missing
                                    : DateTimeToStr(GetFileDateTime(entry.path).toLocalTime());
        case Qt::ForegroundRole:
            if (isMissing(entry))
                return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
            return {};
        case Qt::ToolTipRole:
            if (isMissing(entry))
                return Failure::fileNotFound(ReadableText(entry.path)).message();
            return {};
        default:
            return {};
        }
    }

    // Looks at every file again when it is next shown.
    void refresh()
    {
        if (m_entries.isEmpty())
            return;
        for (const FileEntry& e : m_entries)
            e.presence = Presence::Unknown;
        Q_EMIT dataChanged(index(1, NameColumn), index(rowCount() - 1, DateColumn));
    }

    QString path(int row) const { return row > 0 ? m_entries.value(row - 1).path : QString(); }

    QStringList paths() const
    {
        QStringList list;
        list.reserve(m_entries.size());
        for (const FileEntry& e : m_entries)
            list.append(e.path);
        return list;
    }

    int add(FileEntry entry)
    {
        // After the entries of equal name, as a stable sort would place it.
        const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry, NameLess);
        const int row = static_cast<int>(at - m_entries.begin()) + 1;
        beginInsertRows({}, row, row);
        m_entries.insert(at, std::move(entry));
        endInsertRows();
        return row;
    }

    // Adds all at once; returns the row of the last of them.
    int add(QList<FileEntry> added)
    {
        if (added.isEmpty())
            return -1;
        const FileEntry last = added.last();
        // Lists that come back from the settings file are in order already.
        if (!std::is_sorted(added.begin(), added.end(), NameLess))
            std::stable_sort(added.begin(), added.end(), NameLess);
        beginResetModel();
        const auto middle = m_entries.size();
        m_entries.append(added);
        std::inplace_merge(m_entries.begin(), m_entries.begin() + middle, m_entries.end(),
                           NameLess);
        endResetModel();
        // Among equal names the last added comes last.
        const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), last, NameLess);
        return static_cast<int>(at - m_entries.begin());
    }

    void remove(int row)
    {
        if (row <= 0 || row > m_entries.size())
            return;
        beginRemoveRows({}, row, row);
        m_entries.remove(row - 1);
        endRemoveRows();
    }

    void clear()
    {
        if (m_entries.isEmpty())
            return;
        beginRemoveRows({}, 1, static_cast<int>(m_entries.size()));
        m_entries.clear();
        m_entries.squeeze();
        endRemoveRows();
    }

private:
    static bool isMissing(const FileEntry& entry)
    {
        if (entry.presence == Presence::Unknown)
            entry.presence = IsExistingFile(entry.path) ? Presence::Present : Presence::Missing;
        return entry.presence == Presence::Missing;
    }

    QList<FileEntry> m_entries;
    QString m_none;
    QString m_missing;
    QStringList m_headers;
};

FileListView::FileListView(QWidget* parent) : QTreeView(parent), m_model(new FileListModel(this))
{
    setModel(m_model);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(DateColumn, QHeaderView::Fixed);
    header()->resizeSection(DateColumn, DateColumnWidth(fontMetrics()));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void FileListView::clearFiles() { m_model->clear(); }

int FileListView::AddFileEntry(const QString& path, const QString& filesDir)
{
    return m_model->add(MakeEntry(path, filesDir));
}

int FileListView::addFileEntries(const QStringList& paths, const QString& filesDir)
{
    QList<FileEntry> entries;
    entries.reserve(paths.size());
    for (const QString& path : paths)
        entries.append(MakeEntry(path, filesDir));
    return m_model->add(std::move(entries));
}

void FileListView::removeFile(int position) { m_model->remove(position); }

QString FileListView::filePath(int position) const { return m_model->path(position); }

QStringList FileListView::filePaths() const { return m_model->paths(); }

int FileListView::positionOf(const QString& path) const
{
    if (path.isEmpty())
        return 0;
    const qsizetype index = m_model->paths().indexOf(path);
    return index < 0 ? -1 : int(index) + 1;
}

int FileListView::count() const { return m_model->rowCount(); }

QString FileListView::text(int position, int column) const
{
    return m_model->index(position, column).data().toString();
}

int FileListView::selectedPosition() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void FileListView::selectPosition(int position)
{
    const QModelIndex index = m_model->index(position, NameColumn);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    scrollTo(index);
}

void FileListView::refresh() { m_model->refresh(); }

bool FileListView::event(QEvent* event)
{
    // Coming back from another program, where a drive may have been plugged in.
    if (event->type() == QEvent::WindowActivate)
        refresh();
    return QTreeView::event(event);
}

void FileListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (HasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

void FileListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (HasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

void FileListView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(LocalPath(url));
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    Q_EMIT pathsDropped(paths);
}

} // namespace korvex
