// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ProgramPaths.h"
#include "platform/Version.h"

#include "i18n/Translate.h"
#include "platform/FileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace korvex {

namespace {

// Shared by every accessor below; folder and baseName stay empty until InitProgramNames fills
// them, and that emptiness is what triggers the lazy filling.
struct ProgramValues {
    QString folder;
    QString baseName;
    QString appDataSubfolder;
    FileVersionInfo versionInfo;
};

ProgramValues& Values()
{
    static ProgramValues values;
    return values;
}

// Resolves /proc/self/exe with every link followed; the result is empty when that fails.
QString ProgramFile() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

void InitProgramNames()
{
    // For /usr/bin/korvex the folder is /usr/bin with a trailing delimiter and the base name
    // korvex; completeBaseName cuts only the last suffix, so "a.b.c" gives "a.b".
    const QFileInfo program(ProgramFile());
    Values().folder = AddPathDelimiter(program.absolutePath());
    Values().baseName = program.completeBaseName();
}

QString EnvFolder(const char* name)
{
    // Unset and empty both give a null string; otherwise cleanPath drops doubled and trailing
    // slashes, so "/home/u//docs/" becomes "/home/u/docs".
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : QDir::cleanPath(value);
}

// An XDG base folder; a relative value is invalid and ignored, as the XDG rules ask.
QString XdgEnvFolder(const char* name)
{
    const QString value = EnvFolder(name);
    return QDir::isAbsolutePath(value) ? value : QString();
}

QString HomeFolder()
{
    const QString home = EnvFolder("HOME");
    return home.isEmpty() ? QStringLiteral("/") : home;
}

// The folder that ~/.config/user-dirs.dirs names for key; null when the file names none.
QString XdgUserDirSetting(const char* key)
{
    QString configHome = XdgEnvFolder("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = HomeFolder() + QStringLiteral("/.config");
    QFile file(configHome + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // The '=' makes the key match whole, so a longer name that starts with it never matches; the
    // first matching line wins.
    const QByteArray prefix = QByteArray(key) + '=';
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.startsWith(prefix))
            continue;
        QString value = QString::fromUtf8(line.mid(prefix.size()));
        // XDG_DOCUMENTS_DIR="$HOME/Docs" with HOME=/home/u loses its quotes and has each "$HOME"
        // replaced, giving /home/u/Docs.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        value.replace(QStringLiteral("$HOME"), HomeFolder());
        return QDir::cleanPath(value);
    }
    return {};
}

// The folder named in user-dirs.dirs, if it exists.
QString XdgUserDir(const char* key)
{
    const QString dir = XdgUserDirSetting(key);
    // There is no fallback here: a key not named, or a folder not on disk, gives an empty string.
    return QFileInfo(dir).isDir() ? dir : QString();
}

// The XDG documents folder (its standard place when user-dirs.dirs names none) if it exists,
// else the home folder.
QString DocumentsFolder()
{
    QString docs = XdgUserDirSetting("XDG_DOCUMENTS_DIR");
    // isNull, not isEmpty: ~/Documents is tried only when no file or no line named the key; a
    // folder not on disk then gives the home folder.
    if (docs.isNull())
        docs = HomeFolder() + QStringLiteral("/Documents");
    return QFileInfo(docs).isDir() ? docs : HomeFolder();
}

} // namespace

const QString& ProgramFolder()
{
    // Empty means not yet filled; the returned reference stays valid for the program's life.
    if (Values().folder.isEmpty())
        InitProgramNames();
    return Values().folder;
}

const QString& ProgramBaseName()
{
    if (Values().baseName.isEmpty())
        InitProgramNames();
    return Values().baseName;
}

// Empty until SetAppDataSubfolder is called; GetAppDataPath reads it on every call, so set it
// first.
const QString& AppDataSubfolder() { return Values().appDataSubfolder; }

void SetAppDataSubfolder(const QString& subfolder) { Values().appDataSubfolder = subfolder; }

void InitProgramPaths(QString& appPath, QString& userPath, QString& progPath, bool create)
{
    InitProgramNames();
    appPath = GetAppDataPath(create);
    // An empty special folder becomes a lone "/"; ProgramFiles always gives /usr/bin with a
    // delimiter.
    const auto folderOrRoot = [](SpecialFolder f) {
        const QString p = GetSpecialFolder(f);
        return p.isEmpty() ? QStringLiteral("/") : AddPathDelimiter(p);
    };
    userPath = folderOrRoot(SpecialFolder::Personal);
    progPath = folderOrRoot(SpecialFolder::ProgramFiles);
}

