// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OutputView.h"
#include "testutil.h"

#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace korvex;

namespace {

// Bytes in a mebibyte; the memory, long-line and copy tests give their sizes in it.
constexpr qint64 MiB = 1024 * 1024;

// A field of /proc/self/status in bytes, 0 when missing.
qint64 MemoryStatus(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Where the file can't be opened, as on a system without procfs, the result is 0, and the
    // memory test takes that as memory it cannot read.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon makes a name match only its own field, not a longer field name that begins with
    // it.
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        // For a line "VmRSS:   12345 kB" the text after the key is trimmed to "12345 kB", its
        // first word gives 12345, and times 1024 that is 12641280 bytes, since these fields are
        // given in kB.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    // The counter filters the widget's events from its construction on, so paints before that are
    // not counted.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    // It counts each Paint event and returns false, so the widget still gets every event and
    // paints as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A view of a document in a window with a line edit to take the focus away, shown.
struct Window {
    // The layout takes the view and the line edit into the window, so destroying the window
    // destroys both; focus goes to the view only after the window is exposed.
    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        view = new OutputView;
        view->setDocument(&output);
        other = new QLineEdit;
        layout->addWidget(view);
        layout->addWidget(other);
        window.resize(500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->setFocus();
    }
    // Declared before the window, the document is destroyed after it, so the view goes while its
    // document still exists.
    OutputDocument output;
    QWidget window;
    OutputView* view;
    QLineEdit* other;
};

} // namespace

class TestOutputView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and checks that every window and view the test made is gone by then, as
    // the test's locals go out of scope.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void fixedPitchFont()
    {
        OutputView view;
        // On failure the message names the family the font resolved to.
        QVERIFY2(test::IsMonospaced(view.font()), qPrintable(QFontInfo(view.font()).family()));
    }

