// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/ErrorLocation.h"

#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace korvex;

class TestErrorLocation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void onlyTheStartOfLongLinesCounts();
    void fileToOpen_data();
    void fileToOpen();
    void realInterpreters_data();
    void realInterpreters();
    void summaryLine_data();
    void summaryLine();
};

void TestErrorLocation::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("number");
    const auto row = [](const char* name, const char* line, const char* file, int number) {
        QTest::newRow(name) << QString::fromUtf8(line) << QString::fromUtf8(file) << number;
    };

    // gawk names the same place on the source line and again on the caret line below it.
    row("gawk syntax", "gawk: prog.awk:4:   y = (", "prog.awk", 4);
    row("gawk caret", "gawk: prog.awk:4:        ^ unexpected newline or end of string", "prog.awk",
        4);
    row("gawk full path", "gawk: /tmp/ej/prog.awk:4:   y = (", "/tmp/ej/prog.awk", 4);
    // A name with blanks is taken whole after the awk program prefix.
    row("gawk path with blanks", "gawk: /my scripts/a b.awk:12: warning: x", "/my scripts/a b.awk",
        12);
    row("called awk", "awk: prog.awk:4: x", "prog.awk", 4);
    // The prefix may be a path to the program, but only an awk name counts; "awkward" below is
    // rejected.
    row("awk named by path", "/usr/bin/gawk: x.awk:2: error: y", "x.awk", 2);
    // Parenthesized input details after the place leave it intact.
    row("gawk fatal with input", "gawk: rt.awk:2: (FILENAME=in.txt FNR=1) fatal: cannot redirect",
        "rt.awk", 2);
    row("gawk included from", "gawk: In file included from main.awk:1:", "main.awk", 1);
    row("gawk command line", "gawk: cmd. line:1: BEGIN { x = ( }", "", 1);
    row("gawk without place", "gawk: fatal: cannot open file `x.awk' for reading: No such file", "",
        0);
    row("gawk place zero", "gawk: prog.awk:0: x", "", 0);
    row("mawk file", "mawk: prog.awk: line 3: missing ) near end of line", "prog.awk", 3);
    row("mawk command line", "mawk: line 1: missing ) near }", "", 1);
    row("mawk run time", "mawk: run time error: not enough arguments passed to printf(\"%d", "", 0);
    // The tab-led context line that mawk adds carries no place.
    row("mawk run time context", "\tFILENAME=\"\" FNR=0 NR=0", "", 0);
    row("mawk cannot open", "mawk: cannot open nonexist.awk (No such file or directory)", "", 0);
    row("not an awk", "awkward: thing.awk:3: x", "", 0);
    row("bare awk name", "gawk:", "", 0);

    row("perl strict",
        "Global symbol \"$y\" requires explicit package name (did you forget to declare \"my "
        "$y\"?) at prog.pl line 3.",
        "prog.pl", 3);
    row("perl die", "boom at /home/u/die.pl line 3.", "/home/u/die.pl", 3);
    row("perl input line", "Use of uninitialized value $x at warn.pl line 2, <STDIN> line 5.",
        "warn.pl", 2);
    row("perl near", "syntax error at prog.pl line 3, near \"x y\"", "prog.pl", 3);
    row("perl -e", "x at -e line 1.", "", 1);
    // The word "at" may occur inside the message; the file comes from the " at … line" that names
    // it, prog.pl here.
    row("perl at in message", "died at home at prog.pl line 7.", "prog.pl", 7);
    // Stack lines led by a tab parse like any other.
    row("perl stack", "\tmain::f(1) called at /s/t.pl line 9", "/s/t.pl", 9);
    row("perl path with blanks", "BEGIN failed--compilation aborted at /s/a b/x.pl line 2.",
        "/s/a b/x.pl", 2);
    row("perl aborted", "Execution of prog.pl aborted due to compilation errors.", "", 0);
    // An eval has no file to open, so no place.
    row("perl eval", "Died at (eval 1) line 1.", "", 0);
    row("words, no file", "look at this line 3.", "", 0);
    // Without " at " before the name, nothing is found.
    row("no at", "x.pl line 3.", "", 0);
    // Eleven digits are too many; the generic rows below accept nine digits and reject ten.
    row("perl number too long", "x at prog.pl line 99999999999.", "", 0);
    // Letters right after the digits reject the line.
    row("perl number then letters", "x at prog.pl line 3x", "", 0);

    row("python frame", "  File \"/tmp/ej/prog.py\", line 3, in <module>", "/tmp/ej/prog.py", 3);
    row("python syntax", "  File \"/tmp/ej/syn.py\", line 1", "/tmp/ej/syn.py", 1);
    // The name runs up to the `", line` that follows it, so quotes and commas inside the name are
    // kept.
    row("python name with quote and comma", "  File \"/t/a\", b.py\", line 5, in f", "/t/a\", b.py",
        5);
    // Names in angle brackets are no files.
    row("python frozen", "  File \"<frozen runpy>\", line 88, in _run_code", "", 0);
    row("python string", "  File \"<string>\", line 1, in <module>", "", 0);
    row("python line zero", "  File \"/a.py\", line 0, in <module>", "", 0);
    row("python no number", "  File \"/a.py\", line x", "", 0);
    // The source, marker, exception and heading lines of a traceback carry no place.
    row("python source", "    y = 1/0", "", 0);
    row("python marker", "        ~^~", "", 0);
    row("python exception", "ZeroDivisionError: division by zero", "", 0);
    row("python heading", "Traceback (most recent call last):", "", 0);
    // Python warnings use the generic name:line: form.
    row("python warning", "/tmp/x.py:3: SyntaxWarning: invalid escape sequence '\\d'", "/tmp/x.py",
        3);

    row("file line", "prog.py:3: UserWarning: x", "prog.py", 3);
    // A column after the line number is ignored.
    row("file line column", "lib/util.c:12:5: error: x", "lib/util.c", 12);
    // Nine digits pass; ten, as in the next row, fail.
    row("largest number", "prog.awk:999999999: x", "prog.awk", 999999999);
    row("number too long", "prog.awk:1234567890: x", "", 0);
    row("line zero", "prog.awk:0: x", "", 0);
    row("no colon after number", "prog.awk:3", "", 0);
    row("no number", "prog.awk:: x", "", 0);
    // A name without an extension is not taken.
    row("no extension", "Makefile:3: x", "", 0);
    // Times, URLs, addresses and counts that look like name:number: are all rejected.
    row("time", "12:30:45", "", 0);
    row("time in text", "at 12:30:45: started", "", 0);
    row("time stamp", "2024-01-02T12:30:45: job", "", 0);
    row("url", "http://x:80:", "", 0);
    row("url in text", "see http://example.org:8080: for help", "", 0);
    row("address", "10.0.0.1:8080: refused", "", 0);
    // Drive-letter paths are rejected as well.
    row("drive letter", "C:\\x:3: error", "", 0);
    row("drive letter path", "C:\\scripts\\a.awk:3: error", "", 0);
    // Words before the name reject the generic form, unlike the awk form with its program prefix.
    row("blank in name", "see a.awk:3: x", "", 0);
    row("counts", "Warning: 3 files: 2 bad", "", 0);
    row("empty", "", "", 0);
}

