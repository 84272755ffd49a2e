// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace korvex {

/// Folder of the running program file (links resolved), with a trailing '/'.
const QString& ProgramFolder();

/// Name of the program file without folder and extension ("korvex").
const QString& ProgramBaseName();

/// The folder of the files that travel with the program (samples, readme), with a trailing
/// '/': ../share/korvex from an installed program's folder, else the program's folder itself,
/// as in the build tree.
QString DataFolder();
/// The same for a program in programFolder (with a trailing '/').
QString DataFolder(const QString& programFolder);

/// The program's subfolder below the application-data folder (empty here).
const QString& AppDataSubfolder();
void SetAppDataSubfolder(const QString& subfolder);

/// Sets ProgramFolder and ProgramBaseName from the running program and returns the settings
/// folder, the documents folder and the program-files folder, each with a trailing '/'
/// (a lone '/' when unknown).
void InitProgramPaths(QString& appPath, QString& userPath, QString& progPath, bool create);

/// The settings folder with a trailing '/'; ProgramFolder when there is none or it cannot
/// be created.
QString GetAppDataPath(bool create);

/// The folder of what the program keeps between starts that is neither a setting nor a cache
/// (the record of runs): $XDG_STATE_HOME/<ProgramBaseName>/, else ~/.local/state/<...>/, with
/// a trailing '/'. It is not created here.
QString StateFolder();

enum class SpecialFolder {
    Personal,
    AppData,
    LocalAppData,
    Desktop,
    Favorites,
    ProgramFiles,
    ProgramFilesCommon,
    ProgramFilesX86,
    ProgramFilesCommonX86,
};

/// Path of a special folder without a trailing '/', or empty when there is none.
QString GetSpecialFolder(SpecialFolder folder);

QString GetWindowsFolder();
QString CurrentUserName();
QString ComputerName();
QString UserProfileFolder();
QString AllUsersProfileFolder();
QString PublicFolder();

/// The program's version texts.
struct FileVersionInfo {
    QString Company;
    QString Description;
    QString Version;
    QString InternalName;
    QString Copyright;
    QString Comments;
};

FileVersionInfo& VersionInfo();

/// Fills info with the version texts compiled into the program; false for any other file.
bool ReadFileVersionInfo(const QString& fileName, FileVersionInfo& info);

/// "Version" (translated) and the version number cut to parts numbers.
QString FormatVersionText(int parts);

/// Fills VersionInfo, the caption text "Name (Version x.y.z)" and the program file's date.
void InitProgramInfo(const QString& name, const QString& version, const QString& copyright,
                     int parts, QString& nameVersion, QString& dateText);

} // namespace korvex