    // Standard and error text keep their order and bytes; error text is painted red, the
    // rest blue.
    void appendsInOrderWithColours()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        // Offsets are bytes: "out ä\n" is 7 bytes (ä takes 2), so 0..6 is standard; "err ✓\n" is 8
        // bytes (✓ takes 3), 7..14, so offset 8 is error; offset 16 lies in the third piece.
        output.append("out ä\n", OutputStream::Standard);
        output.append("err ✓\n", OutputStream::Error);
        // An empty append adds nothing and leaves the kinds and text as they are.
        output.append({}, OutputStream::Error);
        // The bytes between "out " and the emoji come out as U+2400 in the view's text, as the
        // comparison below states.
        output.append("out \xE2\x90\x80 😀", OutputStream::Standard);
        QCOMPARE(view.text(), QStringLiteral("out ä\nerr ✓\nout \u2400 😀"));
        QCOMPARE(output.store().kindAt(0), OutputKind::Standard);
        QCOMPARE(output.store().kindAt(8), OutputKind::Error);
        QCOMPARE(output.store().kindAt(16), OutputKind::Standard);
        // Painting follows the append later, so the first colour check waits; the cells at 1 and 8
        // are in the first and second lines.
        QTRY_VERIFY(test::HasColour(test::CellColours(view, 1), Qt::blue));
        QVERIFY(!test::HasColour(test::CellColours(view, 1), Qt::red));
        QVERIFY(test::HasColour(test::CellColours(view, 8), Qt::red));
        QVERIFY(!test::HasColour(test::CellColours(view, 8), Qt::blue));
    }

    // Memory stays near one byte per byte of output, and emptying gives it back.
    void memoryStaysNearTheOutputSize()
    {
        OutputDocument output;
        // The view is never shown, so only the document and view's own memory count, not painting.
        OutputView view;
        view.setDocument(&output);
        // Each line is 11 + 68 + 1 = 80 bytes; 262144 / 80 gives 3276 lines, a chunk of 262080
        // bytes.
        const QByteArray chunk =
            (QByteArray("0000000000 ") + QByteArray(68, 'x') + '\n').repeated(256 * 1024 / 80);
        // The resident size is read after the document, view and chunk exist, so their own cost is
        // not charged to the output.
        const qint64 idle = MemoryStatus("VmRSS");
        if (idle == 0)
            QSKIP("the memory in use cannot be read here");
        qint64 bytes = 0;
        // 256 chunks give 67092480 bytes, still under 64 MiB, so 257 are appended, 67354560 bytes
        // in all.
        while (bytes < 64 * MiB) {
            output.append(chunk, OutputStream::Standard);
            bytes += chunk.size();
        }
        // A ratio of 1.1 allows 10% above the bytes stored; 64 MiB of output may then raise the
        // resident size by about 70 MiB.
        const double perByte = double(MemoryStatus("VmRSS") - idle) / double(bytes);
        output.clear();
        const qint64 left = MemoryStatus("VmRSS") - idle;
#ifdef KORVEX_SANITIZE
        // The skip comes after the measuring so the appends and clearing still run under the
        // sanitizer.
        QSKIP("AddressSanitizer keeps shadow memory and holds freed memory back, so the resident "
              "size says nothing about the output's");
#endif
        QVERIFY2(perByte <= 1.1, QByteArray::number(perByte));
        QVERIFY2(left < 4 * MiB, QByteArray::number(left));
    }

    // Emptying gives a view that works as a new one; typing changes nothing.
    void clearingStartsAfresh()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        // Three million lines of "x\n" are 6291456 bytes, so the clearing has a large document and
        // a selection over all of it to drop.
        output.append(QByteArray("x\n").repeated(3 * 1024 * 1024), OutputStream::Standard);
        view.selectAll();
        output.clear();
        QCOMPARE(view.text(), QString());
        QVERIFY(!view.hasSelectedText());
        // An empty document still counts one line, the empty one the caret stands on.
        QCOMPARE(output.store().lineCount(), 1);
        output.append("ä", OutputStream::Error);
        // The report goes on a line of its own after output that didn't end its line, as the
        // expected text shows.
        output.appendReport(QStringLiteral("Report"), false);
        QCOMPARE(view.text(), QStringLiteral("ä\nReport\n"));
        QCOMPARE(output.store().kindAt(0), OutputKind::Error);
        // The view is read-only: typed text, Backspace and Return leave the document unchanged.
        QTest::keyClicks(&view, QStringLiteral("typed"));
        QTest::keyClick(&view, Qt::Key_Backspace);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(view.text(), QStringLiteral("ä\nReport\n"));
    }

    // A successful run's report drops the selection, as it scrolls to the end.
    void reportDropsTheSelectionWhenScrolling()
    {
        OutputDocument output;
        OutputView view;
        view.setDocument(&output);
        output.append("output\n", OutputStream::Standard);
        view.selectAll();
        // A report of a failed run keeps the selection.
        output.appendReport(QStringLiteral("failed"), false);
        QVERIFY(view.hasSelectedText());
        // A successful report scrolls to the end, and the selection goes with it.
        output.appendReport(QStringLiteral("done"), true);
        QVERIFY(!view.hasSelectedText());
    }

    // While the end is in view new output keeps it there; scrolled up by the user, the view
    // stays while output comes, and follows again once the end is shown.
    void followsTheEndUnlessScrolledUp()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        const QByteArray lines = QByteArray("line\n").repeated(500);
        // 500 lines ending in a newline make 501 lines, the last one empty; following shows that
        // last line at the bottom.
        output.append(lines, OutputStream::Standard);
        QTRY_COMPARE(view.firstVisibleLine(), 501 - view.visibleLines());
        QVERIFY(view.isFollowing());

        // Any scroll away from the end by the user ends the following.
        QTest::keyClick(&view, Qt::Key_PageUp);
        const qint64 scrolled = view.firstVisibleLine();
        QVERIFY(scrolled < 501 - view.visibleLines());
        QVERIFY(!view.isFollowing());
        output.append(lines, OutputStream::Standard);
        // The maximum now takes the 1001 lines into account, yet the first visible line stays
        // where the user left it.
        QTRY_COMPARE(view.verticalScrollBar()->maximum(), 1001 - view.visibleLines());
        QCOMPARE(view.firstVisibleLine(), scrolled);
        // A failed run's report doesn't pull the view to the end either.
        output.appendReport(QStringLiteral("failed"), false);
        QCOMPARE(view.firstVisibleLine(), scrolled);

        // The wheel brings the end back into view, and new output is followed again.
        while (view.firstVisibleLine() < view.verticalScrollBar()->maximum()) {
            // A delta of -120 is one wheel notch downward; the loop ends once the first visible
            // line reaches the scroll bar's maximum, the end.
            QWheelEvent wheel(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), {},
                              QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &wheel);
        }
        QVERIFY(view.isFollowing());
        output.append(lines, OutputStream::Standard);
        QTRY_COMPARE(view.firstVisibleLine(), output.store().lineCount() - view.visibleLines());

        // Ctrl+Home scrolls to the top and ends the following.
        QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view.firstVisibleLine(), 0);
        output.appendReport(QStringLiteral("done"), true);
        // A successful run's report scrolls to the end even while the view isn't following.
        QCOMPARE(view.firstVisibleLine(), output.store().lineCount() - view.visibleLines());
    }

    // Output arriving often is painted at most once per frame of 16 ms.
    void frequentOutputIsPaintedPerFrame()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        const PaintCounter paints(view.viewport());
        // With a 2 ms interval about 200 batches of 100 lines come in 400 ms, far more than
        // frames.
        QTimer feeder; // a batch every 2 ms
        feeder.setInterval(2);
        // The view is the connection's context, so the lambda stops being called once the view is
        // gone.
        connect(&feeder, &QTimer::timeout, &view, [&output] {
            output.append(QByteArray("line\n").repeated(100), OutputStream::Standard);
        });
        QElapsedTimer clock;
        clock.start();
        feeder.start();
        // The wait keeps the event loop running, so the feeder fires and the view paints while the
        // time passes.
        QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= 400, 5000);
        feeder.stop();
        // At 400 ms the bound is 400 / 16 + 2 = 27 paints, against about 200 appends; at least 2
        // shows painting still happens while output comes.
        QVERIFY2(paints.count >= 2 && paints.count <= clock.elapsed() / 16 + 2,
                 QByteArray::number(paints.count));
        const qint64 lines = output.store().lineCount();
        // The last batch must still be followed to the end once the feeding stops.
        QTRY_COMPARE(view.firstVisibleLine(), lines - view.visibleLines());
    }

    // Keys move the caret through lines, characters and the view; Shift selects.
    void keysMoveAndSelect_data()
    {
        // The list holds pairs, each key followed by its modifier flags as an int.
        QTest::addColumn<QList<int>>("keys"); // key, modifiers, key, modifiers...
        // Anchor and caret are byte offsets into the document; a caret of -1 marks the page case,
        // checked against the view's height in the test.
        QTest::addColumn<qint64>("anchor");
        QTest::addColumn<qint64>("caret");
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        // Lines: "ab€d" (0..6), "x" (7..8), "" (9), "longer line" (10..21), then 200 more.
        QTest::newRow("right over a multi-byte character")
            << QList<int>{Qt::Key_Right, 0, Qt::Key_Right, 0, Qt::Key_Right, 0} << qint64(5)
            << qint64(5);
        QTest::newRow("shift right selects")
            << QList<int>{Qt::Key_Right, shift, Qt::Key_Right, shift} << qint64(0) << qint64(2);
        // End leaves the caret at 6, before the newline; Right goes over it to 7, the start of
        // "x".
        QTest::newRow("right at the line end goes to the next line")
            << QList<int>{Qt::Key_End, 0, Qt::Key_Right, 0} << qint64(7) << qint64(7);
        // End on "ab€d" is column 4 (byte 6); Down goes to the ends of "x" (8) and of the empty
        // line (9), and the third Down returns to column 4 of "longer line", 10 + 4 = 14, so the
        // column is kept in characters.
        QTest::newRow("down keeps the column where the line allows")
            << QList<int>{Qt::Key_End, 0, Qt::Key_Down, 0, Qt::Key_Down, 0, Qt::Key_Down, 0}
            << qint64(14) << qint64(14);
        QTest::newRow("shift down, then left")
            << QList<int>{Qt::Key_Down, shift, Qt::Key_Left, shift} << qint64(0) << qint64(6);
        // The text is 22 + 200 × 5 = 1022 bytes; Ctrl+End goes there, on the last, empty line,
        // Shift+Up to the start of the last "more" at 1017, where Shift+Home stays.
        QTest::newRow("ctrl+end, shift+up, shift+home")
            << QList<int>{Qt::Key_End, ctrl, Qt::Key_Up, shift, Qt::Key_Home, shift} << qint64(1022)
            << qint64(1017);
        QTest::newRow("shift+page down selects a page")
            << QList<int>{Qt::Key_PageDown, shift} << qint64(0) << qint64(-1);
    }

    void keysMoveAndSelect()
    {
        QFETCH(QList<int>, keys);
        QFETCH(qint64, anchor);
        QFETCH(qint64, caret);
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        output.append("ab€d\nx\n\nlonger line\n" + QByteArray("more\n").repeated(200),
                      OutputStream::Standard);
        // Appending scrolled the view to the end, so the test first puts it at the top to start
        // from a known view.
        view.setFirstVisibleLine(0);
        for (qsizetype i = 0; i < keys.size(); i += 2)
            QTest::keyClick(&view, Qt::Key(keys[i]), Qt::KeyboardModifiers(keys[i + 1]));
        // A page depends on the window's size, so the caret's line and the new first visible line
        // are compared with the number of visible lines.
        if (caret < 0) {
            QCOMPARE(view.selectionStart(), anchor);
            QCOMPARE(output.store().lineOf(view.caretPosition()), view.visibleLines());
            QCOMPARE(view.firstVisibleLine(), view.visibleLines());
            return;
        }
        // The selection start is the lower of anchor and caret, whichever way the selection was
        // made.
        QCOMPARE(view.selectionStart(), std::min(anchor, caret));
        QCOMPARE(view.caretPosition(), caret);
        QCOMPARE(view.hasSelectedText(), anchor != caret);
    }

    // A drag selects, a double click a word, a third click the line; Shift+click extends.
    void mouseSelects()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        output.append("first line\nsecond_word here\nthird\n", OutputStream::Standard);
        const QFontMetrics metrics(view.font());
        // The point of a position is its cell's top left corner; one pixel right and half a line
        // down lands inside that cell.
        const auto at = [&](qint64 position) {
            return view.pointOf(position) + QPoint(1, metrics.lineSpacing() / 2);
        };
        QWidget* port = view.viewport();
        // "first line" is 0..9 and "second_word here" starts at 11, so a drag from 2 to 14 selects
        // bytes 2..13.
        QTest::mousePress(port, Qt::LeftButton, {}, at(2));
        QTest::mouseMove(port, at(14));
        QTest::mouseRelease(port, Qt::LeftButton, {}, at(14));
        QCOMPARE(view.selectedText(), QStringLiteral("rst line\nsec"));

        // Shift+click extends from the drag's anchor at 2 to 24, the "e" after "h", which stays
        // out of the selection.
        QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, at(24));
        QCOMPARE(view.selectedText(), QStringLiteral("rst line\nsecond_word h"));

        // The underscore counts as part of the word, so the double click takes all of
        // "second_word".
        QTest::mouseDClick(port, Qt::LeftButton, {}, at(15));
        QCOMPARE(view.selectedText(), QStringLiteral("second_word"));
        // A click right after a double click is the third, and takes the whole line with its
        // newline.
        QTest::mouseClick(port, Qt::LeftButton, {}, at(15));
        QCOMPARE(view.selectedText(), QStringLiteral("second_word here\n"));
    }

    // Copy takes the selection, also across blocks; the context menu copies and selects all.
    void copiesSelectionAcrossBlocks()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        QByteArray all;
        // Lines are added until the text spans at least three blocks of the store.
        for (int i = 0; all.size() < 3 * OutputStore::BlockSize; ++i)
            all += QByteArray::number(i) + " Grüße\n";
        output.append(all, OutputStream::Standard);
        // The range starts 100 bytes before the first block's end and ends 100 bytes into the
        // third block, so the copy must join three blocks.
        const qint64 from = OutputStore::BlockSize - 100;
        const qint64 to = 2 * OutputStore::BlockSize + 100;
        view.select(from, to);
        view.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(all.mid(from, to - from)));
        QGuiApplication::clipboard()->clear();
        // Ctrl+C copies the same text as copy().
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(all.mid(from, to - from)));

        // An empty selection, so the menu's copy action must be disabled.
        view.select(0, 0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                view.viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view.viewport(), &event);
        // The menu and its actions are found by object name as children of the view.
        auto* menu = view.findChild<QMenu*>(QStringLiteral("pmOutput"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        auto* copyAction = menu->findChild<QAction*>(QStringLiteral("itOutputCopy"));
        QVERIFY(!copyAction->isEnabled());
        auto* selectAll = menu->findChild<QAction*>(QStringLiteral("itOutputSelectAll"));
        // Choosing "select all" closes the menu and selects the whole document, from 0 to its byte
        // size.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(selectAll).center());
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(view.selectionStart(), 0);
        QCOMPARE(view.selectionEnd(), all.size());

        // The same event opens the menu again; with text now selected, copy is enabled and copies
        // all of it.
        QApplication::sendEvent(view.viewport(), &event);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(copyAction->isEnabled());
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copyAction).center());
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(QGuiApplication::clipboard()->text() == QString::fromUtf8(all));
    }

    // Copying more than 64 MB goes piece by piece under a progress dialog and still gives
    // every character, also those the pieces' borders would cut.
    void copiesLargeOutputInPieces()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        // "Grüße ✓ " is 12 bytes (ü and ß take 2, ✓ takes 3), so a chunk is 12001 bytes and 6117
        // of them pass 70 MiB.
        const QByteArray chunk = QByteArray("Grüße ✓ ").repeated(1000) + '\n';
        for (qint64 size = 0; size < 70 * MiB; size += chunk.size())
            output.append(chunk, OutputStream::Error);
        QGuiApplication::clipboard()->clear();
        view.copyAll();
        const QString copied = QGuiApplication::clipboard()->text();
        // Encoding the copied text back gives exactly as many bytes as the store holds, so no
        // character was lost or doubled where pieces meet.
        QCOMPARE(copied.toUtf8().size(), output.store().size());
        QVERIFY(copied.startsWith(QStringLiteral("Grüße ✓ Grüße")));
        QVERIFY(copied.endsWith(QStringLiteral("Grüße ✓ \n")));
        // A character cut at a piece's border would decode to the replacement character, so none
        // may appear.
        QVERIFY(!copied.contains(QChar::ReplacementCharacter));
    }

    // The selection stays visible when the focus moves on; blanks are paper until selected.
    void selectionShowsWithoutFocus()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        output.append("          \nsecond line\n", OutputStream::Standard);
        // The mask drops the alpha byte of the ARGB value, as the cell colours are compared
        // without it.
        const QRgb paper = view.palette().base().color().rgb() & 0xFFFFFF;
        // Position 3 is among the ten blanks; before any selection its cell holds only the paper
        // colour.
        QTRY_COMPARE(test::CellColours(view, 3), QSet<QRgb>{paper});
        view.selectAll();
        w.other->setFocus();
        QTRY_VERIFY(!view.hasFocus());
        // After the focus leaves, the selected blank no longer shows paper, so the selection is
        // still painted.
        QVERIFY(!test::CellColours(view, 3).contains(paper));
    }

    // Only a line wider than the view brings the horizontal scroll bar.
    void horizontalScrollBarForWideLines()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        output.append("short\n", OutputStream::Standard);
        // Waiting can't prove that something stays absent, so the test waits a fixed time before
        // checking that the bar is hidden.
        QTest::qWait(50);
        QVERIFY(!view.horizontalScrollBar()->isVisible());
        // 400 characters are wider than the 500 pixel window.
        output.append(QByteArray(400, 'w') + '\n', OutputStream::Standard);
        QTRY_VERIFY(view.horizontalScrollBar()->isVisible());
        QVERIFY(view.horizontalScrollBar()->maximum() > 0);
    }

    // The find bar finds from the view on, steps with Enter and Shift+Enter, wraps, marks
    // the matches in view, and Escape closes it.
    void findBarFindsAndSteps()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        QByteArray text;
        // Three lines hold the needle: 5, 290 and 292; the other 297 are "hay".
        for (int line = 0; line < 300; ++line)
            text += (line == 5 || line == 290 || line == 292 ? "a needle here\n" : "hay\n");
        output.append(text, OutputStream::Standard);
        QTRY_VERIFY(view.firstVisibleLine() > 280);
        const qint64 match5 = text.indexOf("needle");
        const qint64 match290 = text.indexOf("needle", match5 + 1);
        const qint64 match292 = text.lastIndexOf("needle");

        view.showFindBar();
        auto* edit = view.findChild<QLineEdit*>(QStringLiteral("edFindText"));
        auto* count = view.findChild<QLabel*>(QStringLiteral("laFindCount"));
        QVERIFY(edit && count && edit->isVisible());
        QTRY_VERIFY(edit->hasFocus());
        // Typing goes to the focused find edit, and the upper case text still finds all three, so
        // the search ignores case by default.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("NEEDLE"));
        QTRY_COMPARE(count->text(), QStringLiteral("3 matches"));
        QTRY_COMPARE(view.selectionStart(), match290);
        QCOMPARE(view.selectedText(), QStringLiteral("needle"));
        QTRY_VERIFY(test::HasColour(test::CellColours(view, match292), Qt::yellow));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(view.selectionStart(), match292);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(view.selectionStart(), match5);
        QCOMPARE(view.firstVisibleLine(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(view.selectionStart(), match292);

        // With case matching on, "NEEDLE" no longer matches anything.
        view.findChild<QCheckBox*>(QStringLiteral("cbFindCase"))->click();
        QTRY_COMPARE(count->text(), QStringLiteral("No matches"));
        view.findChild<QCheckBox*>(QStringLiteral("cbFindRegex"))->click();
        // As a regular expression this matches the 3 needles and the 297 hays, 300 in all.
        edit->setText(QStringLiteral("ne+dle|h[ae]y"));
        QTRY_COMPARE(count->text(), QStringLiteral("300 matches"));
        edit->setText(QStringLiteral("(unclosed"));
        // A pattern that doesn't compile shows a message in place of the count.
        QTRY_COMPARE(count->text(), QStringLiteral("Invalid regular expression"));

        edit->setFocus();
        // Escape hides the bar and gives the focus back to the view.
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!edit->isVisible());
        QTRY_VERIFY(view.hasFocus());
    }

    // Wrapping, switched in the pane's menu, shows a long line on rows as wide as the view,
    // without a horizontal scroll bar; lines are still counted as the output has them, the
    // caret moves by rows, and the mouse finds the places on them.
    void wrapsLongLinesOnScreen()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        const QByteArray longLine = QByteArray(1000, 'x') + "end";
        // "first\n" is 6 bytes, so the long line of 1003 bytes starts at offset 6, and the line
        // "last" follows it.
        QByteArray text = "first\n" + longLine + "\nlast\n";
        for (int i = 0; i < 100; ++i)
            text += "more\n";
        output.append(text, OutputStream::Standard);
        QTRY_VERIFY(view.horizontalScrollBar()->isVisible());
        const int lineHeight = view.pointOf(6).y() - view.pointOf(0).y();
        QVERIFY(lineHeight > 0);

        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                view.viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view.viewport(), &event);
        auto* menu = view.findChild<QMenu*>(QStringLiteral("pmOutput"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        auto* wrap = menu->findChild<QAction*>(QStringLiteral("itOutputWrap"));
        QVERIFY(wrap && wrap->isCheckable() && !wrap->isChecked());
        QSignalSpy toggled(&view, &OutputView::wrapLinesToggled);
        // Choosing the checkable menu item turns wrapping on and emits the toggle signal once.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(wrap).center());
        QVERIFY(view.wrapsLines());
        QCOMPARE(toggled.size(), 1);
        QTRY_VERIFY(!view.horizontalScrollBar()->isVisible());

        view.setFirstVisibleLine(0);
        QCOMPARE(view.firstVisibleLine(), 0);
        // The columns of a row: where the second row of the long line starts.
        const qint64 start = 6;
        // Counting characters until the y changes gives the characters in a row; with 60 columns
        // the 1003 byte line takes (1003 + 59) / 60 = 17 rows.
        qint64 columns = 1;
        while (view.pointOf(start + columns).y() == view.pointOf(start).y())
            ++columns;
        QVERIFY2(columns > 10 && columns < 200, qPrintable(QString::number(columns)));
        const qint64 rows = (longLine.size() + columns - 1) / columns;
        for (qint64 at = start; at <= start + longLine.size(); at += 97) {
            const QPoint point = view.pointOf(at);
            QVERIFY(point.x() >= 0 && point.x() < view.viewport()->width());
            QCOMPARE(point.y(), int(1 + (at - start) / columns) * lineHeight);
        }
        // A new row starts at the left edge, at the same x as the line's start.
        QCOMPARE(view.pointOf(start + columns).x(), view.pointOf(start).x());
        QCOMPARE(view.pointOf(start + columns + 5).y(), 2 * lineHeight);
        // The line after the long one starts below all its rows.
        QCOMPARE(view.pointOf(start + longLine.size() + 1).y(), int(1 + rows) * lineHeight);
        // positionAt gives back the position whose point it is given.
        QCOMPARE(view.positionAt(view.pointOf(start + 2 * columns + 3)), start + 2 * columns + 3);
        // The scroll bar moves by lines of the output (those at its end take a row each).
        QCOMPARE(view.verticalScrollBar()->maximum(),
                 int(output.store().lineCount() - view.visibleLines()));

        // Down goes to the next row of the same line; End to the line's end.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.pointOf(start + 3));
        // The click lands on the cell's corner and still gives that position.
        QCOMPARE(view.caretPosition(), start + 3);
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(view.caretPosition(), start + columns + 3);
        QTest::keyClick(&view, Qt::Key_Up);
        QTest::keyClick(&view, Qt::Key_Up);
        QCOMPARE(view.caretPosition(), qint64(3));
        QTest::keyClick(&view, Qt::Key_Down);
        // End goes to the end of the whole line, not of the row.
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(view.caretPosition(), start + longLine.size());

        // The end of the output is shown whole, its last line at the bottom.
        view.setFirstVisibleLine(output.store().lineCount());
        QVERIFY(view.isFollowing());
        const qint64 end = output.store().size();
        // The last position is on the last, empty line, which is drawn on the view's bottom row.
        QCOMPARE(view.pointOf(end).y(), (view.visibleLines() - 1) * lineHeight);

        view.setWrapLines(false);
        QTRY_VERIFY(view.horizontalScrollBar()->isVisible());
        // Without wrapping the row's next character is on the same line again.
        QCOMPARE(view.pointOf(start + columns).y(), view.pointOf(start).y());
    }

    // A wrapped line taller than the view is read row by row with the wheel and the keys.
    void wrappedLineTallerThanTheViewScrollsByRows()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        // Wrapping is on before the output comes, so the long line is laid out in rows from the
        // start.
        view.setWrapLines(true);
        QByteArray line;
        for (int i = 0; i < 4000; ++i)
            line += QByteArray::number(i % 10);
        output.append("top\n" + line + "\nbottom\n", OutputStream::Error);
        view.setFirstVisibleLine(0);
        // "top\n" is 4 bytes, so 4 is the start of the long line.
        view.select(4, 4);
        const int lineHeight = view.pointOf(4).y();
        QVERIFY(lineHeight > 0);
        // More Down presses than the view has rows move the caret row by row within the long line.
        for (int i = 0; i < view.visibleLines() + 5; ++i)
            QTest::keyClick(&view, Qt::Key_Down);
        // The caret, deep inside the long line, is in view, and the line still at the top.
        QCOMPARE(view.firstVisibleLine(), 1);
        QVERIFY(view.caretPosition() > 4 + 100 && view.caretPosition() < 4 + line.size());
        QVERIFY(view.viewport()->rect().contains(view.pointOf(view.caretPosition())));
        const int before = view.pointOf(4).y();
        QWheelEvent wheel(QPointF(10, 10), view.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        QCOMPARE(view.firstVisibleLine(), 1);
        // One wheel notch moves the view by the system's wheel lines, counted as rows of the long
        // line.
        QCOMPARE(view.pointOf(4).y(), before - QApplication::wheelScrollLines() * lineHeight);
        // The caret's cell is painted in the error colour, so the rows scrolled to are drawn.
        QTRY_VERIFY(test::HasColour(test::CellColours(view, view.caretPosition()), Qt::red));
    }

    // A line of many megabytes is shown where it is scrolled to, without decoding it whole.
    void veryLongLineIsShownInPart()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        QByteArray line(8 * MiB, 'a');
        // The three letters sit 6 MiB into an 8 MiB line, far from its start.
        line.replace(6 * MiB, 3, "xyz");
        output.append(line, OutputStream::Error);
        view.select(6 * MiB, 6 * MiB);
        QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view.selectedText(), QStringLiteral("xy"));
        const QPoint caret = view.pointOf(view.caretPosition());
        QVERIFY(view.viewport()->rect().contains(caret));
        // The view scrolled sideways to the caret, and the caret's point maps back to 6 MiB + 2.
        QCOMPARE(view.positionAt(caret), 6 * MiB + 2);
        // Past the selection the error output keeps its colour.
        QTRY_VERIFY(test::HasColour(test::CellColours(view, 6 * MiB + 2), Qt::red));
    }

    // A marked line is underlined along its text, from its first visible character on; an
    // unmarked line of error output is not.
    void markedLinesAreUnderlined()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        // The test trims the line, so a line with leading blanks can be marked.
        output.setLineTest([](QStringView line) { return line.trimmed().startsWith(u"E:"); });
        output.append("   E:xxxxxxxx\nExxxxxxxxxx\n", OutputStream::Error);
        view.clearFocus();
        const QFontMetrics metrics(view.font());
        // The underline lies two pixels below the baseline, but never below the line's last pixel
        // row.
        const int underline = std::min(metrics.ascent() + 2, metrics.lineSpacing() - 1);
        // Red pixels on the underline's row from one column of the line to another, and the
        // pixels between them.
        const auto redInUnderline = [&](qint64 line, int fromColumn, int toColumn) {
            const QImage image = view.viewport()->grab().toImage();
            const qint64 start = output.store().lineStart(line);
            const QPoint from = view.pointOf(start + fromColumn);
            const int to = view.pointOf(start + toColumn).x();
            int red = 0;
            for (int x = from.x(); x < to; ++x) {
                const QColor c(image.pixel(x, from.y() + underline));
                red += c == view.textColour(OutputKind::Error) ? 1 : 0;
            }
            return std::pair(red, to - from.x());
        };
        // The view paints after the append, so the first check waits for red to show; all of
        // columns 3 to 13, "E:" and the x's, must then be red.
        QTRY_VERIFY(redInUnderline(0, 3, 13).first > 0);
        const auto [red, width] = redInUnderline(0, 3, 13);
        QCOMPARE(red, width);
        QCOMPARE(redInUnderline(0, 0, 3).first, 0);
        QCOMPARE(redInUnderline(1, 0, 11).first, 0);
    }

    // A click on the text of a marked line, or Enter with the caret on it, activates the line;
    // clicks elsewhere and drags that select text do not. The pointer over the text of a
    // marked line is a pointing hand and shows the hint.
    void markedLinesActLikeLinks()
    {
        Window w;
        OutputView& view = *w.view;
        OutputDocument& output = w.output;
        // Without trimming, only lines that begin with "E:" are marked.
        output.setLineTest([](QStringView line) { return line.startsWith(u"E:"); });
        view.setMarkHint(QStringLiteral("Go there"));
        output.append("E:plain output\n", OutputStream::Standard);
        output.append("E:first error\nother error\nE:second\n", OutputStream::Error);
        QCOMPARE(output.markedLines(), (std::vector<qint64>{1, 3}));
        QSignalSpy activated(&view, &OutputView::lineActivated);
        const QFontMetrics metrics(view.font());
        // The point is half a character right and half a line down from the position's corner,
        // inside its cell.
        const auto at = [&](qint64 line, int column) {
            return view.pointOf(output.store().lineStart(line) + column) +
                   QPoint(metrics.horizontalAdvance(u'x') / 2, metrics.lineSpacing() / 2);
        };
        QWidget* port = view.viewport();

        QTest::mouseClick(port, Qt::LeftButton, {}, at(1, 4));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.takeFirst().constFirst().toLongLong(), 1);
        const QPoint pastText = view.pointOf(output.store().lineEnd(1)) +
                                QPoint(5 * metrics.horizontalAdvance(u'x'), 2);
        // Clicks on an unmarked standard line, an unmarked error line and past the end of a marked
        // line's text do not activate.
        for (const QPoint point : {at(0, 4), at(2, 4), pastText}) {
            QTest::mouseClick(port, Qt::LeftButton, {}, point);
            QVERIFY(activated.isEmpty());
        }
        // "E:second" has "s" at column 2; a drag to column 6 selects columns 2..5, "seco", and
        // doesn't activate.
        QTest::mousePress(port, Qt::LeftButton, {}, at(3, 2));
        QTest::mouseMove(port, at(3, 6));
        QTest::mouseRelease(port, Qt::LeftButton, {}, at(3, 6));
        QCOMPARE(view.selectedText(), QStringLiteral("seco"));
        QVERIFY(activated.isEmpty());

        QTest::mouseMove(port, at(3, 2));
        QTRY_COMPARE(port->cursor().shape(), Qt::PointingHandCursor);
        // The hint shows as a tooltip on a help event over a marked line's text.
        QHelpEvent help(QEvent::ToolTip, at(3, 2), port->mapToGlobal(at(3, 2)));
        QApplication::sendEvent(port, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Go there"));
        QTest::mouseMove(port, at(2, 2));
        QTRY_COMPARE(port->cursor().shape(), Qt::IBeamCursor);
        QToolTip::hideText();

        view.setFocus();
        view.select(output.store().lineStart(3) + 2, output.store().lineStart(3) + 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.takeFirst().constFirst().toLongLong(), 3);
        view.select(output.store().lineStart(2), output.store().lineStart(2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QVERIFY(activated.isEmpty());

        // showLine selects the text of the line, without its newline, and puts the caret on it, so
        // Enter activates it.
        view.showLine(1);
        QCOMPARE(view.selectedText(), QStringLiteral("E:first error"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(activated.size(), 1);
    }
    // A view switched between documents shows each whole with its marks: a complete one from
    // its start, one still written to following its end. Output to a document not shown
    // leaves the view as it is, and the find bar finds in the document shown.
    void switchingDocumentsShowsEachWhole()
    {
        Window w;
        OutputView& view = *w.view;
        const auto isError = [](QStringView line) { return line.startsWith(u"E:"); };
        OutputDocument done;
        done.setLineTest(isError);
        done.append("E:done here\n", OutputStream::Error);
        done.append(QByteArray("done\n").repeated(300), OutputStream::Standard);
        done.appendReport(QStringLiteral("finished"), true);
        // Completed, this document is shown from its start when it comes into view.
        done.complete();
        OutputDocument& live = w.output;
        live.setLineTest(isError);
        live.append(QByteArray("live\n").repeated(300), OutputStream::Standard);
        // Shown in the window, the live document follows its end: 301 lines with the empty last
        // one.
        QTRY_COMPARE(view.firstVisibleLine(), 301 - view.visibleLines());
        const QFontMetrics metrics(view.font());
        const auto at = [&](qint64 line) {
            // The point is taken in whichever document the view shows at the time of the call.
            return view.pointOf(view.document()->store().lineStart(line)) +
                   QPoint(metrics.horizontalAdvance(u'x') * 3 / 2, metrics.lineSpacing() / 2);
        };
        QWidget* port = view.viewport();

        view.setDocument(&done);
        QCOMPARE(view.document(), &done);
        // The successful report is on its own line at the end.
        QCOMPARE(view.text(), QStringLiteral("E:done here\n") +
                                  QStringLiteral("done\n").repeated(300) +
                                  QStringLiteral("finished\n"));
        QCOMPARE(view.firstVisibleLine(), 0);
        QVERIFY(!view.isFollowing());
        QTest::mouseMove(port, at(0));
        QTRY_COMPARE(port->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(port, at(1));
        QTRY_COMPARE(port->cursor().shape(), Qt::IBeamCursor);
        // "E:done here" has "do" at 2..3.
        view.select(2, 4);
        live.append("E:while hidden\n", OutputStream::Error);
        live.appendReport(QStringLiteral("ran"), true);
        // A fixed wait gives the hidden document's output time to reach the view, had it been
        // connected.
        QTest::qWait(50);
        QCOMPARE(view.firstVisibleLine(), 0);
        QCOMPARE(view.selectedText(), QStringLiteral("do"));
        QVERIFY(view.text().endsWith(QStringLiteral("finished\n")));

        view.select(0, 0);
        view.showFindBar();
        auto* edit = view.findChild<QLineEdit*>(QStringLiteral("edFindText"));
        QTRY_VERIFY(edit->hasFocus());
        // The search runs in the shown document and selects the "E:" at its start.
        QTest::keyClicks(edit, QStringLiteral("E:"));
        QTRY_COMPARE(view.selectedText(), QStringLiteral("E:"));
        QCOMPARE(view.selectionStart(), 0);

        // On switching back, the view shows all the output written while it was hidden and follows
        // its end, as the document is not complete.
        view.setDocument(&live);
        QCOMPARE(view.text(),
                 QStringLiteral("live\n").repeated(300) + QStringLiteral("E:while hidden\nran\n"));
        QVERIFY(view.isFollowing());
        QCOMPARE(view.firstVisibleLine(), live.store().lineCount() - view.visibleLines());
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(view.selectionStart(), live.store().lineStart(300));
        QTest::keyClick(edit, Qt::Key_Escape);
        QSignalSpy activated(&view, &OutputView::lineActivated);
        QTest::mouseClick(port, Qt::LeftButton, {}, at(299));
        QTest::mouseClick(port, Qt::LeftButton, {}, at(300));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.takeFirst().constFirst().toLongLong(), 300);

        // Shown again, the completed document starts from the top, and the selection made in it
        // earlier is not kept.
        view.setDocument(&done);
        QCOMPARE(view.firstVisibleLine(), 0);
        QVERIFY(!view.hasSelectedText());
    }

    // A document that goes while shown leaves the view empty and working.
    void documentGoneLeavesTheViewEmpty()
    {
        Window w;
        OutputView& view = *w.view;
        auto gone = std::make_unique<OutputDocument>();
        gone->append("going\n", OutputStream::Standard);
        view.setDocument(gone.get());
        view.selectAll();
        // The document is destroyed while the view still shows it.
        gone.reset();
        QCOMPARE(view.text(), QString());
        QVERIFY(!view.hasSelectedText());
        // Ctrl+End and a click in the empty view leave the caret at 0.
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        QCOMPARE(view.caretPosition(), 0);

        // The same view takes a new document and shows its output.
        view.setDocument(&w.output);
        w.output.append("back\n", OutputStream::Standard);
        QCOMPARE(view.text(), QStringLiteral("back\n"));
    }
};

KORVEX_TEST_MAIN(TestOutputView)
#include "tst_outputview.moc"
