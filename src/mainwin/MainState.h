#pragma once

#include "core/ScriptApp.h"

#include <QString>

namespace korvex {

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
};

} // namespace korvex
