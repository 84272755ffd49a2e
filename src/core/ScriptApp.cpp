// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ScriptApp.h"

#include "core/Settings.h"
#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "platform/ProgramPaths.h"
#include "text/StringUtils.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace korvex {

namespace {

// gawk shipped beside the program wins over the one on PATH.
QString DefaultInterpreter()
{
    // A bundled gawk that exists but lacks the execute permission is passed over, so the search
    // goes on to PATH.
    const QString bundled = ProgramFolder() + QStringLiteral("awk/gawk");
    if (QFileInfo(bundled).isExecutable())
        return bundled;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("gawk"));
    // With gawk found neither beside the program nor on PATH, the usual system path is returned
    // without a check here.
    return onPath.isEmpty() ? QStringLiteral("/usr/bin/gawk") : onPath;
}

} // namespace

int FindAppByExt(const ScriptAppList& apps, const QString& path)
{
    const QString ext = GetExt(path);
    for (int i = 0; i < apps.size(); ++i) {
        QString rest = apps[i].Extensions;
        // A do-while, so an empty Extensions still gives one empty token, which equals an empty
        // extension. For "awk,gawk" and "x.GAWK" the second token equals "gawk" ignoring case, so
        // that index is returned.
        do {
            if (CutToken(rest, u',').compare(ext, Qt::CaseInsensitive) == 0)
                return i;
        } while (!rest.isEmpty());
    }
    return -1;
}

int FindAppByName(const ScriptAppList& apps, const QString& name)
{
    // Exact case is tried over the whole list first, so with "Awk" listed before "AWK", the name
    // "AWK" still finds its own entry.
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (int i = 0; i < apps.size(); ++i) {
            if (apps[i].Name.compare(name, cs) == 0)
                return i;
        }
    }
    return -1;
}

ScriptApp DefaultApp()
{
    ScriptApp app;
    app.Name = QStringLiteral("AWK");
    app.Path = DefaultInterpreter();
    app.Extensions = QStringLiteral("awk");
    app.DefExt = QStringLiteral("awk");
    app.Manuals = ProgramFolder() + QStringLiteral("manual/gawk-man.pdf,") + ProgramFolder() +
                  QStringLiteral("manual/gawk.pdf");
    app.CmdLine = QStringLiteral("-f %scriptfile% %inputfile%");
    return app;
}

void CreateDefaultApp(ScriptAppList& apps) { apps = {DefaultApp()}; }

void BuildAppFilter(ScriptApp& app)
{
    QStringList patterns;
    QString rest = app.Extensions;
    // Tokens are used as written: "awk,gawk" gives "*.awk" and "*.gawk", and an empty Extensions
    // gives the single pattern "*.".
    do {
        patterns.append(QStringLiteral("*.") + CutToken(rest, u','));
    } while (!rest.isEmpty());
    app.Filter = app.Name + gettext(" scripts") + u'|' + patterns.join(u';');
}

Expected<QString> FindInterpreter(const ScriptApp& app)
{
    if (app.Path.isEmpty())
        return std::unexpected(Failure{gettext("No program is set for %s."), app.Name, {}});
    return ResolveProgram(app.Path);
}

void UpdateAppList(Settings& settings)
{
    // Cleared first because the loop appends; two applications A and B give "A scripts|*.a|B
    // scripts|*.b|all|*.*" with the translated words.
    settings.ScriptFilter.clear();
    for (ScriptApp& app : settings.ScriptApps) {
        BuildAppFilter(app);
        settings.ScriptFilter += app.Filter + u'|';
    }
    settings.ScriptFilter += gettext("all") + QStringLiteral("|*.*");
}

} // namespace korvex
