// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ScriptApp.h"

#include <QList>
#include <QStringList>

#include <variant>

namespace korvex {

/// Position and client size of the main window.
struct WindowGeometry {
    int left = 0;
    int top = 0;
    int width = 636;
    int height = 464;
    bool operator==(const WindowGeometry&) const = default;
};

/// The range of the time limit of a run, in seconds.
inline constexpr int MinWaitSeconds = 1;
inline constexpr int MaxWaitSeconds = 60;

/// The range of the runs of Apply to all going at once.
inline constexpr int MinJobs = 1;
inline constexpr int MaxJobs = 64;
/// As many runs at once as there are processors, within that range.
int DefaultJobs();

/// The main window's settings and the state its pages share, handed to them by reference. The
/// first group is what the settings file keeps, with the defaults of what it does not hold; the
/// second lives for one run.
struct Settings {
    ScriptAppList ScriptApps;
    WindowGeometry Window;
    int PipeSize = 16384;   // "BufferSize", bytes of the output pipe
    int OutputMemory = 256; // MB of a run's output held in memory, the rest in a file
    QString DocRoot;        // default folder for input files
    QString Editor;         // program that opens files for editing
    int TabWidth = 2;
    bool SmartTabs = true;
    bool AutoIndent = true;
    bool FillSpaces = true;
    QStringList Scripts;      // full paths, picker order
    int ScriptIndex = -1;     // selected script, -1 for none
    QStringList Files;        // full paths, without the "<none>" entry
    QString SelectedFile;     // full path of the selected file, empty for "<none>"
    QString InputFilter;      // patterns of the filter last used when adding files
    bool WrapLines = false;   // the output pane wraps long lines
    int Jobs = DefaultJobs(); // runs of Apply to all going at once
    int BatchOutput = 0;      // where Apply to all's output goes: show, folder, input files
    QString OutputFolder;     // the folder of "Write to folder"
    QString OutputName = QStringLiteral("{stem}.out"); // the name template of output files
    bool ErrorFiles = false;                           // error output goes to {stem}.err as well
    bool ReplaceExisting = false; // output files replace files of the same name
    // The editor's preview: its limits (read, never written), its pane, the scripts it is on
    // for or runs without gawk's sandbox, and the applications (by name) whose scripts it may
    // run, as answered.
    int PreviewInputKB = 1024;      // kB of the input file a preview reads, cut at a line end
    int PreviewSeconds = 2;         // time limit of a preview run
    int PreviewOutputMB = 4;        // output of a preview run, cut beyond
    int PreviewSide = 0;            // 0: beside the editor, 1: below it
    int PreviewSize = 0;            // pixels of the preview pane; 0: half of the page
    QStringList PreviewScripts;     // full paths
    QStringList UnsandboxedScripts; // full paths
    QStringList PreviewApps;

    int SelApp = -1;        // application of the script in the picker
    int WaitSeconds = 10;   // time limit of a run, from "WaitTime", which is never written
    QString Ininame;        // full path of the settings file
    QString ScriptFilter;   // open-dialog filter over all applications
    QString ScriptName;     // application whose script folder the settings page shows
    QString ShownScriptDir; // that application's script folder
    QString CmdScript;      // script named as the program's first argument
    QString LastScript;     // folder of the script last chosen or edited
    QString AppPath;        // settings folder
    QString UserPath;       // documents folder
    QString ProgVersName;
    QString ProgVersDate;

    bool operator==(const Settings&) const = default;
};

/// One value of the settings file beside the applications and the lists of files: where the
/// file keeps it and where Settings holds it.
struct StoredSetting {
    QString section;
    QString key;
    std::variant<int*, bool*, QString*> value;
    bool written = true; // false: read, but never written, so that only a person sets it
};

/// The stored values of settings, in the order they are written. What settings holds when the
/// file is read into it is the default of each value the file does not give.
QList<StoredSetting> StoredSettings(Settings& settings);

/// Makes application index the one whose script folder is shown; nothing for no application.
void ShowAppScriptDir(Settings& settings, int index);

/// The settings file of the program: settings folder + base name + ".ini".
QString SettingsFilePath(const QString& appPath);

/// Reads the settings file into the stored values; missing keys take their defaults (the window's
/// current geometry, userPath for folders). Applications without a name, scripts and files that no
/// longer exist are dropped; missing script folders become empty. Never fails.
Settings LoadSettings(const QString& ininame, const QString& userPath,
                      const WindowGeometry& currentWindow);

/// What a run needs of the settings file (the applications, the pipe size and the time limit,
/// WaitSeconds), read as LoadSettings reads it; the lists of scripts and files are not read.
Settings LoadRunSettings(const QString& ininame, const QString& userPath);

/// Writes the settings file atomically; on failure the old file stays whole.
[[nodiscard]] Expected<void> SaveSettings(const QString& ininame, const Settings& settings);

} // namespace korvex
