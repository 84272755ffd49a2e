// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FolderMacros.h"

#include "platform/ProgramPaths.h"

#include <array>

namespace korvex {

namespace {

// Pairs a lowercase token with the function that gives its replacement; the table below is built
// at compile time from these plain function pointers.
struct FolderMacro {
    const char* token;
    QString (*value)();
};

// One instantiation per special folder, so that each one fits the argument-less function pointer
// in FolderMacro.
template <SpecialFolder folder> QString Special() { return GetSpecialFolder(folder); }

QString ProgramFolderValue() { return ProgramFolder(); }
// Maps "%user%" and "%computer%" to nothing, so those tokens are removed from the path.
QString Nothing() { return {}; }

// Table A is applied before table B, each in its order.
constexpr std::array<FolderMacro, 20> Macros{{
    {"%perspath%", Special<SpecialFolder::Personal>},
    {"%apppath%", Special<SpecialFolder::AppData>},
    {"%profile%", UserProfileFolder},
    {"%desktop%", Special<SpecialFolder::Desktop>},
    {"%favorites%", Special<SpecialFolder::Favorites>},
    {"%progfiles%", Special<SpecialFolder::ProgramFiles>},
    {"%progpath%", ProgramFolderValue},
    {"%username%", CurrentUserName},
    {"%computername%", ComputerName},
    {"%user%", Nothing},
    {"%computer%", Nothing},
    {"%appdata%", Special<SpecialFolder::AppData>},
    {"%localappdata%", Special<SpecialFolder::LocalAppData>},
    {"%allusersprofile%", AllUsersProfileFolder},
    {"%public%", PublicFolder},
    {"%programfiles%", Special<SpecialFolder::ProgramFiles>},
    {"%commonprogramfiles%", Special<SpecialFolder::ProgramFilesCommon>},
    {"%programfiles(x86)%", Special<SpecialFolder::ProgramFilesX86>},
    {"%commonprogramfiles(x86)%", Special<SpecialFolder::ProgramFilesCommonX86>},
    {"%programdata%", AllUsersProfileFolder},
}};

} // namespace

QString ExpandFolderMacros(const QString& path)
{
    QString result = path;
    // Entries are applied in table order, and each one sees the text that earlier replacements
    // produced: a value that holds a token listed further down is expanded again.
    for (const FolderMacro& macro : Macros) {
        const QString token = QString::fromLatin1(macro.token);
        if (!result.contains(token, Qt::CaseInsensitive))
            continue;
        // The value is computed only when its token occurs.
        QString value = macro.value();
        // One trailing '/' is dropped, so "%apppath%/x" gives a single separator.
        if (value.endsWith(u'/'))
            value.chop(1);
        result.replace(token, value, Qt::CaseInsensitive);
    }
    return result;
}

} // namespace korvex