void TestErrorLocation::parse()
{
    QFETCH(QString, line);
    QFETCH(QString, file);
    QFETCH(int, number);
    const ErrorLocation found = ParseErrorLocation(line);
    // Validity must match the expected line being above 0, and the file is compared only for valid
    // places.
    QCOMPARE(found.line, number);
    QCOMPARE(found.isValid(), number > 0);
    if (number > 0)
        QCOMPARE(found.file, file);
}

void TestErrorLocation::onlyTheStartOfLongLinesCounts()
{
    // A place at the start is found despite a tail of ErrorLineLimit more characters; pushed to
    // offset ErrorLineLimit + 1, the same place is not found.
    const QString filler(ErrorLineLimit, u'x');
    const QString named = QStringLiteral("died at prog.pl line 3.");
    QCOMPARE(ParseErrorLocation(named + filler), (ErrorLocation{QStringLiteral("prog.pl"), 3}));
    QVERIFY(!ParseErrorLocation(filler + u' ' + named).isValid());
}

void TestErrorLocation::fileToOpen_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("workingDir");
    QTest::addColumn<QString>("opened");
    // Paths below the temporary folder; "%" stands for it.
    QTest::newRow("relative, in the working folder") << "lib.awk"
                                                     << "%/run"
                                                     << "%/run/lib.awk";
    QTest::newRow("relative with folder") << "sub/inc.awk"
                                          << "%/run"
                                          << "%/run/sub/inc.awk";
    QTest::newRow("absolute") << "%/other/x.pl"
                              << "%/run"
                              << "%/other/x.pl";
    // A name that is no existing file, a folder, or empty falls back to the script, main.awk.
    QTest::newRow("missing file") << "gone.awk"
                                  << "%/run"
                                  << "%/run/main.awk";
    QTest::newRow("a folder is no file") << "sub"
                                         << "%/run"
                                         << "%/run/main.awk";
    QTest::newRow("command line") << ""
                                  << "%/run"
                                  << "%/run/main.awk";
    // An empty working folder means the current one, which fileToOpen sets to %/run.
    QTest::newRow("current folder") << "lib.awk"
                                    << ""
                                    << "%/run/lib.awk";
}

