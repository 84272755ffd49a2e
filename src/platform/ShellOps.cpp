// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ShellOps.h"

#include "platform/DesktopEntry.h"
#include "platform/FileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace korvex {

namespace {

// The URL of a desktop file of Type=Link; empty for any other file.
QString LinkUrl(const QString& fileName)
{
    const QString group = QStringLiteral("Desktop Entry");
    if (ReadDesktopEntry(fileName, group, QStringLiteral("Type")) != u"Link")
        return {};
    return UnescapeDesktopValue(ReadDesktopEntry(fileName, group, QStringLiteral("URL")));
}

} // namespace

bool ReadShellLink(const QString& linkFile, QString& target)
{
    const QFileInfo info(linkFile);
    // exists() follows links, so a dangling symbolic link returns false here.
    if (!info.exists())
        return false;
    if (info.isSymLink()) {
        // This is checked before the desktop-file test, so a link to a desktop file gives the
        // link's target, not its URL.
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
    const QString name = WithoutPathDelimiter(path);
    const QFileInfo info(name);
    // The isSymLink test lets a dangling link through, which exists() alone, following links,
    // would reject.
    if (name.isEmpty() || (!info.exists() && !info.isSymLink()))
        return QFileDevice::OpenError;
    if (IsProtectedFolder(name))
        return QFileDevice::RemoveError;
    if (toRecycleBin) {
        QFile file(name);
        return file.moveToTrash() ? QFileDevice::NoError : QFileDevice::RenameError;
    }
    // A link to a folder skips this branch and is removed as a file by QFile::remove.
    if (info.isDir() && !info.isSymLink()) {
        DeleteCounts counts;
        DeleteDirectory(name, QString(), true, counts);
        // Success needs no errors, nothing left behind and the folder itself gone.
        return counts.errors == 0 && counts.left.isEmpty() && !QFileInfo::exists(name)
                   ? QFileDevice::NoError
                   : QFileDevice::RemoveError;
    }
    return QFile::remove(name) ? QFileDevice::NoError : QFileDevice::RemoveError;
}

} // namespace korvex
