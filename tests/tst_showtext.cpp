// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ShowText.h"
#include "testutil.h"

#include <QClipboard>
#include <QDir>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolButton>

#include <optional>

using namespace korvex;

// The text viewer: showing a file at a line, the status line, reloading, copying, and printing
// to a PDF file read back with pdftotext.
class ShowTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Run by Qt Test after every test function: it deletes the shared viewer and waits until no
    // top-level window is left, so each test begins without a viewer.
    void cleanup();
    void showsAtLine_data();
    void showsAtLine();
    void statusFollowsCaret();
    void secondRequestOnlyRaises();
    void missingFile();
    void updateReloads();
    void updateMissingFile();
    void copySelection();
    void printWholeText();
    void printSelectedLines_data();
    void printSelectedLines();
    void printCancelled();
    void printPages();
    void longWordBroken();
    void fallbackPageSize();

private:
    QString writeLines(const QString& name, int count, const QString& extra = {});
    // Found by object name, so renaming the editor in the dialog breaks these lookups.
    QPlainTextEdit* memo() const;
    QString status() const;
    // Clicks Print, answers the question about the selection (when one is asked) and the print
    // dialog, and returns the text of the PDF file printed (empty when none was).
    QString clickPrint(std::optional<QMessageBox::StandardButton> question, bool print = true);

    // One folder for the whole test object, so files written by one test function stay until the
    // object is destroyed.
    QTemporaryDir m_dir;
};

namespace {

// Runs pdftotext with -layout, writing to standard output and waiting up to 30 seconds; on failure
// it returns a message instead of the text, so the caller's contains checks fail and print that
// message.
QString PdfText(const QString& pdf)
{
    QProcess process;
    process.start("pdftotext", {"-layout", pdf, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + process.errorString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QRegularExpression WholeWord(const QString& text)
{
    return QRegularExpression(QStringLiteral("\\b") + text + QStringLiteral("\\b"));
}

} // namespace

void ShowTextTest::cleanup()
{
    delete TextViewer();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QString ShowTextTest::writeLines(const QString& name, int count, const QString& extra)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    text += extra;
    const QString path = m_dir.filePath(name);
    test::WriteFile(path, text.toUtf8());
    return path;
}

QPlainTextEdit* ShowTextTest::memo() const
{
    return TextViewer()->findChild<QPlainTextEdit*>("Memo");
}

QString ShowTextTest::status() const
{
    return TextViewer()->findChild<QStatusBar*>("StatusBar")->currentMessage();
}

void ShowTextTest::showsAtLine_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<QString>("statusText");

    QTest::newRow("first") << 1 << 0 << false << " Line: 1 of 10";
    QTest::newRow("last") << 10 << 9 << false << " Line: 10 of 10";
    QTest::newRow("beyond") << 25 << 9 << true << " Line: 11 of 10";
    QTest::newRow("zero") << 0 << 9 << true << " Line: 11 of 10";
}

void ShowTextTest::showsAtLine()
{
    QFETCH(int, line);
    QFETCH(int, caretLine);
    QFETCH(bool, atEnd);
    QFETCH(QString, statusText);

    const QString path = writeLines("ten.txt", 10);
    ShowTextFile({100, 100}, path, line);
    ShowTextDialog* viewer = TextViewer();
    QVERIFY(viewer);
    QTRY_VERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), path);
    // The requested position {100, 100} is where the dialog appears.
    QCOMPARE(viewer->pos(), QPoint(100, 100));
    QCOMPARE(memo()->document()->blockCount(), 10);
    QVERIFY(memo()->isReadOnly());
    const QTextCursor caret = memo()->textCursor();
    QCOMPARE(caret.blockNumber(), caretLine);
    QCOMPARE(caret.atEnd(), atEnd);
    QVERIFY(!caret.hasSelection());
    if (!atEnd)
        QCOMPARE(caret.positionInBlock(), 0);
    QCOMPARE(status(), statusText);
    QVERIFY(viewer->findChild<QPushButton*>("PrintBtn")->isVisible());
    QVERIFY(viewer->findChild<QToolButton*>("UpdateBtn")->isVisible());
    // Focus arrives after the window is shown, so the check retries.
    QTRY_VERIFY(memo()->hasFocus());
}