void TestErrorLocation::fileToOpen()
{
    QFETCH(QString, named);
    QFETCH(QString, workingDir);
    QFETCH(QString, opened);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Takes the text by value, so replace edits a copy and the fetched string stays unchanged.
    const auto place = [&dir](QString text) { return text.replace(u'%', dir.path()); };
    // "sub" exists only as the folder of inc.awk, which is what the folder row needs.
    for (const char* name : {"run/main.awk", "run/lib.awk", "run/sub/inc.awk", "other/x.pl"})
        test::WriteFile(dir.filePath(QString::fromLatin1(name)), "x\n");
    // The current folder is changed for the call and set back after it, because the
    // empty-working-folder row resolves against it.
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("run"))));
    // The line is fixed at 2; rows vary only the name and the working folder, with main.awk as the
    // script.
    const QString file = ErrorLocationFile({place(named), 2}, place(workingDir),
                                           dir.filePath(QStringLiteral("run/main.awk")));
    QVERIFY(QDir::setCurrent(current));
    QCOMPARE(file, place(opened));
}

void TestErrorLocation::realInterpreters_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // %s: the script's full path
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("places"); // file relative to the run's folder, and line
    const QString gawk = QStringLiteral("gawk");
    const QString mawk = QStringLiteral("mawk");
    const QString perl = QStringLiteral("perl");
    const QString python = QStringLiteral("python3");
    // byName depends on the run's working folder being the temporary folder; byPath hands over the
    // full path.
    const QStringList byName{QStringLiteral("-f"), QStringLiteral("prog.src")};
    const QStringList byPath{QStringLiteral("-f"), QStringLiteral("%s")};
    const QStringList path{QStringLiteral("%s")};
    const QByteArray awkSyntax("BEGIN {\n  x = 1\n  y = (\n}\n");
    const auto places = [](std::initializer_list<const char*> names) {
        QStringList list;
        for (const char* name : names)
            list.append(QString::fromLatin1(name));
        return list;
    };
    // Both ways of naming the script must resolve to the same prog.src place.
    QTest::newRow("gawk syntax, relative name")
        << gawk << byName << awkSyntax << places({"prog.src:4"});
    QTest::newRow("gawk syntax, full path")
        << gawk << byPath << awkSyntax << places({"prog.src:4"});
    QTest::newRow("gawk fatal at run time")
        << gawk << byPath << QByteArray("BEGIN {\n  printf \"%d %d\\n\", 1\n}\n")
        << places({"prog.src:2"});
    QTest::newRow("gawk included file")
        << gawk << byPath << QByteArray("\n@include \"lib.awk\"\nBEGIN {}\n")
        << places({"prog.src:2", "lib.awk:3"});
    QTest::newRow("gawk command line") << gawk << QStringList{QStringLiteral("BEGIN {\n x = (\n}")}
                                       << QByteArray() << places({"prog.src:3"});
    QTest::newRow("mawk syntax") << mawk << byPath
                                 << QByteArray("BEGIN {\n  x = 1\n  y = x +* 2\n}\n")
                                 << places({"prog.src:3"});
    QTest::newRow("mawk command line") << mawk << QStringList{QStringLiteral("BEGIN {\n x = (\n}")}
                                       << QByteArray() << places({"prog.src:2"});
    QTest::newRow("perl strict") << perl << path
                                 << QByteArray("use strict;\nmy $x = 1;\nprint $y;\n")
                                 << places({"prog.src:3"});
    QTest::newRow("perl die, relative name")
        << perl << QStringList{QStringLiteral("prog.src")}
        << QByteArray("use strict;\n\ndie \"boom\";\n") << places({"prog.src:3"});
    // perl -e also has no file; the die on the program's second line maps to prog.src:2.
    QTest::newRow("perl -e") << perl << QStringList{QStringLiteral("-e"), QStringLiteral("\ndie")}
                             << QByteArray() << places({"prog.src:2"});
    QTest::newRow("python traceback")
        << python << path << QByteArray("import os\nx = 1\ny = 1 / 0\n") << places({"prog.src:3"});
    QTest::newRow("python syntax")
        << python << path << QByteArray("x = 1\n\nx = (\n") << places({"prog.src:3"});
    QTest::newRow("python warning")
        << python << path << QByteArray("import warnings\nwarnings.warn('x')\n")
        << places({"prog.src:2"});
    QTest::newRow("python module of the folder")
        << python << path << QByteArray("\nimport helper\n")
        << places({"prog.src:2", "helper.py:2"});
}

