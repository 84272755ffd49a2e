#pragma once

#include "core/ScriptApp.h"

#include <QStringList>

namespace korvex {

/// Position and client size of the main window.
struct WindowGeometry {
    int left = 0;
    int top = 0;
    int width = 636;
    int height = 464;
    bool operator==(const WindowGeometry&) const = default;
};

/// Everything the settings file keeps, as plain values.
struct Settings {
    ScriptAppList apps;
    WindowGeometry window;
    int pipeSize = 16384;
    QString docRoot;
    QString editor;
    int tabWidth = 2;
    bool smartTabs = true;
    bool autoIndent = true;
    bool fillSpaces = true;
    QStringList scripts;  // full paths, picker order
    int scriptIndex = -1; // selected script, -1 for none
    QStringList files;    // full paths, without the "<none>" entry
    bool operator==(const Settings&) const = default;
};

/// The settings file of the program: settings folder + base name + ".ini".
QString SettingsFilePath(const QString& appPath);

/// Reads the settings file; missing keys take their defaults (the window's current geometry,
/// userPath for folders). Applications without a name, scripts and files that no longer exist
/// are dropped; missing script folders become empty. Never fails.
Settings LoadSettings(const QString& ininame, const QString& userPath,
                      const WindowGeometry& currentWindow);

/// Writes the settings file atomically; throws IniWriteError and leaves the old file whole.
void SaveSettings(const QString& ininame, const Settings& settings);

} // namespace korvex
