#include "output/OutputPane.h"
#include "testutil.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace korvex;

namespace {

// Scintilla keeps colours as 0xBBGGRR.
long ScintillaColour(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

long Send(const OutputPane& pane, unsigned int msg, unsigned long w = 0, long l = 0)
{
    return pane.SendScintilla(msg, w, l);
}

constexpr long MiB = 1024 * 1024;

// A field of /proc/self/status in bytes, 0 when missing.
qint64 MemoryStatus(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// The style of every byte of the pane's text.
QList<long> Styles(const OutputPane& pane)
{
    QList<long> styles;
    const long length = Send(pane, QsciScintillaBase::SCI_GETLENGTH);
    for (long i = 0; i < length; ++i)
        styles.append(Send(pane, QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(i)));
    return styles;
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

class TestOutputPane : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void appearance()
    {
        OutputPane pane;
        QVERIFY(pane.isReadOnly());
        QCOMPARE(Send(pane, QsciScintillaBase::SCI_STYLEGETFORE, 0), ScintillaColour(Qt::blue));
        QCOMPARE(Send(pane, QsciScintillaBase::SCI_STYLEGETFORE, 1), ScintillaColour(Qt::red));
        char family[128] = {};
        pane.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, 0UL, static_cast<void*>(family));
        QFont font(QString::fromUtf8(family));
        QVERIFY2(QFontInfo(font).fixedPitch(), family);
    }

    // Standard and error text keep their order and their bytes; error text is red.
    void appendsInOrderWithStyles()
    {
        OutputPane pane;
        pane.appendOutput(QStringLiteral("out ä\n"), OutputStream::Standard);
        pane.appendOutput(QStringLiteral("err ✓\n"), OutputStream::Error);
        pane.appendOutput(QString(), OutputStream::Error);
        pane.appendOutput(QStringLiteral("out \u2400 😀"), OutputStream::Standard);
        QCOMPARE(pane.text(), QStringLiteral("out ä\nerr ✓\nout \u2400 😀"));
        QList<long> expected;
        for (const auto& [part, style] :
             {std::pair{"out ä\n", 0L}, {"err ✓\n", 1L}, {"out \u2400 😀", 0L}}) {
            for (qsizetype i = 0; i < QByteArray(part).size(); ++i)
                expected.append(style);
        }
        QCOMPARE(Styles(pane), expected);
    }

    void largeOutputArrivesWhole()
    {
        OutputPane pane;
        QString all;
        for (int chunk = 0; chunk < 48; ++chunk) {
            const QString text = QString::number(chunk).repeated(64 * 1024 / 2) + u'\n';
            pane.appendOutput(text, chunk % 5 == 4 ? OutputStream::Error : OutputStream::Standard);
            all += text;
        }
        QCOMPARE(pane.text().size(), all.size());
        QVERIFY(pane.text() == all);
    }

    // Output well beyond the first buffers, with the event loop turning between appends so
    // that growths are prepared: every byte and every colour arrives, also characters split
    // between two pieces of the encoding.
    void largeOutputSurvivesGrowths()
    {
        OutputPane pane;
        QString all;
        struct Chunk {
            long first; // byte positions
            long last;
            long style;
        };
        QList<Chunk> chunks;
        long bytes = 0;
        for (int chunk = 0; chunk < 90; ++chunk) {
            const QString text = QString(65535, QChar(u'a' + chunk % 26)) + QStringLiteral("😀ä") +
                                 QStringLiteral("%1 line\n").arg(chunk).repeated(20000);
            const bool error = chunk % 5 == 4;
            pane.appendOutput(text, error ? OutputStream::Error : OutputStream::Standard);
            QCoreApplication::processEvents();
            all += text;
            const long length = long(text.toUtf8().size());
            chunks.append({bytes, bytes + length - 1, error ? 1L : 0L});
            bytes += length;
        }
        QCOMPARE(Send(pane, QsciScintillaBase::SCI_GETLENGTH), bytes);
        QVERIFY(pane.text() == all);
        for (const Chunk& chunk : chunks) {
            for (long position : {chunk.first, chunk.last}) {
                QCOMPARE(Send(pane, QsciScintillaBase::SCI_GETSTYLEAT, ulong(position)),
                         chunk.style);
            }
        }
    }

    // The pane's buffers, the block prepared for their next growth and a growth itself stay
    // within 3.5 bytes of memory per byte of large output; emptying gives the memory back.
    void memoryStaysWithinBudget()
    {
        OutputPane pane;
        const QString chunk =
            (QStringLiteral("0000000000 ") + QString(68, u'x') + u'\n').repeated(256 * 1024 / 80);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            QSKIP("the peak memory cannot be reset here");
        clear.close();
        const qint64 idle = MemoryStatus("VmRSS");
        long bytes = 0;
        double worst = 0; // the highest peak per byte once the output is large
        while (bytes < 64 * MiB) {
            pane.appendOutput(chunk, OutputStream::Standard);
            QCoreApplication::processEvents();
            bytes += chunk.size();
            if (bytes >= 32 * MiB)
                worst = std::max(worst, double(MemoryStatus("VmHWM") - idle) / double(bytes));
        }
        QVERIFY2(worst <= 3.5, QByteArray::number(worst));
        pane.clearOutput();
        QVERIFY2(MemoryStatus("VmRSS") - idle < 4 * MiB,
                 QByteArray::number(MemoryStatus("VmRSS") - idle));
    }

    // Beyond the first buffer the pane grows by a sixteenth, and always makes room for what
    // is appended and 1 MiB more.
    void capacityGrowth_data()
    {
        QTest::addColumn<long>("current");
        QTest::addColumn<long>("needed");
        QTest::addColumn<long>("expected");
        QTest::newRow("first text") << 0L << 100L << MiB + 100;
        QTest::newRow("small buffer") << MiB << MiB + 10 << 2 * MiB + 10;
        QTest::newRow("large buffer") << 32 * MiB << 32 * MiB + 10 << 34 * MiB;
        QTest::newRow("large append") << 32 * MiB << 40 * MiB << 41 * MiB;
    }

    void capacityGrowth()
    {
        QFETCH(long, current);
        QFETCH(long, needed);
        QFETCH(long, expected);
        QCOMPARE(OutputCapacity(current, needed), expected);
    }

    void reportBecomesTheLastLine_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty pane") << QString() << QStringLiteral("Report\n");
        QTest::newRow("output without line end")
            << QStringLiteral("abc") << QStringLiteral("abc\nReport\n");
        QTest::newRow("output with line end")
            << QStringLiteral("abc\n") << QStringLiteral("abc\nReport\n");
        QTest::newRow("output ending in CR")
            << QStringLiteral("abc\r") << QStringLiteral("abc\rReport\n");
    }

    void reportBecomesTheLastLine()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        OutputPane pane;
        pane.appendOutput(before, OutputStream::Error);
        pane.appendReport(QStringLiteral("Report"), true);
        QCOMPARE(pane.text(), after);
        QCOMPARE(Styles(pane).last(), 0L);
    }