void ShowTextTest::statusFollowsCaret()
{
    ShowTextFile({-1, -1}, writeLines("ten.txt", 10), 1);
    QTRY_VERIFY(memo()->hasFocus());
    QTest::keyClick(memo(), Qt::Key_Down);
    QTest::keyClick(memo(), Qt::Key_Down);
    QTRY_COMPARE(status(), QStringLiteral(" Line: 3 of 10"));
    const QRect lineFive =
        memo()->cursorRect(QTextCursor(memo()->document()->findBlockByNumber(4)));
    QTest::mouseClick(memo()->viewport(), Qt::LeftButton, {}, lineFive.center());
    QTRY_COMPARE(status(), QStringLiteral(" Line: 5 of 10"));
    QTest::keyClick(memo(), Qt::Key_Escape);
    QTRY_VERIFY(!TextViewer()->isVisible());
}

// While the viewer is visible, a second request keeps the same object and neither reloads the now
// three-line file nor moves the window; once it is closed, the same request reloads, moves the
// window and goes to the new line.
void ShowTextTest::secondRequestOnlyRaises()
{
    const QString path = writeLines("ten.txt", 10);
    ShowTextFile({100, 100}, path, 1);
    QTRY_VERIFY(TextViewer()->isVisible());
    ShowTextDialog* viewer = TextViewer();
    writeLines("ten.txt", 3);
    ShowTextFile({120, 150}, path, 2);
    QCOMPARE(TextViewer(), viewer);
    QCOMPARE(memo()->document()->blockCount(), 10);
    QCOMPARE(viewer->pos(), QPoint(100, 100));

    test::ClickButton(viewer, "EndeBtn");
    QTRY_VERIFY(!viewer->isVisible());
    ShowTextFile({120, 150}, path, 2);
    QCOMPARE(TextViewer(), viewer);
    QTRY_VERIFY(viewer->isVisible());
    QCOMPARE(memo()->document()->blockCount(), 3);
    QCOMPARE(viewer->pos(), QPoint(120, 150));
    QCOMPARE(status(), QStringLiteral(" Line: 2 of 3"));
}

void ShowTextTest::missingFile()
{
    const QString path = m_dir.filePath("none.txt");
    // The answer object is created before the call and acted() is checked without retrying, so the
    // not-found box is shown and answered inside ShowTextFile.
    test::ModalAnswer answer(QMessageBox::Ok);
    ShowTextFile({-1, -1}, path, 1);
    QVERIFY(answer.acted());
    QCOMPARE(answer.text(), QStringLiteral("File: \"%1\" not found!").arg(path));
    QVERIFY(!TextViewer() || !TextViewer()->isVisible());
}

void ShowTextTest::updateReloads()
{
    const QString path = writeLines("ten.txt", 10);
    ShowTextFile({-1, -1}, path, 8);
    QTRY_VERIFY(memo()->hasFocus());
    QTest::keyClick(memo(), Qt::Key_Right);
    QTest::keyClick(memo(), Qt::Key_Right);
    writeLines("ten.txt", 5, "appended\n");
    test::ClickButton(TextViewer(), "UpdateBtn");
    QCOMPARE(memo()->document()->blockCount(), 6);
    QCOMPARE(memo()->document()->lastBlock().text(), QStringLiteral("appended"));
    // Line 8 is gone: the caret goes to the last line, at the remembered column.
    QCOMPARE(memo()->textCursor().blockNumber(), 5);
    QCOMPARE(memo()->textCursor().positionInBlock(), 2);
    QTRY_VERIFY(memo()->hasFocus());
}

void ShowTextTest::updateMissingFile()
{
    const QString path = writeLines("ten.txt", 10);
    ShowTextFile({-1, -1}, path, 1);
    QTRY_VERIFY(TextViewer()->isVisible());
    QVERIFY(QFile::remove(path));
    test::ModalAnswer answer(QMessageBox::Ok);
    test::ClickButton(TextViewer(), "UpdateBtn");
    QTRY_VERIFY(answer.acted());
    QCOMPARE(answer.text(), QStringLiteral("File: \"%1\" not found!").arg(path));
    // After a failed reload the old ten lines are still shown.
    QCOMPARE(memo()->document()->blockCount(), 10);
}

