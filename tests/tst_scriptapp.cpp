#include "core/ScriptApp.h"
#include "core/Settings.h"

#include "testutil.h"

using namespace korvex;

namespace {

ScriptApp NamedApp(const QString& name, const QString& extensions)
{
    ScriptApp app;
    app.Name = name;
    app.Extensions = extensions;
    return app;
}

} // namespace

class TestScriptApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appFilter_data();
    void appFilter();
    void appFilterLeavesOtherFields();
    void listFilter_data();
    void listFilter();
};

void TestScriptApp::appFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extensions");
    QTest::addColumn<QString>("filter");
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
    QTest::newRow("none") << "Any" << QString() << "Any scripts|*.";
    QTest::newRow("empty token in front") << "Odd"
                                          << ",awk"
                                          << "Odd scripts|*.;*.awk";
    QTest::newRow("trailing comma") << "Odd"
                                    << "awk,"
                                    << "Odd scripts|*.awk";
    QTest::newRow("no name") << QString() << "py"
                             << " scripts|*.py";
}

void TestScriptApp::appFilter()
{
    QFETCH(QString, name);
    QFETCH(QString, extensions);
    QFETCH(QString, filter);
    ScriptApp app = NamedApp(name, extensions);
    app.Filter = QStringLiteral("old|*.old");
    BuildAppFilter(app);
    QCOMPARE(app.Filter, filter);
}

void TestScriptApp::appFilterLeavesOtherFields()
{
    ScriptApp app = DefaultApp();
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
    settings.ScriptFilter = QStringLiteral("stale|*.x");
    UpdateAppList(settings);
    QCOMPARE(settings.ScriptFilter, scriptFilter);
    QStringList appFilters;
    for (const ScriptApp& app : settings.ScriptApps)
        appFilters.append(app.Filter);
    QCOMPARE(appFilters, filters);
}

KORVEX_TEST_MAIN(TestScriptApp)
#include "tst_scriptapp.moc"
