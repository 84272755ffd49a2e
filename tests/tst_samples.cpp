// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace korvex::test;

// The sample scripts give the expected output on their sample input, the awk ones under GNU awk
// and under a POSIX awk alike, and the build puts them beside the program.
class SamplesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void output_data();
    void output();
    void besideProgram_data();
    void besideProgram();
};

namespace {

// Both paths end in a slash, so a bare file name is appended directly: the scripts come from the
// data tree, while their inputs and expected outputs come from the tests tree.
const QString SamplesDir = QStringLiteral(KORVEX_SOURCE_DIR "/data/samples/");
const QString InputDir = QStringLiteral(KORVEX_SOURCE_DIR "/tests/samples/");

} // namespace

void SamplesTest::output_data()
{
    QTest::addColumn<QString>("interpreter");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    struct AwkCase {
        const char* tag;
        QStringList options;
        const char* script;
        const char* input;
        const char* expected;
    };
    // Each awk case becomes two rows, one per awk in the loop below. The row name joins the awk
    // with the tag, so tags must stay distinct.
    const AwkCase awkCases[] = {
        {"sum-column", {}, "sum-column.awk", "sales.csv", "sum-column.out"},
        {"sum-column col=3", {"-v", "col=3"}, "sum-column.awk", "sales.csv", "sum-column-col3.out"},
        {"word-count", {}, "word-count.awk", "text.txt", "word-count.out"},
        {"reformat-fields", {}, "reformat-fields.awk", "payments.txt", "reformat-fields.out"},
        {"tex-outline article", {}, "tex-outline.awk", "paper.tex", "tex-outline.out"},
        {"tex-outline report", {}, "tex-outline.awk", "report.tex", "tex-outline-report.out"},
        {"dedup", {}, "dedup.awk", "fruit.txt", "dedup.out"},
    };
    for (const char* awk : {"gawk", "mawk"}) {
        for (const AwkCase& c : awkCases) {
            // The options end with -f, and output appends the script path right after them, so -f
            // reads the script; for example, the col=3 row runs gawk -v col=3 -f followed by the
            // sum-column.awk path, then the sales.csv path.
            QTest::addRow("%s %s", awk, c.tag)
                << awk << (c.options + QStringList{"-f"}) << c.script << c.input << c.expected;
        }
    }
    // Perl and Python take the script as their first argument, so these rows pass no options.
    QTest::newRow("perl iso-dates") << "perl" << QStringList{} << "iso-dates.pl"
                                    << "dates.txt"
                                    << "iso-dates.out";
    QTest::newRow("python csv-table") << "python3" << QStringList{} << "csv-table.py"
                                      << "sales.csv"
                                      << "csv-table.out";
}

void SamplesTest::output()
{
    QFETCH(QString, interpreter);
    QFETCH(QStringList, options);
    QFETCH(QString, script);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    QProcess process;
    // The arguments are the options, then the script, then the input; the expected file is looked
    // up in the same folder as the input.
    process.start(interpreter, options + QStringList{SamplesDir + script, InputDir + input});
    // Waits at most 30 s; on a timeout or a failed start, the process error string becomes the
    // failure message.
    QVERIFY2(process.waitForFinished(30000), qPrintable(process.errorString()));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // Both sides are decoded as UTF-8 before comparing, so a mismatch prints as readable text.
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()),
             QString::fromUtf8(ReadFile(InputDir + expected)));
}

void SamplesTest::besideProgram_data()
{
    QTest::addColumn<QString>("file");
    for (const char* file :
         {"readme.txt", "liesmich.txt", "samples/csv-table.py", "samples/dedup.awk",
          "samples/iso-dates.pl", "samples/reformat-fields.awk", "samples/sum-column.awk",
          "samples/tex-outline.awk", "samples/word-count.awk"})
        QTest::newRow(file) << file;
}

void SamplesTest::besideProgram()
{
    QFETCH(QString, file);
    // The copy is looked for beside the program binary with the relative name kept, so entries
    // starting with samples/ must sit in a samples subfolder there.
    const QString copy = QFileInfo(KorvexBinary()).absolutePath() + u'/' + file;
    QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
    // Besides existing, the copy must match the file under the source data folder byte for byte.
    QCOMPARE(ReadFile(copy), ReadFile(QStringLiteral(KORVEX_SOURCE_DIR "/data/") + file));
}

KORVEX_TEST_MAIN(SamplesTest)
#include "tst_samples.moc"
