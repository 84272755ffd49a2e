// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"

#include "platform/FileUtils.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "text/NumberFormat.h"
#include "text/StringUtils.h"

#include <QFileInfo>

#include <algorithm>

namespace korvex {

namespace {

const QString Config = QStringLiteral("Config");
const QString Scripts = QStringLiteral("Scripts");
const QString Files = QStringLiteral("Files");
const QString Count = QStringLiteral("Count");

const QString AppPrefix = QStringLiteral("App");
const QString FilePrefix = QStringLiteral("File");
constexpr int AppDigits = 2;
constexpr int FileDigits = 3;

QString AppSection(int index) { return AppPrefix + IntToZeroStr(index, AppDigits); }
QString FileKey(int number) { return FilePrefix + IntToZeroStr(number, FileDigits); }

// The number n of a name written as prefix + n in the settings file's numbering (at least
// digits digits, zero-padded); -1 for any other name.
qint64 NumberIn(QStringView name, const QString& prefix, int digits)
{
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return -1;
    const QStringView text = name.sliced(prefix.size());
    constexpr qsizetype MaxDigits = 10;
    const bool padded = text.size() == digits || (text.size() > digits && text.front() != u'0');
    if (!padded || text.size() > MaxDigits)
        return -1;
    qint64 n = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

bool InRange(qint64 n, int first, int count) { return n >= first && n - first < count; }

ScriptAppList LoadApps(const IniFile& ini, const QString& userPath)
{
    ScriptAppList apps;
    const int count = ini.readInteger(Config, QStringLiteral("AppCount"), 0);
    QList<int> numbers;
    for (const QString& name : ini.sectionNames()) {
        const qint64 n = NumberIn(name, AppPrefix, AppDigits);
        if (InRange(n, 0, count))
            numbers.append(static_cast<int>(n));
    }
    std::sort(numbers.begin(), numbers.end());
    for (int i : numbers) {
        const QString section = AppSection(i);
        ScriptApp app;
        app.Name = ini.readString(section, QStringLiteral("Name"));
        if (app.Name.isEmpty())
            continue;
        app.Path = ini.readString(section, QStringLiteral("Path"));
        app.Extensions = ini.readString(section, QStringLiteral("FileFilter"));
        app.DefExt = ini.readString(section, QStringLiteral("DefaultExt"));
        app.Manuals = ReplaceChar(ini.readString(section, QStringLiteral("Manuals")), u'#', u'"');
        app.CmdLine = ini.readString(section, QStringLiteral("CommandLine"));
        app.ScriptDir = ini.readString(section, QStringLiteral("ScriptPath"), userPath);
        if (!QFileInfo(app.ScriptDir).isDir())
            app.ScriptDir.clear();
        apps.append(app);
    }
    return apps;
}

void SaveApps(IniFile& ini, const ScriptAppList& apps)
{
    ini.writeInteger(Config, QStringLiteral("AppCount"), static_cast<int>(apps.size()));
    for (int i = 0; i < apps.size(); ++i) {
        const ScriptApp& app = apps[i];
        const QString section = AppSection(i);
        ini.writeString(section, QStringLiteral("Name"), app.Name);
        ini.writeString(section, QStringLiteral("Path"), app.Path);
        ini.writeString(section, QStringLiteral("FileFilter"), app.Extensions);
        ini.writeString(section, QStringLiteral("DefaultExt"), app.DefExt);
        ini.writeString(section, QStringLiteral("Manuals"), ReplaceChar(app.Manuals, u'"', u'#'));
        ini.writeString(section, QStringLiteral("CommandLine"), app.CmdLine);
        ini.writeString(section, QStringLiteral("ScriptPath"), app.ScriptDir);
    }
}

// Whether a list keeps the names of files that are gone.
enum class MissingFiles { Dropped, Kept };

// The files among File<first>..File<first+count-1> of section, in the order of their numbers.
// Only entries that exist are looked at, so a huge count from a damaged file costs nothing.
QStringList LoadFileList(const IniFile& ini, const QString& section, int first,
                         MissingFiles missing)
{
    const int count = ini.readInteger(section, Count, 0);
    QList<std::pair<qint64, QString>> numbered;
    ini.forEachEntry(section, [&](QStringView key, QString value) {
        const qint64 n = NumberIn(key, FilePrefix, FileDigits);
        if (InRange(n, first, count))
            numbered.append({n, std::move(value)});
    });
    // Of a number given twice the first counts, as for any key.
    const auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(numbered.begin(), numbered.end(), byNumber))
        std::stable_sort(numbered.begin(), numbered.end(), byNumber);
    QStringList paths;
    paths.reserve(numbered.size());
    for (qsizetype i = 0; i < numbered.size(); ++i)
        if ((i == 0 || numbered[i - 1].first != numbered[i].first) &&
            (missing == MissingFiles::Kept ? !numbered[i].second.isEmpty()
                                           : IsExistingFile(numbered[i].second)))
            paths.append(std::move(numbered[i].second));
    return paths;
}

void SaveFileList(IniFile& ini, const QString& section, const QStringList& paths, int first,
                  QList<IniEntry> entries)
{
    entries.prepend({Count, QString::number(paths.size())});
    entries.reserve(entries.size() + paths.size());
    for (int i = 0; i < paths.size(); ++i)
        entries.append({FileKey(first + i), paths[i]});
    ini.replaceSection(section, entries);
}

// What a run needs: the applications and its limits.
void LoadRunPart(const IniFile& ini, const QString& userPath, Settings& s)
{
    s.ScriptApps = LoadApps(ini, userPath);
    s.PipeSize = ini.readInteger(Config, QStringLiteral("BufferSize"), 16384);
    s.WaitSeconds = std::clamp(ini.readInteger(Config, QStringLiteral("WaitTime"), s.WaitSeconds),
                               MinWaitSeconds, MaxWaitSeconds);
}

} // namespace

void ShowAppScriptDir(Settings& settings, int index)
{
    if (index < 0 || index >= settings.ScriptApps.size())
        return;
    settings.ScriptName = settings.ScriptApps[index].Name;
    settings.ShownScriptDir = settings.ScriptApps[index].ScriptDir;
}

QString SettingsFilePath(const QString& appPath)
{
    return CombinePath(appPath, ProgramBaseName(), QStringLiteral("ini"));
}

Settings LoadRunSettings(const QString& ininame, const QString& userPath)
{
    Settings s;
    LoadRunPart(IniFile(ininame), userPath, s);
    return s;
}

Settings LoadSettings(const QString& ininame, const QString& userPath,
                      const WindowGeometry& currentWindow)
{
    const IniFile ini(ininame);
    Settings s;
    LoadRunPart(ini, userPath, s);
    s.Window.left = ini.readInteger(Config, QStringLiteral("Left"), currentWindow.left);
    s.Window.top = ini.readInteger(Config, QStringLiteral("Top"), currentWindow.top);
    s.Window.width = ini.readInteger(Config, QStringLiteral("Width"), currentWindow.width);
    s.Window.height = ini.readInteger(Config, QStringLiteral("Height"), currentWindow.height);
    s.OutputMemory = ini.readInteger(Config, QStringLiteral("OutputMemory"), 256);
    if (s.OutputMemory < 1)
        s.OutputMemory = 256;
    s.DocRoot = ini.readString(Config, QStringLiteral("DocRoot"), userPath);
    if (!QFileInfo(s.DocRoot).isDir())
        s.DocRoot = userPath;
    s.Editor = ini.readString(Config, QStringLiteral("Editor"));
    s.TabWidth = ini.readInteger(Config, QStringLiteral("TabWidth"), 2);
    s.SmartTabs = ini.readBool(Config, QStringLiteral("SmartTabs"), true);
    s.AutoIndent = ini.readBool(Config, QStringLiteral("AutoIndent"), true);
    s.FillSpaces = ini.readBool(Config, QStringLiteral("FillSpaces"), true);
    s.InputFilter = ini.readString(Config, QStringLiteral("InputFilter"));
    s.WrapLines = ini.readBool(Config, QStringLiteral("WrapLines"), false);

    s.Scripts = LoadFileList(ini, Scripts, 0, MissingFiles::Dropped);
    const int index = ini.readInteger(Scripts, QStringLiteral("Index"), -1);
    if (s.Scripts.isEmpty() || index < 0)
        s.ScriptIndex = -1; // any negative index selects nothing, as -1 does
    else
        s.ScriptIndex = index < s.Scripts.size() ? index : 0;
    // A file on a drive not plugged in or a share not mounted stays listed until it is back.
    s.Files = LoadFileList(ini, Files, 1, MissingFiles::Kept);
    s.SelectedFile = ini.readString(Files, QStringLiteral("Selected"));
    return s;
}

void SaveSettings(const QString& ininame, const Settings& s)
{
    // Sections of removed applications stay, as AppCount bounds the reading.
    IniFile ini(ininame);
    SaveApps(ini, s.ScriptApps);
    ini.writeInteger(Config, QStringLiteral("Left"), s.Window.left);
    ini.writeInteger(Config, QStringLiteral("Top"), s.Window.top);
    ini.writeInteger(Config, QStringLiteral("Width"), s.Window.width);
    ini.writeInteger(Config, QStringLiteral("Height"), s.Window.height);
    ini.writeInteger(Config, QStringLiteral("BufferSize"), s.PipeSize);
    ini.writeInteger(Config, QStringLiteral("OutputMemory"), s.OutputMemory);
    ini.writeString(Config, QStringLiteral("DocRoot"), s.DocRoot);
    ini.writeString(Config, QStringLiteral("Editor"), s.Editor);
    ini.writeInteger(Config, QStringLiteral("TabWidth"), s.TabWidth);
    ini.writeBool(Config, QStringLiteral("SmartTabs"), s.SmartTabs);
    ini.writeBool(Config, QStringLiteral("AutoIndent"), s.AutoIndent);
    ini.writeBool(Config, QStringLiteral("FillSpaces"), s.FillSpaces);
    ini.writeString(Config, QStringLiteral("InputFilter"), s.InputFilter);
    ini.writeBool(Config, QStringLiteral("WrapLines"), s.WrapLines);
    SaveFileList(ini, Scripts, s.Scripts, 0,
                 {{QStringLiteral("Index"), QString::number(s.ScriptIndex)}});
    SaveFileList(ini, Files, s.Files, 1, {{QStringLiteral("Selected"), s.SelectedFile}});
    ini.save();
}

} // namespace korvex