    // Emptying gives a pane that works as a new one: read-only, UTF-8, styles, no undo.
    void clearingStartsAfresh()
    {
        OutputPane pane;
        pane.appendOutput(QStringLiteral("x").repeated(3 * 1024 * 1024), OutputStream::Standard);
        pane.clearOutput();
        QCOMPARE(pane.text(), QString());
        QVERIFY(pane.isReadOnly());
        QVERIFY(!pane.isUndoAvailable());
        pane.appendOutput(QStringLiteral("ä"), OutputStream::Error);
        pane.appendReport(QStringLiteral("Report"), false);
        QCOMPARE(pane.text(), QStringLiteral("ä\nReport\n"));
        QCOMPARE(Styles(pane).first(), 1L);
        QTest::keyClicks(&pane, QStringLiteral("typed"));
        QCOMPARE(pane.text(), QStringLiteral("ä\nReport\n"));
    }

    // A successful run's report drops the selection, as it scrolls to the end.
    void reportDropsTheSelectionWhenScrolling()
    {
        OutputPane pane;
        pane.appendOutput(QStringLiteral("output\n"), OutputStream::Standard);
        pane.selectAll();
        pane.appendReport(QStringLiteral("failed"), false);
        QVERIFY(pane.hasSelectedText());
        pane.appendReport(QStringLiteral("done"), true);
        QVERIFY(!pane.hasSelectedText());
    }

    // New output keeps the end in view unless the user scrolled away; the report line
    // scrolls only when asked.
    void followsTheEnd()
    {
        OutputPane pane;
        pane.resize(400, 200);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const auto firstLine = [&] {
            return Send(pane, QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        };
        const QString lines = QStringLiteral("line\n").repeated(500);

        pane.appendOutput(lines, OutputStream::Standard);
        QVERIFY(firstLine() > 400);
        pane.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
        pane.appendOutput(lines, OutputStream::Standard);
        QCOMPARE(firstLine(), 0L);
        pane.appendReport(QStringLiteral("failed"), false);
        QCOMPARE(firstLine(), 0L);
        pane.appendReport(QStringLiteral("done"), true);
        QVERIFY(firstLine() > 900);
    }

    // Output arriving often is painted at most every 40 ms, and what came last is painted too.
    void frequentOutputIsPaintedInIntervals()
    {
        OutputPane pane;
        pane.resize(400, 200);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const PaintCounter paints(pane.viewport());
        QTimer feeder; // a batch every 10 ms, as the runner hands them on from a busy script
        feeder.setInterval(10);
        connect(&feeder, &QTimer::timeout, &pane, [&pane] {
            pane.appendOutput(QStringLiteral("line\n").repeated(100), OutputStream::Standard);
        });
        QElapsedTimer clock;
        clock.start();
        feeder.start();
        QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= 400, 5000);
        feeder.stop();
        QVERIFY2(paints.count >= 2 && paints.count <= clock.elapsed() / 40 + 1,
                 QByteArray::number(paints.count));
        QTRY_VERIFY(pane.updatesEnabled());
    }

    void readOnlyButCopyable()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* pane = new OutputPane;
        auto* other = new QLineEdit;
        layout->addWidget(pane);
        layout->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        pane->appendOutput(QStringLiteral("          \nsecond line\n"), OutputStream::Standard);
        pane->setFocus();
        QTest::keyClicks(pane, QStringLiteral("typed"));
        QTest::keyClick(pane, Qt::Key_Backspace);
        QTest::keyClick(pane, Qt::Key_Return);
        QCOMPARE(pane->text(), QStringLiteral("          \nsecond line\n"));

        // A point among the blanks of the first line: paper, until it is selected.
        const QPoint blank(
            static_cast<int>(Send(*pane, QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, 3)),
            static_cast<int>(Send(*pane, QsciScintillaBase::SCI_TEXTHEIGHT, 0)) / 2);
        QCOMPARE(pane->viewport()->grab().toImage().pixelColor(blank), pane->paper());

        pane->selectAll();
        pane->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), pane->text());

        // The selection stays visible when the focus moves on.
        other->setFocus();
        QTRY_VERIFY(!pane->hasFocus());
        QVERIFY(pane->viewport()->grab().toImage().pixelColor(blank) != pane->paper());
    }
};

KORVEX_TEST_MAIN(TestOutputPane)
#include "tst_outputpane.moc"
