#include "mainwin/FileListView.h"

#include "i18n/Translate.h"
#include "platform/FileUtils.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace korvex {

namespace {

constexpr int PathRole = Qt::UserRole;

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

} // namespace

FileListView::FileListView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({gettext("Name"), gettext("Date")});
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    header()->resizeSection(1, DateColumnWidth(fontMetrics()));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    addTopLevelItem(new QTreeWidgetItem({gettext("<none>")}));
}

void FileListView::clearFiles()
{
    while (count() > 1)
        delete takeTopLevelItem(count() - 1);
}

int FileListView::AddFileEntry(const QString& path, const QString& filesDir)
{
    const QString name = MakeRelativePath(filesDir, path);
    auto* item = new QTreeWidgetItem({name, DateTimeToStr(GetFileDateTime(path).toLocalTime())});
    item->setData(0, PathRole, path);
    int position = 1;
    while (position < count() &&
           QString::localeAwareCompare(topLevelItem(position)->text(0), name) <= 0)
        ++position;
    insertTopLevelItem(position, item);
    return position;
}

void FileListView::removeFile(int position)
{
    if (position > 0 && position < count())
        delete takeTopLevelItem(position);
}

QString FileListView::filePath(int position) const
{
    const QTreeWidgetItem* item = topLevelItem(position);
    return item ? item->data(0, PathRole).toString() : QString();
}

QStringList FileListView::filePaths() const
{
    QStringList paths;
    for (int i = 1; i < count(); ++i)
        paths.append(filePath(i));
    return paths;
}

int FileListView::selectedPosition() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void FileListView::selectPosition(int position)
{
    QTreeWidgetItem* item = topLevelItem(position);
    if (!item)
        return;
    setCurrentItem(item);
    scrollToItem(item);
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
            paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    Q_EMIT pathsDropped(paths);
}

} // namespace korvex