QString GetAppDataPath(bool create)
{
    const QString appData = GetSpecialFolder(SpecialFolder::AppData);
    if (appData.isEmpty())
        return ProgramFolder();
    // With XDG_CONFIG_HOME unset, HOME=/home/u and subfolder korvex, the result is
    // /home/u/.config/korvex with a trailing delimiter.
    const QString path = AddPathDelimiter(AddPathDelimiter(appData) + AppDataSubfolder());
    // mkpath also succeeds for a folder that already exists; only a failed creation switches to
    // the program folder.
    if (create && !QDir().mkpath(path))
        return ProgramFolder();
    return path;
}

QString StateFolder()
{
    // A relative or unset XDG_STATE_HOME gives way to ~/.local/state; base name korvex then yields
    // ~/.local/state/korvex/.
    QString state = XdgEnvFolder("XDG_STATE_HOME");
    if (state.isEmpty())
        state = HomeFolder() + QStringLiteral("/.local/state");
    return AddPathDelimiter(AddPathDelimiter(state) + ProgramBaseName());
}

QString GetSpecialFolder(SpecialFolder folder)
{
    // XDG variables come first, with their standard fallbacks under the home folder; kinds with no
    // counterpart here give an empty string.
    switch (folder) {
    case SpecialFolder::Personal:
        return DocumentsFolder();
    case SpecialFolder::AppData: {
        const QString config = XdgEnvFolder("XDG_CONFIG_HOME");
        return config.isEmpty() ? HomeFolder() + QStringLiteral("/.config") : config;
    }
    case SpecialFolder::LocalAppData: {
        const QString data = XdgEnvFolder("XDG_DATA_HOME");
        return data.isEmpty() ? HomeFolder() + QStringLiteral("/.local/share") : data;
    }
    case SpecialFolder::Desktop:
        return WithoutPathDelimiter(
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    case SpecialFolder::ProgramFiles:
        return QStringLiteral("/usr/bin");
    case SpecialFolder::Favorites:
    case SpecialFolder::ProgramFilesCommon:
    case SpecialFolder::ProgramFilesX86:
    case SpecialFolder::ProgramFilesCommonX86:
        return {};
    }
    return {};
}

QString GetWindowsFolder() { return QStringLiteral("/"); }

QString CurrentUserName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString ComputerName() { return QSysInfo::machineHostName(); }

QString UserProfileFolder() { return HomeFolder(); }

QString AllUsersProfileFolder()
{
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    // Only the first colon-separated entry counts: "/etc/xdg/a:/etc/xdg" gives /etc/xdg/a; unset
    // or empty gives /etc/xdg.
    const QString first = dirs.section(u':', 0, 0);
    return first.isEmpty() ? QStringLiteral("/etc/xdg") : WithoutPathDelimiter(first);
}

QString PublicFolder() { return XdgUserDir("XDG_PUBLICSHARE_DIR"); }

QString DataFolder() { return DataFolder(ProgramFolder()); }

QString DataFolder(const QString& programFolder)
{
    // If the compiled-in relative path is ../share/korvex, "/usr/bin/" yields
    // "/usr/share/korvex/"; the '/' is added after cleanPath has stripped it.
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral(KORVEX_DATA_FROM_PROGRAM)) + u'/';
    return QFileInfo(installed).isDir() ? installed : programFolder;
}

FileVersionInfo& VersionInfo() { return Values().versionInfo; }

bool ReadFileVersionInfo(const QString& fileName, FileVersionInfo& info)
{
    // The only program whose version texts we know is this one.
    if (QFileInfo(fileName).canonicalFilePath() != ProgramFile())
        return false;
    info = {};
    info.Description = QStringLiteral("Runs text-processing scripts on files");
    info.Version = QStringLiteral(KORVEX_VERSION_TEXT);
    info.InternalName = QStringLiteral("Korvex");
    return true;
}

QString FormatVersionText(int parts)
{
    QString v = VersionInfo().Version;
    for (int i = parts; i < 4; ++i) {
        const qsizetype dot = v.lastIndexOf(u'.');
        if (dot >= 0)
            v.truncate(dot);
    }
    return ResourceString("Version") + u' ' + v;
}

void InitProgramInfo(const QString& name, const QString& version, const QString& copyright,
                     int parts, QString& nameVersion, QString& dateText)
{
    FileVersionInfo& info = VersionInfo();
    if (ReadFileVersionInfo(ProgramFile(), info)) {
        if (info.InternalName.isEmpty())
            info.InternalName = name;
    } else {
        info.InternalName = name;
        info.Version = version;
        info.Copyright = copyright;
    }
    info.Comments = FormatVersionText(parts);
    nameVersion = info.InternalName + QStringLiteral(" (") + info.Comments + u')';
    dateText =
        QLocale().toString(QFileInfo(ProgramFile()).lastModified().date(), QLocale::ShortFormat);
}

} // namespace korvex
