// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OutputDocument.h"
#include "testutil.h"

#include <QTemporaryDir>

using namespace korvex;

namespace {

// Decodes the document's whole store as UTF-8.
QString Text(const OutputDocument& output)
{
    return QString::fromUtf8(output.store().bytes(0, output.store().size()));
}

// Line test for the sibling test, marking lines that start with "E:".
bool IsError(QStringView line) { return line.startsWith(u"E:"); }

} // namespace

class TestOutputDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each chunk is its number repeated 32768 times plus "ä😀\n", which is 7 bytes; for chunks 0 to
    // 9 that makes 32 × 1024 + 7 bytes each. Every fifth chunk, 4, 9 and so on, is error output.
    void largeOutputArrivesWhole()
    {
        OutputDocument output;
        QByteArray all;
        for (int chunk = 0; chunk < 48; ++chunk) {
            const QByteArray text = QByteArray::number(chunk).repeated(64 * 1024 / 2) + "ä😀\n";
            output.append(text, chunk % 5 == 4 ? OutputStream::Error : OutputStream::Standard);
            all += text;
        }
        QCOMPARE(output.store().size(), all.size());
        QVERIFY(output.store().bytes(0, all.size()) == all);
        // Byte 4 × (32768 + 7) + 10 lies inside chunk 4, which is error output; the same offset in
        // chunk 5 is standard output.
        QCOMPARE(output.store().kindAt(4 * (32 * 1024 + 7) + 10), OutputKind::Error);
        QCOMPARE(output.store().kindAt(5 * (32 * 1024 + 7) + 10), OutputKind::Standard);
    }

    void reportBecomesTheLastLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("after");
        // The report starts a new line only when the output does not already end at a line break,
        // and a trailing CR counts as such an end: "abc\r" gets no LF added.
        QTest::newRow("empty output") << QByteArray() << QStringLiteral("Report\n");
        QTest::newRow("output without line end")
            << QByteArray("abc") << QStringLiteral("abc\nReport\n");
        QTest::newRow("output with line end")
            << QByteArray("abc\n") << QStringLiteral("abc\nReport\n");
        QTest::newRow("output ending in CR")
            << QByteArray("abc\r") << QStringLiteral("abc\rReport\n");
    }

    void reportBecomesTheLastLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, after);
        OutputDocument output;
        output.append(before, OutputStream::Error);
        output.appendReport(QStringLiteral("Report"), true);
        QCOMPARE(Text(output), after);
        // size - 2 is the t of "Report", just before its closing LF.
        QCOMPARE(output.store().kindAt(output.store().size() - 2), OutputKind::Report);
    }

    // Views hear of every change, in order: where new output starts, a report after its
    // output, and the emptying; nothing for nothing added, nor for the bytes kept as written.
    void signalsTellTheViews()
    {
        OutputDocument output;
        QStringList heard;
        connect(&output, &OutputDocument::appended, this,
                [&heard](qint64 from) { heard.append(QStringLiteral("appended %1").arg(from)); });
        connect(&output, &OutputDocument::reported, this, [&heard](bool showEnd) {
            heard.append(QStringLiteral("reported %1").arg(showEnd));
        });
        connect(&output, &OutputDocument::cleared, this,
                [&heard] { heard.append(QStringLiteral("cleared")); });
        output.append("abc", OutputStream::Standard);
        // An empty append emits nothing, and appendVerbatim emits nothing either; its raw bytes go
        // to the separate verbatim store.
        output.append({}, OutputStream::Error);
        output.appendVerbatim("d\xFF\n");
        output.append("d\xEF\xBF\xBD\n", OutputStream::Standard);
        output.append("err\n", OutputStream::Error);
        output.appendReport(QStringLiteral("done"), true);
        output.appendReport(QStringLiteral("failed"), false, OutputKind::Failure);
        QCOMPARE(heard, (QStringList{QStringLiteral("appended 0"), QStringLiteral("appended 3"),
                                     QStringLiteral("appended 8"), QStringLiteral("appended 12"),
                                     QStringLiteral("reported 1"), QStringLiteral("appended 17"),
                                     QStringLiteral("reported 0")}));
        QCOMPARE(Text(output), QStringLiteral("abcd\uFFFD\nerr\ndone\nfailed\n"));
        QCOMPARE(output.store().kindAt(17), OutputKind::Failure);
        QVERIFY(output.store().verbatim());
        QCOMPARE(output.store().verbatim()->bytes(0, output.store().verbatim()->size()),
                 QByteArray("d\xFF\n"));

        // clear emits only cleared and leaves the store empty.
        heard.clear();
        output.clear();
        QCOMPARE(heard, QStringList{QStringLiteral("cleared")});
        QCOMPARE(output.store().size(), 0);
    }

    // Only lines that error output reaches are tested, each once it is complete, however its
    // pieces arrive; a long line only with its start. The lines the test accepts are marked.
    void errorLinesAreTestedOnceComplete()
    {
        // The test records every line it is called with and accepts those starting with "E:".
        OutputDocument output;
        QStringList tested;
        output.setLineTest([&tested](QStringView line) {
            tested.append(line.toString());
            return line.startsWith(u"E:");
        });
        output.append("out 1\nout 2\n", OutputStream::Standard);
        output.append("E:one\nerr two\nE:th", OutputStream::Error);
        // "E:th" has no line end yet, so it is not tested until a later append completes it.
        QCOMPARE(tested, (QStringList{QStringLiteral("E:one"), QStringLiteral("err two")}));
        output.append("ree\nE:", OutputStream::Error);
        // Standard output completes a line that error output began, so "E:out 3" is tested; the
        // standard lines "out 1" and "out 2" never are.
        output.append("out 3\n", OutputStream::Standard);
        output.append("E:four", OutputStream::Error);
        output.appendReport(QStringLiteral("done"), false);
        QCOMPARE(tested, (QStringList{QStringLiteral("E:one"), QStringLiteral("err two"),
                                      QStringLiteral("E:three"), QStringLiteral("E:out 3"),
                                      QStringLiteral("E:four")}));
        QCOMPARE(output.markedLines(), (std::vector<qint64>{2, 4, 5, 6}));
        QVERIFY(output.isMarked(4) && !output.isMarked(3) && !output.isMarked(7));
        QCOMPARE(output.testedText(5), QStringLiteral("E:out 3"));

        tested.clear();
        output.append(QByteArray("E:") + QByteArray(3 * OutputDocument::MarkTestBytes, 'x') + '\n',
                      OutputStream::Error);
        QCOMPARE(tested.size(), 1);
        QCOMPARE(tested.first().size(), OutputDocument::MarkTestBytes);
        QCOMPARE(output.testedText(8), tested.first());
        QCOMPARE(output.markedLines().back(), 8);

        // clear drops the marks, and line numbers start again at 0.
        output.clear();
        QVERIFY(output.markedLines().empty());
        output.append("E:again\n", OutputStream::Error);
        QCOMPARE(output.markedLines(), std::vector<qint64>{0});
    }

    // A sibling starts empty, marks with the same test, and shares the memory limit: beyond it
    // the older output goes to the spill file first.
    void siblingSharesThePoolAndTheLineTest()
    {
        QTemporaryDir spill;
        QVERIFY(spill.isValid());
        // The pool holds at most three blocks in memory and spills to the temporary directory
        // beyond that.
        const qint64 limit = 3 * OutputStore::BlockSize;
        OutputDocument output(std::make_shared<OutputPool>(spill.path(), limit));
        output.setLineTest(IsError);
        const QByteArray block = QByteArray(OutputStore::BlockSize - 1, 'x') + '\n';
        // Two full blocks of output, below the limit, so nothing spills yet.
        output.append(block.repeated(2), OutputStream::Standard);
        // The sibling shares the pool, starts empty, and inherits the line test set on output.
        const std::unique_ptr<OutputDocument> sibling = output.sibling();
        QCOMPARE(sibling->pool(), output.pool());
        QCOMPARE(sibling->store().size(), 0);
        QVERIFY(!output.store().isSpilled());

        // 15 bytes plus one block brings the pool past three blocks, and the older document's
        // output spills while the sibling's new output stays in memory.
        sibling->append("E:first\nsecond\n" + block, OutputStream::Error);
        QCOMPARE(sibling->markedLines(), std::vector<qint64>{0});
        QVERIFY(output.markedLines().empty());
        QVERIFY(output.store().isSpilled());
        QVERIFY(!sibling->store().isSpilled());
        QVERIFY(output.pool()->bytesInMemory() <= limit);
        // The spilled output still reads back whole.
        QCOMPARE(output.store().bytes(0, output.store().size()), block.repeated(2));
        QCOMPARE(Text(*sibling).left(15), QStringLiteral("E:first\nsecond\n"));
    }

    // A complete document keeps its output, and is complete until it is emptied.
    void completeUntilCleared()
    {
        // complete leaves "output" without a line end, unlike a report, which always ends its
        // line.
        OutputDocument output;
        QVERIFY(!output.isComplete());
        output.append("some\noutput", OutputStream::Standard);
        output.complete();
        QVERIFY(output.isComplete());
        QCOMPARE(Text(output), QStringLiteral("some\noutput"));
        output.clear();
        QVERIFY(!output.isComplete());
    }
};

KORVEX_TEST_MAIN(TestOutputDocument)
#include "tst_outputdocument.moc"
