// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "text/Failure.h"

#include <QList>
#include <QString>

namespace korvex {

/// One script-processing application: an interpreter and how to call it.
struct ScriptApp {
    QString Name;
    QString Path;       // the interpreter's executable
    QString Extensions; // script extensions without dots, comma-separated, used as written
    QString DefExt;
    QString Filter;    // file-dialog entry, derived from Name and Extensions; never stored
    QString ScriptDir; // script folder and working folder of the child; may be empty
    QString Manuals;   // comma-separated manual paths, each maybe in double quotes
    QString CmdLine;   // template with %scriptfile% and %inputfile%

    bool operator==(const ScriptApp&) const = default;
};

using ScriptAppList = QList<ScriptApp>;

/// Index of the first application whose extensions hold the extension of path, else -1.
int FindAppByExt(const ScriptAppList& apps, const QString& path);

/// Index of the application called name (the same letters first, else in any case), else -1.
int FindAppByName(const ScriptAppList& apps, const QString& name);

/// The built-in AWK application.
ScriptApp DefaultApp();

/// Replaces the contents of apps by the built-in AWK application.
void CreateDefaultApp(ScriptAppList& apps);

/// Rebuilds app.Filter, its file-dialog entry: "<Name> scripts|*.<ext>;*.<ext>…" with the
/// extensions as written, an empty one giving "*.".
void BuildAppFilter(ScriptApp& app);

/// The application's interpreter as ResolveProgram finds it, or why it cannot be started.
Expected<QString> FindInterpreter(const ScriptApp& app);

struct Settings;

/// Rebuilds every application's Filter and ScriptFilter, the filter over all of them: one entry
/// per application in list order followed by "all|*.*".
void UpdateAppList(Settings& settings);

} // namespace korvex
