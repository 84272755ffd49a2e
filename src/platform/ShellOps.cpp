#include "platform/ShellOps.h"

#include "platform/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace korvex {

namespace {

QChar Unescaped(QChar c)
{
    switch (c.unicode()) {
    case u's':
        return u' ';
    case u'n':
        return u'\n';
    case u't':
        return u'\t';
    case u'r':
        return u'\r';
    default:
        return c;
    }
}

// The URL of a desktop file of Type=Link, unescaped; empty for any other file.
QString LinkUrl(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inGroup = false;
    QString type;
    QString url;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inGroup || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString raw = line.mid(eq + 1).trimmed();
        QString value;
        for (qsizetype i = 0; i < raw.size(); ++i)
            value += raw[i] == u'\\' && i + 1 < raw.size() ? Unescaped(raw[++i]) : raw[i];
        if (key == u"Type")
            type = value;
        else if (key == u"URL")
            url = value;
    }
    return type == u"Link" ? url : QString();
}

} // namespace

bool ReadShellLink(const QString& linkFile, QString& target)
{
    const QFileInfo info(linkFile);
    if (!info.exists())
        return false;
    if (info.isSymLink()) {
        target = info.symLinkTarget();
        return true;
    }
    const QString url = info.isFile() ? LinkUrl(linkFile) : QString();
    if (url.isEmpty())
        return false;
    const QUrl parsed(url);
    target = parsed.isLocalFile() ? parsed.toLocalFile() : url;
    return true;
}

int ShellDelete(const QString& path, bool toRecycleBin)
{
    QString name = path;
    while (name.size() > 1 && name.endsWith(u'/'))
        name.chop(1);
    const QFileInfo info(name);
    if (name.isEmpty() || (!info.exists() && !info.isSymLink()))
        return QFileDevice::OpenError;
    if (info.isRoot())
        return QFileDevice::RemoveError;
    if (toRecycleBin) {
        QFile file(name);
        return file.moveToTrash() ? QFileDevice::NoError : QFileDevice::RenameError;
    }
    if (info.isDir() && !info.isSymLink()) {
        DeleteCounts counts;
        DeleteDirectory(name, QString(), true, counts);
        return counts.errors == 0 && !QFileInfo::exists(name) ? QFileDevice::NoError
                                                              : QFileDevice::RemoveError;
    }
    return QFile::remove(name) ? QFileDevice::NoError : QFileDevice::RemoveError;
}

} // namespace korvex
