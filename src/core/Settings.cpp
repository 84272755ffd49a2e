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

// The numbers n in [first, first + count) for which names holds prefix + n in the settings
// file's numbering, ascending. Only names that exist are looked at, so a huge count from a
// damaged file costs nothing.
QList<int> NumbersInUse(const QStringList& names, const QString& prefix, int digits, int first,
                        int count)
{
    QList<int> numbers;
    for (const QString& name : names) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString digitsText = name.mid(prefix.size());
        bool ok = false;
        const qint64 n = digitsText.toLongLong(&ok);
        if (ok && n >= first && n - first < count && IntToZeroStr(n, digits) == digitsText)
            numbers.append(static_cast<int>(n));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

ScriptAppList LoadApps(const IniFile& ini, const QString& userPath)
{
    ScriptAppList apps;
    const int count = ini.readInteger(Config, QStringLiteral("AppCount"), 0);
    for (int i : NumbersInUse(ini.sectionNames(), AppPrefix, AppDigits, 0, count)) {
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

// Existing files among File<first>..File<first+count-1> of section.
QStringList LoadFileList(const IniFile& ini, const QString& section, int first)
{
    QStringList paths;
    const int count = ini.readInteger(section, Count, 0);
    for (int i : NumbersInUse(ini.keyNames(section), FilePrefix, FileDigits, first, count)) {
        const QString p = ini.readString(section, FileKey(i));
        if (IsExistingFile(p))
            paths.append(p);
    }
    return paths;
}

void SaveFileList(IniFile& ini, const QString& section, const QStringList& paths, int first)
{
    ini.eraseSection(section);
    ini.writeInteger(section, Count, static_cast<int>(paths.size()));
    for (int i = 0; i < paths.size(); ++i)
        ini.writeString(section, FileKey(first + i), paths[i]);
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

Settings LoadSettings(const QString& ininame, const QString& userPath,
                      const WindowGeometry& currentWindow)
{
    const IniFile ini(ininame);
    Settings s;
    s.ScriptApps = LoadApps(ini, userPath);
    s.Window.left = ini.readInteger(Config, QStringLiteral("Left"), currentWindow.left);
    s.Window.top = ini.readInteger(Config, QStringLiteral("Top"), currentWindow.top);
    s.Window.width = ini.readInteger(Config, QStringLiteral("Width"), currentWindow.width);
    s.Window.height = ini.readInteger(Config, QStringLiteral("Height"), currentWindow.height);
    s.PipeSize = ini.readInteger(Config, QStringLiteral("BufferSize"), 16384);
    s.DocRoot = ini.readString(Config, QStringLiteral("DocRoot"), userPath);
    if (!QFileInfo(s.DocRoot).isDir())
        s.DocRoot = userPath;
    s.Editor = ini.readString(Config, QStringLiteral("Editor"));
    s.TabWidth = ini.readInteger(Config, QStringLiteral("TabWidth"), 2);
    s.SmartTabs = ini.readBool(Config, QStringLiteral("SmartTabs"), true);
    s.AutoIndent = ini.readBool(Config, QStringLiteral("AutoIndent"), true);
    s.FillSpaces = ini.readBool(Config, QStringLiteral("FillSpaces"), true);

    s.Scripts = LoadFileList(ini, Scripts, 0);
    const int index = ini.readInteger(Scripts, QStringLiteral("Index"), -1);
    if (s.Scripts.isEmpty() || index < 0)
        s.ScriptIndex = -1; // any negative index selects nothing, as -1 does
    else
        s.ScriptIndex = index < s.Scripts.size() ? index : 0;
    s.Files = LoadFileList(ini, Files, 1);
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
    ini.writeString(Config, QStringLiteral("DocRoot"), s.DocRoot);
    ini.writeString(Config, QStringLiteral("Editor"), s.Editor);
    ini.writeInteger(Config, QStringLiteral("TabWidth"), s.TabWidth);
    ini.writeBool(Config, QStringLiteral("SmartTabs"), s.SmartTabs);
    ini.writeBool(Config, QStringLiteral("AutoIndent"), s.AutoIndent);
    ini.writeBool(Config, QStringLiteral("FillSpaces"), s.FillSpaces);
    SaveFileList(ini, Scripts, s.Scripts, 0);
    ini.writeInteger(Scripts, QStringLiteral("Index"), s.ScriptIndex);
    SaveFileList(ini, Files, s.Files, 1);
    ini.save();
}

} // namespace korvex
