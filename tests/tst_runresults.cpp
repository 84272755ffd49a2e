// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/RunResults.h"
#include "testutil.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>

#include <map>

using namespace korvex;

namespace {

// These paths only need to exist as text. The file column shows names relative to the folder given
// to clearResults.
const QString FilesDir = QStringLiteral("/data/in");
const QString WrittenDir = QStringLiteral("/data/out");

QString Name(int position) { return QStringLiteral("f%1.txt").arg(position); }

// A run over the file at position that succeeded.
BatchRunEnd End(int position, const QString& name = {})
{
    // The 10 ms elapsed appears as "0.010" in a copy, and the 2 output bytes as "2".
    BatchRunEnd end;
    end.index = position;
    end.summary.input = FilesDir + u'/' + (name.isEmpty() ? Name(position) : name);
    end.summary.elapsedMs = 10;
    end.summary.outputBytes = 2;
    return end;
}

void Show(RunResults& table)
{
    // Shown at a fixed size and waited on until exposed, so visualRect, clicks and column widths
    // work on real geometry.
    table.resize(600, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
}

QString Cell(const RunResults& table, int row, int column)
{
    // Reads the display text through the model, as the view shows it.
    return table.model()->index(row, column).data().toString();
}

} // namespace

class TestRunResults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each table is a local of its test. This waits until no top-level window of one test remains
    // when the next begins.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // Rows land in the order of the files whatever order the runs end in, those that ended
    // meanwhile together at the next turn of the event loop; the chosen row stays chosen as
    // others land around it.
    void rowsLandInFileOrder_data()
    {
        // Each inner list holds the positions whose runs end before one return to the event loop.
        // The rows for a list must appear together, only at that next turn.
        QTest::addColumn<QList<QList<int>>>("turns");
        QTest::newRow("in order") << QList<QList<int>>{{0, 1, 2}, {3, 4, 5, 6, 7, 8, 9}};
        QTest::newRow("reversed") << QList<QList<int>>{{5}, {9, 8, 7, 6, 4, 3, 2, 1, 0}};
        QTest::newRow("scattered") << QList<QList<int>>{{3, 7}, {0, 5, 9, 1}, {2, 4, 6, 8}};
        QTest::newRow("before the others") << QList<QList<int>>{{6, 7, 8, 9}, {2, 0, 1}, {3, 4, 5}};
    }

    void rowsLandInFileOrder()
    {
        QFETCH(QList<QList<int>>, turns);
        RunResults table;
        Show(table);
        table.clearResults(FilesDir);
        std::map<int, const OutputDocument*> outputs;
        const OutputDocument* chosen = nullptr;
        for (const QList<int>& turn : turns) {
            const int before = table.rowCount();
            for (const int position : turn) {
                auto output = std::make_unique<OutputDocument>();
                outputs[position] = output.get();
                table.addResult(End(position), std::move(output));
            }
            // Rows are not added inside addResult: the count is unchanged right after the calls
            // and grows once the event loop runs.
            QCOMPARE(table.rowCount(), before);
            QTRY_COMPARE(table.rowCount(), before + int(turn.size()));
            // The last row of the first turn is clicked once. In the "reversed" case that row is
            // file 5, which moves from row 0 to row 5 when the next turn lands, and it must stay
            // the current row.
            if (!chosen) {
                const QModelIndex last = table.model()->index(table.rowCount() - 1, 0);
                QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                                  table.visualRect(last).center());
                chosen = table.output(last.row());
            }
            QCOMPARE(table.output(table.currentIndex().row()), chosen);
        }
        int row = 0;
        // std::map walks the positions in ascending order, which is the row order expected.
        for (const auto& [position, output] : outputs) {
            QCOMPARE(Cell(table, row, RunResults::File), Name(position));
            QCOMPARE(table.output(row), output);
            ++row;
        }
    }

    // With the column of written files shown, the copy names the written file in full, or why
    // none was written.
    void copyNamesWrittenFilesInFull()
    {
        RunResults table;
        Show(table);
        // Passing a folder for written files makes the table show the Written column.
        table.clearResults(FilesDir, WrittenDir);
        BatchRunEnd written = End(0);
        written.written = WrittenDir + QStringLiteral("/sub/f0.txt");
        BatchRunEnd refused = End(1);
        refused.note = QStringLiteral("the file exists");
        // The run for file 1 is added first, yet file 0 still lands in row 0.
        table.addResult(refused, std::make_unique<OutputDocument>());
        table.addResult(written, std::make_unique<OutputDocument>());
        table.fitColumns();
        // The cell shows the written path relative to WrittenDir, or the note when nothing was
        // written.
        QCOMPARE(Cell(table, 0, RunResults::Written), QStringLiteral("sub/f0.txt"));
        QCOMPARE(Cell(table, 1, RunResults::Written), QStringLiteral("the file exists"));

        // Cleared first, so text left from before cannot pass the checks.
        QGuiApplication::clipboard()->clear();
        table.setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        const QStringList lines =
            QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("File\tResult\tTime (s)\tOutput bytes\tError bytes\t"
                                          "Written\tFirst error line"));
        // In the copy, both the input and the written file appear as full paths. The empty last
        // column still leaves a trailing tab.
        QCOMPARE(lines[1],
                 FilesDir + QStringLiteral("/f0.txt\t0\t0.010\t2\t0\t") + written.written + u'\t');
        QCOMPARE(lines[2], FilesDir + QStringLiteral("/f1.txt\t0\t0.010\t2\t0\tthe file exists\t"));
    }

    // A column is as wide as its widest cell, also where that row is far out of view; the last
    // column still reaches the right edge.
    void columnsFitTheirWidestCell()
    {
        // The widest cells sit in rows 2000 and 2500, far below what a 200-pixel-high view shows,
        // so widths must be measured over all rows.
        const QString longName = QStringLiteral("a-name-much-longer-than-those-of-the-others.txt");
        const qint64 manyBytes = 123456789012;
        RunResults table;
        Show(table);
        table.clearResults(FilesDir);
        for (int position = 0; position < 3000; ++position) {
            BatchRunEnd end = End(position, position == 2500 ? longName : QString());
            if (position == 2000)
                end.summary.outputBytes = manyBytes;
            table.addResult(end, std::make_unique<OutputDocument>());
        }
        table.fitColumns();
        QCOMPARE(table.rowCount(), 3000);
        QCOMPARE(Cell(table, 2500, RunResults::File), longName);
        const QFontMetrics metrics = table.fontMetrics();
        // The column must be wider than the bare text, leaving room for the cell's margins.
        QVERIFY2(table.columnWidth(RunResults::File) > metrics.horizontalAdvance(longName),
                 qPrintable(QString::number(table.columnWidth(RunResults::File))));
        QVERIFY(table.columnWidth(RunResults::OutputBytes) >
                metrics.horizontalAdvance(QString::number(manyBytes)));
        // The last column is stretched to the viewport's right edge. QTRY is used because the
        // header may settle after a later layout pass.
        QTRY_VERIFY(table.header()->sectionViewportPosition(RunResults::FirstError) +
                        table.header()->sectionSize(RunResults::FirstError) >=
                    table.viewport()->width());
    }
};

KORVEX_TEST_MAIN(TestRunResults)
#include "tst_runresults.moc"
