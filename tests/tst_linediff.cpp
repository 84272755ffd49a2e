// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testutil.h"
#include "text/LineDiff.h"

using namespace korvex;

namespace {

// The rows as "=a|a" (same), "~a|b" (changed), "-a|" (removed), "+|b" (added).
QStringList Shown(const QByteArray& before, const QByteArray& after, int maxEdits)
{
    // SplitLines gives views into the caller's before and after, so those arrays must stay alive
    // while a and b are read below.
    const QList<QByteArrayView> a = SplitLines(before);
    const QList<QByteArrayView> b = SplitLines(after);
    QStringList shown;
    // Each row holds indices into a and b; a negative index means that side has no line, which is
    // how a removed row prints as "-a|" and an added one as "+|b".
    for (const DiffRow& row : DiffLines(a, b, maxEdits)) {
        // Indexed by the kind's integer value, so this order must match the enumerators' order:
        // same, changed, removed, added.
        const char mark[] = {'=', '~', '-', '+'};
        shown.append(QChar::fromLatin1(mark[int(row.kind)]) +
                     (row.oldLine < 0 ? QString() : QString::fromUtf8(a[row.oldLine])) + u'|' +
                     (row.newLine < 0 ? QString() : QString::fromUtf8(b[row.newLine])));
    }
    return shown;
}

} // namespace

class TestLineDiff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("lines");
        // An empty text yields no lines at all, not one empty line.
        QTest::newRow("empty") << QByteArray() << QStringList{};
        // A last line without a newline still counts, while a trailing newline adds no empty line
        // after it.
        QTest::newRow("last line without end") << QByteArray("a\nb") << QStringList{"a", "b"};
        // Each "\r\n" ends a line whole, and the blank line between two of them stays as an empty
        // entry.
        QTest::newRow("CRLF and an empty line")
            << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
    }

    void splitLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, lines);
        QStringList got;
        for (QByteArrayView line : SplitLines(text))
            got.append(QString::fromUtf8(line));
        QCOMPARE(got, lines);
    }

    void diffLines_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("maxEdits");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("same") << QByteArray("a\nb\n") << QByteArray("a\nb\n") << 10
                              << QStringList{"=a|a", "=b|b"};
        // Two empty texts give no rows.
        QTest::newRow("both empty") << QByteArray() << QByteArray() << 10 << QStringList{};
        QTest::newRow("all new") << QByteArray() << QByteArray("x\ny\n") << 10
                                 << QStringList{"+|x", "+|y"};
        QTest::newRow("all gone") << QByteArray("x\ny\n") << QByteArray() << 10
                                  << QStringList{"-x|", "-y|"};
        QTest::newRow("one changed in the middle")
            << QByteArray("a\nb\nc\n") << QByteArray("a\nB\nc\n") << 10
            << QStringList{"=a|a", "~b|B", "=c|c"};
        QTest::newRow("removed and added apart")
            << QByteArray("a\nb\nc\nd\n") << QByteArray("a\nc\nd\ne\n") << 10
            << QStringList{"=a|a", "-b|", "=c|c", "=d|d", "+|e"};
        // Both "k" lines are paired in each text; unpaired lines that face each other between them
        // become changes (2/X, 3/Y), and the leftover "1" before the first k is a removal.
        QTest::newRow("common lines found between changes")
            << QByteArray("1\nk\n2\nk\n3\n") << QByteArray("k\nX\nk\nY\n") << 10
            << QStringList{"-1|", "=k|k", "~2|X", "=k|k", "~3|Y"};
        // Inserting y after the first x keeps all three old x lines paired, rather than turning
        // one of them into y.
        QTest::newRow("a repeated line keeps its pairs")
            << QByteArray("x\nx\nx\n") << QByteArray("x\ny\nx\nx\n") << 10
            << QStringList{"=x|x", "+|y", "=x|x", "=x|x"};
        // The fewest edits here are five (drop 1 and 2, add 4, 5 and 6), more than the bound of 2,
        // so the lines between the common ends a and z are paired in order as changes and the
        // surplus 6 is an addition.
        QTest::newRow("past the bound, paired in order")
            << QByteArray("a\n1\n2\n3\nz\n") << QByteArray("a\n3\n4\n5\n6\nz\n") << 2
            << QStringList{"=a|a", "~1|3", "~2|4", "~3|5", "+|6", "=z|z"};
    }

    // The rows keep every line of both texts in order, pair the common ones as few edits
    // allow, and stay within the bound given.
    void diffLines()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, maxEdits);
        QFETCH(QStringList, rows);
        QCOMPARE(Shown(before, after, maxEdits), rows);
    }

    // Texts of the size a preview compares, every line different: the bound ends the search.
    void boundedOnLargeTexts_timing()
    {
        QByteArray before;
        QByteArray after;
        // Every line differs only in case, so no line is common and a full search would need
        // 200000 edits.
        for (int i = 0; i < 100000; ++i) {
            before += "line " + QByteArray::number(i) + '\n';
            after += "LINE " + QByteArray::number(i) + '\n';
        }
        QElapsedTimer clock;
        clock.start();
        // With the bound of 1000 the search stops early, yet each line still gets a row: 100000
        // rows for 100000 lines per side, so every row pairs two lines.
        const std::vector<DiffRow> rows = DiffLines(SplitLines(before), SplitLines(after), 1000);
        QCOMPARE(rows.size(), std::size_t(100000));
        QCOMPARE(rows.front(), (DiffRow{DiffRow::Kind::Changed, 0, 0}));
        // The elapsed milliseconds are printed when the 5-second ceiling is passed.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
};

KORVEX_TEST_MAIN(TestLineDiff)
#include "tst_linediff.moc"
