// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"

#include "platform/FileUtils.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "text/NumberFormat.h"
#include "text/StringUtils.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <type_traits>

namespace korvex {

namespace {

// Section names of the settings file; Config holds the plain values and AppCount, each list
// section its Count.
const QString Config = QStringLiteral("Config");
const QString Scripts = QStringLiteral("Scripts");
const QString Files = QStringLiteral("Files");
const QString Preview = QStringLiteral("Preview");
const QString Unsandboxed = QStringLiteral("PreviewUnsandboxed");
const QString PreviewApps = QStringLiteral("PreviewApps");
const QString Count = QStringLiteral("Count");
const QString AppCount = QStringLiteral("AppCount");

const QString AppPrefix = QStringLiteral("App");
const QString FilePrefix = QStringLiteral("File");
// Zero-padding widths of the numbers in "App" section names and "File" keys.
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
    // With digits 3: "007" and "1234" pass, while "07" and "0007" fail, so each number has one
    // spelling. MaxDigits keeps n far inside qint64.
    const bool padded = text.size() == digits || (text.size() > digits && text.front() != u'0');
    if (!padded || text.size() > MaxDigits)
        return -1;
    qint64 n = 0;
    for (const QChar c : text) {
        // Any non-digit, a sign included, rejects the name.
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// Half-open range [first, first+count); the -1 of NumberIn lies outside it for any first of 0 or
// more. Example: first 1, count 3 accepts 1, 2 and 3.
bool InRange(qint64 n, int first, int count) { return n >= first && n - first < count; }

// The keys of an application's section.
const struct {
    const char* key;
    QString ScriptApp::*member;
} AppKeys[] = {
    {"Name", &ScriptApp::Name},
    {"Path", &ScriptApp::Path},
    {"FileFilter", &ScriptApp::Extensions},
    {"DefaultExt", &ScriptApp::DefExt},
    {"Manuals", &ScriptApp::Manuals},
    {"CommandLine", &ScriptApp::CmdLine},
    {"ScriptPath", &ScriptApp::ScriptDir},
};

// Quotes group the file names of Manuals; the file keeps them as '#'.
constexpr QChar Quote = u'"';
constexpr QChar StoredQuote = u'#';

ScriptAppList LoadApps(const IniFile& ini, const QString& userPath)
{
    ScriptAppList apps;
    const int count = ini.readInteger(Config, AppCount, 0);
    QList<int> numbers;
    // Sections are looked for by name rather than by counting 0..count-1, so gaps are allowed; the
    // numbers are then sorted so the applications keep their order.
    for (const QString& name : ini.sectionNames()) {
        const qint64 n = NumberIn(name, AppPrefix, AppDigits);
        if (InRange(n, 0, count))
            numbers.append(static_cast<int>(n));
    }
    std::sort(numbers.begin(), numbers.end());
    for (int i : numbers) {
        const QString section = AppSection(i);
        ScriptApp app;
        // Set before reading, so a missing ScriptPath key falls back to userPath through the
        // default of readString.
        app.ScriptDir = userPath;
        for (const auto& k : AppKeys)
            app.*k.member = ini.readString(section, QLatin1String(k.key), app.*k.member);
        // A nameless application is dropped; the others keep their relative order.
        if (app.Name.isEmpty())
            continue;
        app.Manuals = ReplaceChar(app.Manuals, StoredQuote, Quote);
        // A script folder that is not an existing folder becomes empty.
        if (!QFileInfo(app.ScriptDir).isDir())
            app.ScriptDir.clear();
        apps.append(app);
    }
    return apps;
}

void SaveApps(IniFile& ini, const ScriptAppList& apps)
{
    ini.writeInteger(Config, AppCount, static_cast<int>(apps.size()));
    // Applications are written from App00 on in list order, so any gaps left by loading are
    // closed.
    for (int i = 0; i < apps.size(); ++i) {
        // A copy, so the quote swap does not touch the caller's list.
        ScriptApp app = apps[i];
        app.Manuals = ReplaceChar(app.Manuals, Quote, StoredQuote);
        for (const auto& k : AppKeys)
            ini.writeString(AppSection(i), QLatin1String(k.key), app.*k.member);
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
    // Only keys that parse as File numbers within the Count are kept, in file order.
    ini.forEachEntry(section, [&](QStringView key, QString value) {
        const qint64 n = NumberIn(key, FilePrefix, FileDigits);
        if (InRange(n, first, count))
            numbered.append({n, std::move(value)});
    });
    // Of a number given twice the first counts, as for any key.
    const auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
    // The stable sort keeps file order among equal numbers, so the first of a duplicated number
    // comes first and survives the loop below.
    if (!std::is_sorted(numbered.begin(), numbered.end(), byNumber))
        std::stable_sort(numbered.begin(), numbered.end(), byNumber);
    QStringList paths;
    paths.reserve(numbered.size());
    // A number equal to the one before is a duplicate and skipped. Kept lists drop only empty
    // values; Dropped lists keep only files that exist now.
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
    // Count comes first, then the section's other stored entries, then File keys numbered from
    // first, so the lists are renumbered without gaps.
    entries.prepend({Count, QString::number(paths.size())});
    entries.reserve(entries.size() + paths.size());
    for (int i = 0; i < paths.size(); ++i)
        entries.append({FileKey(first + i), paths[i]});
    ini.replaceSection(section, entries);
}

void Read(const IniFile& ini, const StoredSetting& stored)
{
    std::visit(
        [&](auto* value) {
            using Value = std::remove_pointer_t<decltype(value)>;
            // Each pointer's type picks the reader, and the current value is the default when the
            // key is missing.
            if constexpr (std::is_same_v<Value, int>)
                *value = ini.readInteger(stored.section, stored.key, *value);
            else if constexpr (std::is_same_v<Value, bool>)
                *value = ini.readBool(stored.section, stored.key, *value);
            else
                *value = ini.readString(stored.section, stored.key, *value);
        },
        stored.value);
}

// The written entries of section, as the file keeps them.
QList<IniEntry> Entries(const QList<StoredSetting>& stored, const QString& section)
{
    QList<IniEntry> entries;
    for (const StoredSetting& s : stored) {
        if (!s.written || s.section != section)
            continue;
        std::visit(
            [&](auto* value) {
                using Value = std::remove_pointer_t<decltype(value)>;
                // Strings go as they are; int and bool go as numbers, a bool as 0 or 1.
                if constexpr (std::is_same_v<Value, QString>)
                    entries.append({s.key, *value});
                else
                    entries.append({s.key, QString::number(int(*value))});
            },
            s.value);
    }
    return entries;
}

// Whether the lists of scripts and files are read.
enum class Lists { Read, Skipped };

// One reader for both entry points; lists chooses whether the five list sections are read at all.
Settings Load(const QString& ininame, const QString& userPath, const WindowGeometry& window,
              Lists lists)
{
    const IniFile ini(ininame);
    Settings s;
    // The defaults that are the machine's or the window's.
    s.Window = window;
    s.DocRoot = userPath;
    // Applications have no StoredSetting; they come from their own sections.
    s.ScriptApps = LoadApps(ini, userPath);
    for (const StoredSetting& stored : StoredSettings(s))
        Read(ini, stored);
    // Some output is always held in memory.
    if (s.OutputMemory < 1)
        s.OutputMemory = Settings().OutputMemory;
    // A DocRoot that is not an existing folder, from the file or by default, becomes userPath.
    if (!QFileInfo(s.DocRoot).isDir())
        s.DocRoot = userPath;
    // Out-of-range values are pulled in rather than rejected: a WaitTime of 0 becomes 1, one of
    // 300 becomes 60.
    s.WaitSeconds = std::clamp(s.WaitSeconds, MinWaitSeconds, MaxWaitSeconds);
    s.Jobs = std::clamp(s.Jobs, MinJobs, MaxJobs);
    s.BatchOutput = std::clamp(s.BatchOutput, 0, 2);
    if (s.OutputName.isEmpty())
        s.OutputName = Settings().OutputName;
    // Preview limits of 0 or less become 1, so none of the three limits is zero or negative.
    for (int* limit : {&s.PreviewInputKB, &s.PreviewSeconds, &s.PreviewOutputMB})
        *limit = std::max(*limit, 1);
    if (lists == Lists::Read) {
        s.Scripts = LoadFileList(ini, Scripts, 0, MissingFiles::Dropped);
        // A file on a drive not plugged in or a share not mounted stays listed until it is back.
        s.Files = LoadFileList(ini, Files, 1, MissingFiles::Kept);
        s.PreviewScripts = LoadFileList(ini, Preview, 0, MissingFiles::Dropped);
        s.UnsandboxedScripts = LoadFileList(ini, Unsandboxed, 0, MissingFiles::Dropped);
        s.PreviewApps = LoadFileList(ini, PreviewApps, 0, MissingFiles::Kept);
    }
    // With the lists skipped, Scripts is empty and the index becomes -1. With 3 scripts, an index
    // of 5 becomes 0 and one of -4 becomes -1.
    if (s.Scripts.isEmpty() || s.ScriptIndex < 0)
        s.ScriptIndex = -1; // any negative index selects nothing, as -1 does
    else if (s.ScriptIndex >= s.Scripts.size())
        s.ScriptIndex = 0;
    return s;
}

} // namespace

void ShowAppScriptDir(Settings& settings, int index)
{
    // An index outside the list changes nothing, so the shown folder stays as it was.
    if (index < 0 || index >= settings.ScriptApps.size())
        return;
    settings.ScriptName = settings.ScriptApps[index].Name;
    settings.ShownScriptDir = settings.ScriptApps[index].ScriptDir;
}

QString SettingsFilePath(const QString& appPath)
{
    return CombinePath(appPath, ProgramBaseName(), QStringLiteral("ini"));
}

// The thread count pulled into 1..64: 128 processors give 64.
int DefaultJobs() { return std::clamp(QThread::idealThreadCount(), MinJobs, MaxJobs); }

// The pointers point into s, so the list is valid only while s lives; entries marked false are
// read by Load but skipped by Entries when saving.
QList<StoredSetting> StoredSettings(Settings& s)
{
    return {
        {Config, QStringLiteral("Left"), &s.Window.left},
        {Config, QStringLiteral("Top"), &s.Window.top},
        {Config, QStringLiteral("Width"), &s.Window.width},
        {Config, QStringLiteral("Height"), &s.Window.height},
        {Config, QStringLiteral("BufferSize"), &s.PipeSize},
        {Config, QStringLiteral("OutputMemory"), &s.OutputMemory},
        {Config, QStringLiteral("DocRoot"), &s.DocRoot},
        {Config, QStringLiteral("Editor"), &s.Editor},
        {Config, QStringLiteral("TabWidth"), &s.TabWidth},
        {Config, QStringLiteral("SmartTabs"), &s.SmartTabs},
        {Config, QStringLiteral("AutoIndent"), &s.AutoIndent},
        {Config, QStringLiteral("FillSpaces"), &s.FillSpaces},
        {Config, QStringLiteral("InputFilter"), &s.InputFilter},
        {Config, QStringLiteral("WrapLines"), &s.WrapLines},
        {Config, QStringLiteral("WaitTime"), &s.WaitSeconds, false},
        {Config, QStringLiteral("Jobs"), &s.Jobs},
        {Config, QStringLiteral("BatchOutput"), &s.BatchOutput},
        {Config, QStringLiteral("OutputFolder"), &s.OutputFolder},
        {Config, QStringLiteral("OutputName"), &s.OutputName},
        {Config, QStringLiteral("ErrorFiles"), &s.ErrorFiles},
        {Config, QStringLiteral("ReplaceExisting"), &s.ReplaceExisting},
        {Config, QStringLiteral("PreviewInputKB"), &s.PreviewInputKB, false},
        {Config, QStringLiteral("PreviewSeconds"), &s.PreviewSeconds, false},
        {Config, QStringLiteral("PreviewOutputMB"), &s.PreviewOutputMB, false},
        {Config, QStringLiteral("PreviewSide"), &s.PreviewSide},
        {Config, QStringLiteral("PreviewSize"), &s.PreviewSize},
        {Scripts, QStringLiteral("Index"), &s.ScriptIndex},
        {Files, QStringLiteral("Selected"), &s.SelectedFile},
    };
}

Settings LoadRunSettings(const QString& ininame, const QString& userPath)
{
    // An empty geometry: the struct's defaults stand in for the window's, the lists being skipped.
    return Load(ininame, userPath, {}, Lists::Skipped);
}

Settings LoadSettings(const QString& ininame, const QString& userPath,
                      const WindowGeometry& currentWindow)
{
    return Load(ininame, userPath, currentWindow, Lists::Read);
}

Expected<void> SaveSettings(const QString& ininame, const Settings& settings)
{
    // Sections of removed applications stay, as AppCount bounds the reading.
    IniFile ini(ininame);
    SaveApps(ini, settings.ScriptApps);
    // A copy, since StoredSettings takes a non-const Settings to hand out pointers.
    Settings s = settings;
    const QList<StoredSetting> stored = StoredSettings(s);
    // Config is written key by key, beside the AppCount written by SaveApps; the list sections get
    // their stored entries, Index and Selected, through SaveFileList.
    for (const IniEntry& entry : Entries(stored, Config))
        ini.writeString(Config, entry.key, entry.value);
    SaveFileList(ini, Scripts, s.Scripts, 0, Entries(stored, Scripts));
    // Files are numbered from 1 and scripts from 0, matching the first numbers LoadFileList
    // expects.
    SaveFileList(ini, Files, s.Files, 1, Entries(stored, Files));
    SaveFileList(ini, Preview, s.PreviewScripts, 0, {});
    SaveFileList(ini, Unsandboxed, s.UnsandboxedScripts, 0, {});
    SaveFileList(ini, PreviewApps, s.PreviewApps, 0, {});
    return ini.save();
}

} // namespace korvex