// The places that the interpreter's error output names, in a folder that holds the script
// "prog.src", an included "lib.awk" and a Python module "helper.py", each with an error;
// a place named on lines in a row (gawk's source and caret lines) counts once.
void TestErrorLocation::realInterpreters()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, script);
    QFETCH(QStringList, places);
    // tools/install-deps.sh installs every interpreter named here.
    QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(), qPrintable(program));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString scriptPath = dir.filePath(QStringLiteral("prog.src"));
    test::WriteFile(scriptPath, script);
    test::WriteFile(dir.filePath(QStringLiteral("lib.awk")), "function f(a) {\n  return a +\n}\n");
    test::WriteFile(dir.filePath(QStringLiteral("helper.py")), "x = 1\ny = 1 / 0\n");
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("%s"), scriptPath);
    // Starts in the temporary folder, so relative names such as prog.src and lib.awk resolve
    // there, the same folder later passed to ErrorLocationFile.
    QProcess child;
    child.setWorkingDirectory(dir.path());
    child.start(program, arguments);
    // Waits at most 30 seconds for the interpreter to end.
    QVERIFY(child.waitForFinished(30000));
    // Only standard error is read, where these interpreters write their errors.
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    QStringList found;
    // A trailing newline leaves an empty last piece, which parses as no place and is skipped.
    for (const QString& line : errors.split(u'\n')) {
        const ErrorLocation location = ParseErrorLocation(line);
        if (!location.isValid())
            continue;
        // Made relative to the temporary folder, so rows can name places without knowing its path.
        const QString place =
            QDir(dir.path()).relativeFilePath(ErrorLocationFile(location, dir.path(), scriptPath)) +
            u':' + QString::number(location.line);
        // Only a place equal to the one just before is dropped, so gawk's source and caret lines
        // count once, while a place seen again later stays.
        if (found.isEmpty() || found.last() != place)
            found.append(place);
    }
    QVERIFY2(found == places, qPrintable(errors));
}

