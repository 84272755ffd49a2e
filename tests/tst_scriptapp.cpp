// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ScriptApp.h"
#include "core/Settings.h"

#include "testutil.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace korvex;

namespace {

// Builds an application with only a name and extensions set, every other field
// default-constructed.
ScriptApp NamedApp(const QString& name, const QString& extensions)
{
    ScriptApp app;
    app.Name = name;
    app.Extensions = extensions;
    return app;
}

} // namespace

// Checks how the file dialog filters are built from each application's name and extensions, and
// how an interpreter path is resolved or refused.
class TestScriptApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appFilter_data();
    void appFilter();
    void appFilterLeavesOtherFields();
    void listFilter_data();
    void listFilter();
    void interpreterProblem_data();
    void interpreterProblem();
};

void TestScriptApp::appFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extensions");
    QTest::addColumn<QString>("filter");
    // A filter is the name followed by " scripts", a bar, then one *.ext pattern per
    // comma-separated token, joined with semicolons.
    QTest::newRow("one") << "AWK"
                         << "awk"
                         << "AWK scripts|*.awk";
    QTest::newRow("three") << "Perl"
                           << "pl,pm,cgi"
                           << "Perl scripts|*.pl;*.pm;*.cgi";
    // Tokens are used as written, so the blank stays part of the second pattern.
    QTest::newRow("blank after comma") << "Batch"
                                       << "bat, cmd"
                                       << "Batch scripts|*.bat;*. cmd";
    // Empty extensions still give one empty pattern, a bare *.
    QTest::newRow("none") << "Any" << QString() << "Any scripts|*.";
    // An empty token in front stays as an empty pattern, while a trailing comma adds none, as the
    // next row shows.
    QTest::newRow("empty token in front") << "Odd"
                                          << ",awk"
                                          << "Odd scripts|*.;*.awk";
    QTest::newRow("trailing comma") << "Odd"
                                    << "awk,"
                                    << "Odd scripts|*.awk";
    // Without a name, the label begins with the blank before scripts.
    QTest::newRow("no name") << QString() << "py"
                             << " scripts|*.py";
}

void TestScriptApp::appFilter()
{
    QFETCH(QString, name);
    QFETCH(QString, extensions);
    QFETCH(QString, filter);
    ScriptApp app = NamedApp(name, extensions);
    // A stale filter is set first, so the check proves BuildAppFilter replaces it rather than
    // keeping it.
    app.Filter = QStringLiteral("old|*.old");
    BuildAppFilter(app);
    QCOMPARE(app.Filter, filter);
}

void TestScriptApp::appFilterLeavesOtherFields()
{
    ScriptApp app = DefaultApp();
    // The copy is taken before the build, so comparing whole structs proves that only Filter
    // changed.
    ScriptApp expected = app;
    BuildAppFilter(app);
    expected.Filter = QStringLiteral("AWK scripts|*.awk");
    QCOMPARE(app, expected);
}

void TestScriptApp::listFilter_data()
{
    QTest::addColumn<ScriptAppList>("apps");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("scriptFilter");
    // With no applications the list filter is only all|*.*; otherwise it is each application's
    // filter in list order, then all|*.*.
    QTest::newRow("no application") << ScriptAppList{} << QStringList{} << "all|*.*";
    QTest::newRow("default") << ScriptAppList{DefaultApp()} << QStringList{"AWK scripts|*.awk"}
                             << "AWK scripts|*.awk|all|*.*";
    QTest::newRow("in list order")
        << ScriptAppList{NamedApp("Python", "py"), NamedApp("Batch", "bat, cmd"),
                         NamedApp("Plain", "")}
        << QStringList{"Python scripts|*.py", "Batch scripts|*.bat;*. cmd", "Plain scripts|*."}
        << "Python scripts|*.py|Batch scripts|*.bat;*. cmd|Plain scripts|*.|all|*.*";
}

void TestScriptApp::listFilter()
{
    QFETCH(ScriptAppList, apps);
    QFETCH(QStringList, filters);
    QFETCH(QString, scriptFilter);
    Settings settings;
    settings.ScriptApps = apps;
    // Stale on purpose, so the check proves UpdateAppList rewrites it.
    settings.ScriptFilter = QStringLiteral("stale|*.x");
    UpdateAppList(settings);
    QCOMPARE(settings.ScriptFilter, scriptFilter);
    QStringList appFilters;
    for (const ScriptApp& app : settings.ScriptApps)
        appFilters.append(app.Filter);
    // UpdateAppList also rebuilds each application's own Filter, in list order.
    QCOMPARE(appFilters, filters);
}

void TestScriptApp::interpreterProblem_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("problem");
    // %1 stands for a temporary folder holding the executable "run" and the plain file "plain".
    QTest::newRow("executable") << "%1/run"
                                << "";
    QTest::newRow("on PATH") << "sh"
                             << "";
    // A bare name is searched on PATH and reported as not installed when absent, while an absent
    // path is reported as not existing.
    QTest::newRow("not on PATH") << "no-such-interpreter-xyz"
                                 << "The program no-such-interpreter-xyz is not installed.";
    QTest::newRow("missing") << "%1/gone"
                             << "The program %1/gone does not exist.";
    QTest::newRow("not executable") << "%1/plain"
                                    << "The program %1/plain is not executable.";
    // A folder is refused as not executable, the same as a plain file.
    QTest::newRow("folder") << "%1"
                            << "The program %1 is not executable.";
    // With no path set, the message names the application.
    QTest::newRow("none") << ""
                          << "No program is set for Tool.";
}

void TestScriptApp::interpreterProblem()
{
    QFETCH(QString, path);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    test::WriteFile(dir.filePath("run"), "#!/bin/sh\n");
    // run gets only owner read and execute; plain is written without any execute bit being set.
    QFile::setPermissions(dir.filePath("run"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    test::WriteFile(dir.filePath("plain"), "text");
    ScriptApp app = NamedApp("Tool", "t");
    // Paths without %1 are used as they stand, so sh and the bare name go through PATH lookup.
    app.Path = path.contains(u"%1") ? path.arg(dir.path()) : path;
    const Expected<QString> interpreter = FindInterpreter(app);
    QCOMPARE(test::FailureText(interpreter),
             problem.contains(u"%1") ? problem.arg(dir.path()) : problem);
    // On success the result must be an absolute path to an executable, so sh comes back as its
    // full path found on PATH.
    if (interpreter)
        QVERIFY(QFileInfo(*interpreter).isExecutable() && QFileInfo(*interpreter).isAbsolute());
}

KORVEX_TEST_MAIN(TestScriptApp)
#include "tst_scriptapp.moc"
