// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/CommandLine.h"

#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace korvex;

namespace {

// The template most rows use: a fixed option, then the script placeholder and the input
// placeholder, each a word of its own.
const QString DefaultTemplate = QStringLiteral("-f %scriptfile% %inputfile%");

// Builds the application record that BuildCommand reads; only Path and CmdLine vary between tests,
// so each test can check that the program is Path exactly as given.
ScriptApp App(const QString& cmdLine, const QString& path = QStringLiteral("/usr/bin/gawk"))
{
    ScriptApp app;
    app.Name = QStringLiteral("AWK");
    app.Path = path;
    app.CmdLine = cmdLine;
    return app;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildCommand_data();
    void buildCommand();
    void pathArrivesWhole_data();
    void pathArrivesWhole();
};

void TestCommandLine::buildCommand_data()
{
    QTest::addColumn<QString>("cmdTemplate");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("arguments");
    // s holds a blank, and odd holds double and single quotes, a semicolon, a command
    // substitution, backticks and a line break. Every row still expects such a value back as one
    // whole argument.
    const QString s = QStringLiteral("/my scripts/sum.awk");
    const QString odd = QStringLiteral("/d/a \"b\" 'c';d $(touch x) `id`\nline2.txt");
    QTest::newRow("plain") << DefaultTemplate << QStringLiteral("/s/a.awk")
                           << QStringLiteral("/d/in.csv")
                           << QStringList{QStringLiteral("-f"), QStringLiteral("/s/a.awk"),
                                          QStringLiteral("/d/in.csv")};
    QTest::newRow("odd paths stay whole")
        << DefaultTemplate << s << odd << QStringList{QStringLiteral("-f"), s, odd};
    // An empty input removes the word that held only its placeholder, so the list ends after the
    // script and has no empty argument.
    QTest::newRow("none selected")
        << DefaultTemplate << s << QString() << QStringList{QStringLiteral("-f"), s};
    // Placeholder text that arrives inside a substituted path stays as it is, because inserted
    // text is not expanded a second time.
    QTest::newRow("path holds placeholder")
        << DefaultTemplate << QStringLiteral("/s/%inputfile%.awk") << QStringLiteral("/d/in")
        << QStringList{QStringLiteral("-f"), QStringLiteral("/s/%inputfile%.awk"),
                       QStringLiteral("/d/in")};
    // The same holds for the input, here with the placeholder written in capitals, which the
    // "extra blanks" row shows would otherwise match.
    QTest::newRow("input holds placeholder")
        << DefaultTemplate << s << QStringLiteral("/d/%SCRIPTFILE%")
        << QStringList{QStringLiteral("-f"), s, QStringLiteral("/d/%SCRIPTFILE%")};
    // Two quotes with nothing between them give an empty argument, which an empty placeholder
    // alone never does.
    QTest::newRow("explicit empty argument")
        << QStringLiteral("-f %scriptfile% \"\"") << s << QString()
        << QStringList{QStringLiteral("-f"), s, QString()};
    QTest::newRow("quoted template part")
        << QStringLiteral("-v \"title=My Report\" -f %scriptfile%") << s << QString()
        << QStringList{QStringLiteral("-v"), QStringLiteral("title=My Report"),
                       QStringLiteral("-f"), s};
    QTest::newRow("placeholder inside quotes")
        << QStringLiteral("\"--file=%scriptfile%\" \"%inputfile%\"") << s << odd
        << QStringList{QStringLiteral("--file=") + s, odd};
    // Inside quotes a doubled quote stands for one quote character, so -v "q=""x""" gives the two
    // words -v and q="x".
    QTest::newRow("doubled quote inside quotes")
        << QStringLiteral("-v \"q=\"\"x\"\"\"") << s << QString()
        << QStringList{QStringLiteral("-v"), QStringLiteral("q=\"x\"")};
    QTest::newRow("quotes inside a word")
        << QStringLiteral("a\"b c\"d") << s << QString() << QStringList{QStringLiteral("ab cd")};
    // An empty placeholder that shares its word with text keeps the word with that text, here in=,
    // unlike the next row where the word holds only placeholders.
    QTest::newRow("empty placeholder with text kept")
        << QStringLiteral("-f %scriptfile% in=%inputfile%") << s << QString()
        << QStringList{QStringLiteral("-f"), s, QStringLiteral("in=")};
    QTest::newRow("two empty placeholders dropped")
        << QStringLiteral("%scriptfile%%inputfile% -x") << QString() << QString()
        << QStringList{QStringLiteral("-x")};
    // Leading, trailing and repeated blanks add no empty words, and %ScriptFile% matches the
    // placeholder whatever its case.
    QTest::newRow("extra blanks") << QStringLiteral("  -f   %ScriptFile%  ") << s << QString()
                                  << QStringList{QStringLiteral("-f"), s};
    // An empty template gives no arguments at all, even when a script and an input are given.
    QTest::newRow("empty template") << QString() << s << odd << QStringList{};
}

void TestCommandLine::buildCommand()
{
    QFETCH(QString, cmdTemplate);
    QFETCH(QString, script);
    QFETCH(QString, input);
    QFETCH(QStringList, arguments);
    // The interpreter path contains a blank, so every row also checks that program is taken whole
    // from Path.
    const QString interpreter = QStringLiteral("/opt/my tools/gawk");
    const Command cmd = BuildCommand(App(cmdTemplate, interpreter), script, input);
    QCOMPARE(cmd.program, interpreter);
    QCOMPARE(cmd.arguments, arguments);
}

void TestCommandLine::pathArrivesWhole_data()
{
    QTest::addColumn<QString>("scriptName");
    QTest::addColumn<QString>("inputName");
    QTest::newRow("blanks") << QStringLiteral("my script.awk") << QStringLiteral("my input.txt");
    QTest::newRow("quotes") << QStringLiteral("a\"b'c.awk") << QStringLiteral("\"in\" 'put'");
    QTest::newRow("shell signs") << QStringLiteral("x;touch pwned1;.awk")
                                 << QStringLiteral("$(touch pwned2) `touch pwned3` | & > <");
    QTest::newRow("line break") << QStringLiteral("two\nlines.awk")
                                << QStringLiteral("in\nput\r.txt");
    QTest::newRow("placeholder text")
        << QStringLiteral("%inputfile%.awk") << QStringLiteral("%scriptfile% %inputfile%");
}

void TestCommandLine::pathArrivesWhole()
{
    QFETCH(QString, scriptName);
    QFETCH(QString, inputName);
    // This test runs a real gawk, and it fails rather than skips where none is found on the PATH.
    const QString gawk = QStandardPaths::findExecutable(QStringLiteral("gawk"));
    QVERIFY2(!gawk.isEmpty(), "gawk is needed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only the script is written. The input path need not exist, because the script has only a
    // BEGIN block and gawk ends before it reads any input.
    const QString script = dir.filePath(scriptName);
    const QString input = dir.filePath(inputName);
    // The script prints ARGC and then ARGV[1]. With exactly one argument after the script, gawk
    // prints 2 and the input path, so a path that was split or changed shows in the output.
    test::WriteFile(script, "BEGIN { printf \"%d\\n%s\", ARGC, ARGV[1] }\n");

    const Command cmd = BuildCommand(App(DefaultTemplate, gawk), script, input);
    QProcess child;
    child.setWorkingDirectory(dir.path());
    child.start(cmd.program, cmd.arguments);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.readAllStandardError(), QByteArray());
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("2\n") + input);
    // Afterwards the folder holds only the script: no file was created by text in the arguments,
    // as the touch commands in the names would create if a shell ran them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

KORVEX_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
