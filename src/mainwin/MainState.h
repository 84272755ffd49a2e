#pragma once

#include "core/ScriptApp.h"

#include <QString>

namespace korvex {

/// The pages of the main window, by their place in its page stack.
enum class MainPage { Execute = 0, Editor = 1, Settings = 2 };

/// The main window's shared state, handed to its pages by reference.
struct MainState {
    ScriptAppList ScriptApps;
    int SelApp = -1;  // application of the script in the picker
    int EditApp = -1; // application of the script in the editor
    int PipeSize = 16384;
    QString Ininame;
    QString ScriptFilter;
    QString ScriptName;
    QString CmdScript;
    QString LastScript;
    QString LastFile;
    QString EditFile;
    QString AppPath;
    QString UserPath;
    QString ProgPath;
    QString ProgVersName;
    QString ProgVersDate;
    // Values the settings page edits; kept here so every page can use them.
    QString FilesDir;   // default folder for input files
    QString TextEditor; // program that opens files for editing
    int WaitSeconds = 10; // time limit of a run; not stored
    QString ShownScriptDir; // script folder shown on the settings page, of ScriptName

    /// Makes application index the one whose script folder is shown; nothing for no application.
    void ShowAppScriptDir(int index)
    {
        if (index < 0 || index >= ScriptApps.size())
            return;
        ScriptName = ScriptApps[index].Name;
        ShownScriptDir = ScriptApps[index].ScriptDir;
    }
};

} // namespace korvex