// Error output in the forms the interpreters write it, and the line that says what went wrong.
void TestErrorLocation::summaryLine_data()
{
    // program may be a full path or a versioned name; failed tells whether the run ended in
    // failure.
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("line");
    const auto row = [](const char* name, const char* program, bool failed, const char* output,
                        const char* line) {
        QTest::newRow(name) << QString::fromUtf8(program) << failed << QString::fromUtf8(output)
                            << QString::fromUtf8(line);
    };
    // A failed Python run yields the exception line at the end of the traceback.
    row("python traceback", "/usr/bin/python3", true,
        "Traceback (most recent call last):\n  File \"/t/a.py\", line 4, in <module>\n    f()\n"
        "  File \"/t/a.py\", line 2, in f\n    return 1/0\n           ~^~\n"
        "ZeroDivisionError: division by zero\n",
        "ZeroDivisionError: division by zero");
    // With chained tracebacks the last exception is chosen.
    row("python chained exceptions", "python3.12", true,
        "Traceback (most recent call last):\n  File \"/t/a.py\", line 4, in <module>\n"
        "ZeroDivisionError: division by zero\n\nDuring handling of the above exception, another "
        "exception occurred:\n\nTraceback (most recent call last):\n  File \"/t/a.py\", line 6, "
        "in <module>\n    raise ValueError(\"wrapped\")\nValueError: wrapped\n",
        "ValueError: wrapped");
    row("python syntax error", "python3", true,
        "  File \"/t/b.py\", line 1\n    print(\n         ^\nSyntaxError: '(' was never closed\n",
        "SyntaxError: '(' was never closed");
    // After a warning, a failed run yields its last line, while the next row's successful run
    // yields the warning itself.
    row("python exits with a message after a warning", "python3", true,
        "/t/c.py:2: UserWarning: careful\n  warnings.warn(\"careful\")\nfatal: no input\n",
        "fatal: no input");
    row("python warning of a run that succeeds", "python3", false,
        "/t/c.py:2: UserWarning: careful\n  warnings.warn(\"careful\")\n",
        "/t/c.py:2: UserWarning: careful");
    // The caret line is chosen, with its run of blanks squeezed to one, so the long gap becomes a
    // single blank before ^.
    row("gawk syntax error", "/usr/bin/gawk", true,
        "gawk: a.awk:1: BEGIN { print 1 +* 2 }\ngawk: a.awk:1:                  ^ syntax error\n",
        "gawk: a.awk:1: ^ syntax error");
    // The script's own output before the error, here "w", is passed over.
    row("gawk error after the script's own words", "gawk", true,
        "w\ngawk: b.awk:1: error: division by zero attempted\n",
        "gawk: b.awk:1: error: division by zero attempted");
    row("gawk called awk", "/usr/bin/awk", true,
        "awk: cmd. line:1: error: division by zero attempted\n",
        "awk: cmd. line:1: error: division by zero attempted");
    // Perl's first compile error is chosen, not the closing "Execution … aborted" line.
    row("perl compile errors", "/usr/bin/perl", true,
        "Global symbol \"$y\" requires explicit package name at c.pl line 1.\n"
        "Global symbol \"$z\" requires explicit package name at c.pl line 1.\n"
        "Execution of c.pl aborted due to compilation errors.\n",
        "Global symbol \"$y\" requires explicit package name at c.pl line 1.");
    // After a warning, the fatal last line is chosen.
    row("perl dies after a warning", "perl", true,
        "Use of uninitialized value $x in addition (+) at d.pl line 1.\n"
        "Illegal division by zero at d.pl line 1.\n",
        "Illegal division by zero at d.pl line 1.");
    // A successful run yields the warning, not the later "second".
    row("perl warning of a run that succeeds", "perl", false,
        "Use of uninitialized value $x in addition (+) at d.pl line 1.\nsecond\n",
        "Use of uninitialized value $x in addition (+) at d.pl line 1.");
    // For an unknown program, empty and blank-only lines are skipped and the first words are
    // chosen.
    row("other program", "/opt/tool", true, "\n  \nfirst words\nlast words\n", "first words");
    // Empty output yields an empty line.
    row("nothing", "gawk", true, "", "");
}

void TestErrorLocation::summaryLine()
{
    QFETCH(QString, program);
    QFETCH(bool, failed);
    QFETCH(QString, output);
    QFETCH(QString, line);
    // Splitting on newline keeps a trailing empty piece, so ErrorSummaryLine sees it in every row
    // whose output ends with a newline.
    QCOMPARE(ErrorSummaryLine(output.split(u'\n'), program, failed), line);
}

// Runs with a core application only, since nothing here makes widgets.
QTEST_GUILESS_MAIN(TestErrorLocation)
#include "tst_errorlocation.moc"
