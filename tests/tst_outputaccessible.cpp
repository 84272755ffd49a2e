// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OutputView.h"
#include "testutil.h"

#include <QAccessible>
#include <QFontMetrics>

using namespace korvex;

namespace {

// Returns the view's accessible text interface, or null when there is no accessible interface for
// the view.
QAccessibleTextInterface* Text(OutputView& view)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    return iface ? iface->textInterface() : nullptr;
}

} // namespace

class TestOutputAccessible : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test; every test keeps its widgets on the stack, so no top-level widget may
    // remain.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // Small output is exposed whole; offsets count characters, not bytes.
    void readsTextByCharacters()
    {
        // Offsets count UTF-16 units: "out " takes 0 to 3, ä is 4, the emoji takes 5 and 6 as a
        // surrogate pair, and the line break is 7, so "err ✓\n" spans 8 to 14. In bytes it would
        // start at 11.
        OutputDocument output;
        OutputView view;
        view.setDocument(&output);
        output.append("out ä😀\n", OutputStream::Standard);
        output.append("err ✓\n", OutputStream::Error);
        // The report appears as a line of its own, "done\n", after the output.
        output.appendReport(QStringLiteral("done"), false);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().readOnly && iface->state().multiLine);
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        const QString all = QStringLiteral("out ä😀\nerr ✓\ndone\n");
        QCOMPARE(text->characterCount(), int(all.size()));
        QCOMPARE(text->text(0, int(all.size())), all);
        QCOMPARE(text->text(4, 7), QStringLiteral("ä😀"));
        int start = 0;
        int end = 0;
        QCOMPARE(text->textAtOffset(10, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("err ✓\n"));
        QCOMPARE(start, 8);
        QCOMPARE(end, 14);
        // Offset 9 falls inside "err", and the word excludes the following blank.
        QCOMPARE(text->textAtOffset(9, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("err"));
        QCOMPARE(text->textAfterOffset(9, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("done\n"));
        QCOMPARE(text->textBeforeOffset(9, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("out ä😀\n"));
        // Offset 5 is the first half of the surrogate pair, and the whole emoji comes back as one
        // character.
        QCOMPARE(text->textAtOffset(5, QAccessible::CharBoundary, &start, &end),
                 QStringLiteral("😀"));
    }

    // Error output is reported red, the rest blue, each as one stretch (on a light palette).
    void errorOutputIsRed()
    {
        // Character ranges: "out ä\n" is 0 to 6, "err ✓\n" is 6 to 12, "more\n" is 12 to 17; each
        // attribute query reports the range of the stretch that holds the offset.
        OutputDocument output;
        OutputView view;
        view.setDocument(&output);
        output.append("out ä\n", OutputStream::Standard);
        output.append("err ✓\n", OutputStream::Error);
        output.append("more\n", OutputStream::Standard);
        QAccessibleTextInterface* text = Text(view);
        QVERIFY(text);
        int start = 0;
        int end = 0;
        QVERIFY(text->attributes(8, &start, &end).contains(QStringLiteral("color:rgb(200,0,0)")));
        QCOMPARE(start, 6);
        QCOMPARE(end, 12);
        QVERIFY(text->attributes(1, &start, &end).contains(QStringLiteral("color:rgb(0,0,255)")));
        QCOMPARE(start, 0);
        QCOMPARE(end, 6);
        QVERIFY(text->attributes(13, &start, &end).contains(QStringLiteral("color:rgb(0,0,255)")));
        QCOMPARE(start, 12);
        QCOMPARE(end, 17);
    }

    // Caret and selection go both ways, in characters.
    void caretAndSelection()
    {
        // In bytes each ä takes two, so the text is ä 0–1, ä 2–3, blank 4, b 5–6, break 7, c 8–9,
        // break 10, while the characters run 0 to 8.
        OutputDocument output;
        OutputView view;
        view.setDocument(&output);
        output.append("ää bb\ncc\n", OutputStream::Standard);
        QAccessibleTextInterface* text = Text(view);
        QVERIFY(text);
        // Bytes 4 to 10 map to characters 2 to 8, and the caret sits at the end of the selection.
        view.select(4, 10); // bytes: after "ää", into "cc"
        QCOMPARE(text->selectionCount(), 1);
        int start = 0;
        int end = 0;
        text->selection(0, &start, &end);
        QCOMPARE(start, 2);
        QCOMPARE(end, 8);
        QCOMPARE(text->cursorPosition(), 8);
        // Characters 1 to 4 are "ä b", which in bytes is 2 to 6.
        text->setSelection(0, 1, 4);
        QCOMPARE(view.selectionStart(), 2);
        QCOMPARE(view.selectionEnd(), 6);
        QCOMPARE(view.selectedText(), QStringLiteral("ä b"));
        // Character 3 is the first b, at byte 5; moving the caret drops the selection.
        text->setCursorPosition(3);
        QCOMPARE(view.caretPosition(), 5);
        QCOMPARE(text->selectionCount(), 0);
    }

    // Large output is exposed as the lines around the view, also where they span blocks, and
    // the window moves with the view.
    void exposesTheLinesAroundTheView()
    {
        // Each line is an eight-digit number and 82 bytes of text, 90 bytes in all, since ü and ß
        // take two bytes each; about 3 MiB of such lines is far more than the view exposes whole.
        OutputDocument output;
        OutputView view;
        view.setDocument(&output);
        view.resize(500, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QByteArray line = QByteArray("Grüße ") + QByteArray(73, 'x') + '\n';
        for (int i = 0; i < 3 * 1024 * 1024 / line.size(); ++i)
            output.append(QByteArray::number(i).rightJustified(8, '0') + line,
                          OutputStream::Standard);
        const OutputStore& store = output.store();
        // top is roughly the line at byte 2 × BlockSize, so the exposed window crosses the
        // boundary between blocks.
        const qint64 top = OutputStore::BlockSize * 2 / (line.size() + 8);
        view.setFirstVisibleLine(top);
        QAccessibleTextInterface* text = Text(view);
        QVERIFY(text);
        // The expected window runs from 300 lines above the first visible line to 300 lines below
        // the last, and is decoded from the same store bytes.
        const qint64 first = top - 300;
        const qint64 last = top + view.visibleLines() + 300;
        const QString expected =
            QString::fromUtf8(store.bytes(store.lineStart(first), store.lineStart(last)));
        QCOMPARE(text->characterCount(), expected.size());
        QVERIFY(text->text(0, text->characterCount()) == expected);
        QVERIFY(store.lineStart(first) < 2 * OutputStore::BlockSize &&
                store.lineStart(last) > 2 * OutputStore::BlockSize);

        // The character under a point of the view is the one whose rectangle holds it.
        const int offset = int(expected.indexOf(QString::number(top).rightJustified(8, u'0'))) + 2;
        // characterRect is in global coordinates, hence the mapping back to the viewport before
        // checking that the point lies on screen.
        const QRect rect = text->characterRect(offset);
        QVERIFY(view.viewport()->rect().contains(view.viewport()->mapFromGlobal(rect.center())));
        QCOMPARE(text->offsetAtPoint(rect.center()), offset);

        view.setFirstVisibleLine(0);
        QVERIFY(text->text(0, 8) == QStringLiteral("00000000"));
    }

    // Switched to another document of the same size, the view exposes that one's text.
    void followsTheDocumentShown()
    {
        // Both texts are six bytes long, so only their content and kind show which document the
        // interface reads.
        OutputDocument first;
        OutputDocument second;
        first.append("first\n", OutputStream::Standard);
        second.append("other\n", OutputStream::Error);
        OutputView view;
        view.setDocument(&first);
        QAccessibleTextInterface* text = Text(view);
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("first\n"));
        // The interface fetched earlier is reused after switching, and it reflects the second
        // document, including its error colour.
        view.setDocument(&second);
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("other\n"));
        int start = 0;
        int end = 0;
        QVERIFY(text->attributes(1, &start, &end).contains(QStringLiteral("color:rgb(200,0,0)")));
    }
};

KORVEX_TEST_MAIN(TestOutputAccessible)
#include "tst_outputaccessible.moc"