void ShowTextTest::copySelection()
{
    ShowTextFile({-1, -1}, writeLines("ten.txt", 10), 2);
    QTRY_VERIFY(memo()->hasFocus());
    QTest::keyClick(memo(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(memo(), Qt::Key_End, Qt::ShiftModifier);
    // Clearing first means an earlier clipboard value cannot satisfy the comparison.
    QApplication::clipboard()->clear();
    test::ClickButton(TextViewer(), "CopyBtn");
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line 2\nline 3"));
}

QString ShowTextTest::clickPrint(std::optional<QMessageBox::StandardButton> question, bool print)
{
    const QString pdf = m_dir.filePath("printed.pdf");
    // Removed first so a PDF left from an earlier print is never read back.
    QFile::remove(pdf);
    // The viewer's own printer is changed by reference, so its print goes to this PDF on A4.
    QPrinter& printer = TextViewer()->runPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));

    std::optional<test::ModalAnswer> printDialog;
    const auto answerPrintDialog = [&] {
        printDialog.emplace([print](QWidget* dialog) {
            if (!qobject_cast<QPrintDialog*>(dialog))
                qWarning("not the print dialog");
            if (print)
                qobject_cast<QDialog*>(dialog)->accept();
            else
                qobject_cast<QDialog*>(dialog)->reject();
        });
    };
    std::optional<test::ModalAnswer> confirm;
    if (question) {
        // When a question is expected, the print dialog's answer is set up inside the question's
        // handler, before the Yes or No button is clicked, because that click can open the print
        // dialog at once.
        confirm.emplace([&](QWidget* box) {
            answerPrintDialog();
            test::ClickStandardButton(box, *question);
        });
    } else {
        answerPrintDialog();
    }
    // Each failure path below returns a describing string instead of text, so QVERIFY2 in the
    // caller prints why.
    test::ClickButton(TextViewer(), "PrintBtn");
    if (question) {
        if (!confirm->acted())
            return QStringLiteral("no question asked");
        if (confirm->text() != u"Print selected lines?")
            return QStringLiteral("question: ") + confirm->text();
    }
    if (!printDialog || !printDialog->acted())
        return QStringLiteral("no print dialog");
    // No PDF exists when the dialog was rejected, which gives the empty string printCancelled
    // expects.
    return QFile::exists(pdf) ? PdfText(pdf) : QString();
}

void ShowTextTest::printWholeText()
{
    // Forty repeats make the line too long for one printed line; the path at its end has no
    // blanks, so it can only be broken at a backslash.
    const QString longLine = QStringLiteral("start ") + QString("word ").repeated(40) +
                             QStringLiteral("C:\\some\\path\\end");
    const QString path = writeLines("print.txt", 3, longLine + u'\n');
    ShowTextFile({-1, -1}, path, 1);
    QTRY_VERIFY(memo()->hasFocus());
    const QString text = clickPrint(std::nullopt);
    QVERIFY2(text.contains(path), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Page: 1")));
    QVERIFY(!text.contains(QStringLiteral("Page: 2")));
    for (int i = 1; i <= 3; ++i)
        QVERIFY(text.contains(QStringLiteral("line %1").arg(i)));
    // The long line goes on over continuation lines marked "* ", broken after blanks.
    const QStringList printed = text.split(u'\n');
    QStringList wrapped;
    // Once the row starting "start " is seen, every later non-empty row is collected; this works
    // because the long line is the last line of the file.
    bool inLong = false;
    for (const QString& row : printed) {
        const QString t = row.trimmed();
        if (t.startsWith(u"start "))
            inLong = true;
        if (inLong && !t.isEmpty())
            wrapped.append(t);
    }
    QVERIFY2(wrapped.size() >= 2, qPrintable(text));
    for (qsizetype i = 1; i < wrapped.size(); ++i)
        QVERIFY2(wrapped[i].startsWith(u"* "), qPrintable(wrapped[i]));
    QString joined = wrapped.first();
    for (qsizetype i = 1; i < wrapped.size(); ++i)
        joined += wrapped[i].mid(2);
    // Blanks at the ends of printed lines do not come back from the PDF.
    QCOMPARE(joined.remove(u' '), QString(longLine).remove(u' '));
    // Every row but the last must end at a blank (after "word") or after a backslash in the path.
    for (qsizetype i = 0; i + 1 < wrapped.size(); ++i)
        QVERIFY2(wrapped[i].endsWith(u"word") || wrapped[i].endsWith(u'\\'),
                 qPrintable(wrapped[i]));
    // Focus returns to the editor after printing.
    QCOMPARE(TextViewer()->focusWidget(), memo());
}

void ShowTextTest::printSelectedLines_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");

    QTest::newRow("yes") << QMessageBox::Yes << QStringList{"line 3", "line 4", "line 5"}
                         << QStringList{"line 2", "line 6"};
    QTest::newRow("no") << QMessageBox::No << QStringList{"line 1", "line 4", "line 10"}
                        << QStringList{};
}

void ShowTextTest::printSelectedLines()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);

    ShowTextFile({-1, -1}, writeLines("ten.txt", 10), 3);
    QTRY_VERIFY(memo()->hasFocus());
    // From the middle of line 3 to the middle of line 5.
    QTest::keyClick(memo(), Qt::Key_Right);
    QTest::keyClick(memo(), Qt::Key_Right);
    QTest::keyClick(memo(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(memo(), Qt::Key_Down, Qt::ShiftModifier);
    const QString text = clickPrint(answer);
    QVERIFY2(text.contains(QStringLiteral("Page: 1")), qPrintable(text));
    // The header shows the file path with native separators.
    QVERIFY(text.contains(QDir::toNativeSeparators(m_dir.filePath("ten.txt"))));
    for (const QString& line : printed)
        QVERIFY2(text.contains(WholeWord(line)), qPrintable(line));
    for (const QString& line : notPrinted)
        QVERIFY2(!text.contains(WholeWord(line)), qPrintable(line));
    // The header comes before the first printed line.
    QVERIFY(text.indexOf(QStringLiteral("Page: 1")) < text.indexOf(printed.first()));
}

void ShowTextTest::printCancelled()
{
    ShowTextFile({-1, -1}, writeLines("ten.txt", 10), 1);
    QTRY_VERIFY(memo()->hasFocus());
    // Rejecting the print dialog writes no PDF, so the result is empty.
    QCOMPARE(clickPrint(std::nullopt, false), QString());
    QCOMPARE(TextViewer()->focusWidget(), memo());
}

void ShowTextTest::printPages()
{
    ShowTextFile({-1, -1}, writeLines("many.txt", 150), 1);
    QTRY_VERIFY(memo()->hasFocus());
    const QString text = clickPrint(std::nullopt);
    // pdftotext separates pages with form feeds, so each part is one page.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QVERIFY2(pages.size() >= 3, qPrintable(text));
    // Every page starts with the header and its own number; the lines go on in order.
    int next = 1;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QStringList rows = pages[p].split(u'\n', Qt::SkipEmptyParts);
        if (rows.isEmpty())
            continue;
        QVERIFY2(rows.first().contains(QStringLiteral("Page: %1").arg(p + 1)),
                 qPrintable(rows.first()));
        for (qsizetype r = 1; r < rows.size(); ++r) {
            const QString row = rows[r].trimmed();
            if (row.startsWith(u"line "))
                QCOMPARE(row, QStringLiteral("line %1").arg(next++));
        }
    }
    // next ends at 151 only if each of the 150 lines appeared once and in order.
    QCOMPARE(next, 151);
}

void ShowTextTest::longWordBroken()
{
    // PrintLines is called directly with a printer of its own on A5, bypassing the viewer and its
    // dialogs.
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = m_dir.filePath("word.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A5));
    // A 300-character word with no blank has to be cut inside the word; at least three pieces are
    // expected, each continuation marked "* ", and joined they must give the word exactly.
    const QString word = QString("abcdefghij").repeated(30);
    PrintLines(printer, "Title", {word, "after"});
    const QStringList rows = PdfText(pdf).split(u'\n', Qt::SkipEmptyParts);
    QString joined;
    int pieces = 0;
    for (const QString& row : rows) {
        const QString t = row.trimmed();
        if (t.startsWith(u"abc")) {
            joined = t;
            pieces = 1;
        } else if (pieces > 0 && t.startsWith(u"* ")) {
            joined += t.mid(2);
            ++pieces;
        }
    }
    QVERIFY2(pieces >= 3, qPrintable(rows.join(u'\n')));
    QCOMPARE(joined, word);
    // The line after the broken word still prints, as the last row.
    QVERIFY2(rows.join(u'\n').trimmed().endsWith(u"\nafter"), qPrintable(rows.join(u'\n')));
}

void ShowTextTest::fallbackPageSize()
{
    // The results are ten times each dimension (190.04 gives 1900, the fraction dropped); a zero
    // or negative width becomes 2000 and a zero height becomes 2900, each dimension on its own, as
    // the row with 250 shows.
    QCOMPARE(PrintPageSize(QSizeF(0, 0)), QSize(2000, 2900));
    QCOMPARE(PrintPageSize(QSizeF(-1, 250)), QSize(2000, 2500));
    QCOMPARE(PrintPageSize(QSizeF(190.04, 277)), QSize(1900, 2770));
}

KORVEX_TEST_MAIN(ShowTextTest)
#include "tst_showtext.moc"
