// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ShowText.h"

#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "text/StringUtils.h"
#include "ui_ShowText.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ThemeIcon.h"
#include "widgets/TranslateComponent.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTextBlock>

#include <algorithm>

namespace korvex {

namespace {

// Being a QPointer, it becomes null by itself once the dialog is destroyed (after a modal run or
// at quit), so ShowTextFile then builds a new viewer.
QPointer<ShowTextDialog> Viewer;

// The file's lines: a byte-order mark chooses UTF-8, UTF-16 or UTF-32; without one the text is
// UTF-8 when it is valid UTF-8, else Latin-1. Null when the file cannot be read.
std::optional<QStringList> ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QString text;
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        text = QStringDecoder(*encoding)(bytes);
    } else {
        // Stateless means the decoder keeps nothing between calls, so hasError reflects only this
        // one conversion. Latin-1 maps every byte to a character, so the fallback cannot fail.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8(bytes);
        if (utf8.hasError())
            text = QString::fromLatin1(bytes);
    }
    // Only CR LF pairs are joined; a lone CR stays in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Example: "a\nb\n" splits into "a", "b", "", and the empty last entry is dropped. An empty
    // file gives one empty entry, which is also dropped, so the result is an empty list.
    QStringList lines = text.split(u'\n');
    // A final line end closes the last line; it opens no empty one.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// A folder of that name counts as missing, so Execute and onUpdate report it as not found instead
// of reading it.
bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QString NotFoundText(const QString& path)
{
    return FormatText(dgettext("dialogs", "File: \"%s\" not found!"), {path});
}

// Printing in tenths of a millimetre from the top-left corner of the printable area.
class PagePrinter {
public:
    PagePrinter(QPrinter& printer, const QString& title);
    void print(const QStringList& lines);

private:
    static constexpr int Left = 200;
    static constexpr int Top = 150;
    static constexpr int LineStep = 43;

    // Widths use the font's pixel size, which print's scaling turns into tenths of a millimetre,
    // so they compare directly with Left, m_right and the text area.
    qreal width(const QString& s) const { return m_metrics.horizontalAdvance(s); }
    void pageCheck();
    void printLine(const QString& s);
    // Cuts from s the longest run of leading chunks (each up to a blank or backslash) that
    // stays narrower than the text area; a chunk too wide on its own is cut inside. The first
    // keep characters of s (a continuation mark) do not count as progress.
    QString takePiece(QString& s, int keep) const;

    QPrinter& m_printer;
    QPainter m_painter;
    QFont m_font;
    QFont m_bold;
    QFontMetricsF m_metrics;
    QString m_title;
    int m_bottom = 0;
    int m_right = 0;
    int m_y = Top;
    int m_page = 0;
};

// A font whose character cell is height units high.
QFont PrintFont(QPaintDevice* device, int height)
{
    // The font is sized in device pixels, which PagePrinter::print scales to tenths of a
    // millimetre.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(height);
    // The requested size does not give a cell of exactly that height, so it is rescaled. Example:
    // height 40 and a measured cell of 46 give round(1600 / 46) = 35. The max keeps the size at
    // least 1.
    const qreal cell = QFontMetricsF(font, device).height();
    if (cell > 0)
        font.setPixelSize(std::max(1, qRound(height * height / cell)));
    return font;
}

// m_metrics is built from m_font, so m_font must stay declared before m_metrics. m_bold is
// declared earlier still, which is why it is copied in the body and not in the initialiser list.
PagePrinter::PagePrinter(QPrinter& printer, const QString& title)
    : m_printer(printer), m_font(PrintFont(&printer, 40)), m_metrics(m_font, &printer),
      m_title(title)
{
    // Example: a 200 x 287 mm printable area gives 2000 x 2870 units, so m_bottom is 2720 and
    // m_right is 1900. That leaves a text area (m_right - Left - 200) of 1500 units, or 150 mm.
    const QSize page =
        PrintPageSize(printer.pageLayout().paintRect(QPageLayout::Millimeter).size());
    m_bottom = page.height() - 150;
    m_right = page.width() - 100;
    m_bold = m_font;
    m_bold.setBold(true);
}

void PagePrinter::print(const QStringList& lines)
{
    if (!m_painter.begin(&m_printer))
        return;
    // 254 tenths of a millimetre make one inch, so one painter unit becomes 0.1 mm on the printer.
    m_painter.scale(m_printer.logicalDpiX() / 254.0, m_printer.logicalDpiY() / 254.0);
    m_painter.setBackground(Qt::white);
    m_painter.setBackgroundMode(Qt::OpaqueMode);
    m_painter.setFont(m_font);
    const qreal area = m_right - Left - 200;
    // Every line is checked against the page end first. The first check finds m_y at Top and
    // prints the first page's header without starting a new page.
    for (const QString& line : lines) {
        pageCheck();
        QString s = line;
        int keep = 0;
        // Each piece that is too wide is cut off and printed; the rest gets the "* " mark. keep =
        // 2 makes takePiece treat that mark as no progress, so the loop always shortens s and
        // ends.
        while (width(s) >= area) {
            printLine(takePiece(s, keep));
            s = QStringLiteral("* ") + s;
            keep = 2;
            m_y += LineStep;
            pageCheck();
        }
        printLine(s);
        m_y += LineStep;
    }
    m_painter.end();
}

QString PagePrinter::takePiece(QString& s, int keep) const
{
    const qreal area = m_right - Left - 200;
    // Each chunk runs up to and including the next blank or backslash, so a piece ends just after
    // its break character.
    qsizetype end = 0;
    while (end < s.size()) {
        qsizetype next = end;
        while (next < s.size() && s[next] != u' ' && s[next] != u'\\')
            ++next;
        if (next < s.size())
            ++next;
        if (width(s.left(next)) >= area)
            break;
        end = next;
    }
    // Nothing beyond the mark fits, for example "* " followed by one very long word. The cut then
    // goes character by character and takes at least one character past keep.
    if (end <= keep) {
        end = keep + 1;
        while (end < s.size() && width(s.left(end + 1)) < area)
            ++end;
    }
    const QString piece = s.left(end);
    s.remove(0, end);
    return piece;
}

void PagePrinter::printLine(const QString& s)
{
    // m_y is the top of the line's cell; adding the ascent gives the baseline drawText needs.
    m_painter.drawText(QPointF(Left, m_y + m_metrics.ascent()), s);
}

void PagePrinter::pageCheck()
{
    // QPrinter starts on its first page, so newPage is only called once a page is full.
    if (m_y >= m_bottom) {
        m_y = Top;
        m_printer.newPage();
    }
    // The header is drawn only when the page is fresh, which is exactly when m_y equals Top. It
    // uses one line step plus 20 units of gap under the rule.
    if (m_y != Top)
        return;
    ++m_page;
    m_painter.setFont(m_bold);
    const QFontMetricsF bold(m_bold, &m_printer);
    const qreal baseline = m_y + bold.ascent();
    m_painter.drawText(QPointF(Left, baseline), ShortenPath(m_title, 72));
    const QString page = dgettext("dialogs", "Page: ") + QString::number(m_page);
    m_painter.drawText(QPointF(m_right - bold.horizontalAdvance(page), baseline), page);
    m_y += LineStep;
    m_painter.drawLine(Left, m_y, m_right, m_y);
    m_painter.setFont(m_font);
    m_y += 20;
}

} // namespace

QSize PrintPageSize(QSizeF mm)
{
    // Example: 210.0 x 297.0 mm gives QSize(2100, 2970); note the width comes first.
    const int height = mm.height() > 0 ? qRound(mm.height() * 10) : 2900;
    const int width = mm.width() > 0 ? qRound(mm.width() * 10) : 2000;
    return {width, height};
}

void PrintLines(QPrinter& printer, const QString& title, const QStringList& lines)
{
    printer.setDocName(title);
    // The PagePrinter is a temporary: it opens the painter, prints every page and ends the job
    // within this one statement.
    PagePrinter(printer, title).print(lines);
}

ShowTextDialog::ShowTextDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ShowTextDialog>())
{
    ui->setupUi(this);
    TranslateComponent(this, "dialogs");
    setSizeGripEnabled(false);
    setIcons();
    ui->Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->Memo->clear();
    // Keys reach the memo itself and mouse presses reach its viewport, so both carry the filter
    // that updates the status line.
    ui->Memo->installEventFilter(this);
    ui->Memo->viewport()->installEventFilter(this);
    connect(ui->PrintBtn, &QPushButton::clicked, this, &ShowTextDialog::onPrint);
    connect(ui->CopyBtn, &QPushButton::clicked, ui->Memo, &QPlainTextEdit::copy);
    connect(ui->UpdateBtn, &QToolButton::clicked, this, &ShowTextDialog::onUpdate);
    connect(ui->EndeBtn, &QPushButton::clicked, this, &ShowTextDialog::reject);
}

ShowTextDialog::~ShowTextDialog() = default;

void ShowTextDialog::setIcons()
{
    ui->PrintBtn->setIcon(ThemeIcon(QStringLiteral("document-print")));
    ui->CopyBtn->setIcon(ThemeIcon(QStringLiteral("edit-copy")));
    ui->UpdateBtn->setIcon(ThemeIcon(QStringLiteral("view-refresh")));
    ui->EndeBtn->setIcon(ThemeIcon(QStringLiteral("window-close")));
}

QPrinter& ShowTextDialog::runPrinter()
{
    // The printer is created on first use and kept, so settings chosen in the print dialog carry
    // over to the next print.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void ShowTextDialog::Execute(QPoint aPos, const QString& textFile, int line, ShowDlgType dlgType,
                             ShowDlgButtons buttons)
{
    // An unreadable file and a missing one both get the same "not found" message.
    const std::optional<QStringList> lines =
        FileExists(textFile) ? ReadLines(textFile) : std::nullopt;
    if (!lines) {
        ErrorDialog(NotFoundText(textFile));
        return;
    }
    Execute(aPos, textFile, textFile, *lines, line, dlgType, buttons);
}

void ShowTextDialog::Execute(QPoint aPos, const QString& aTitle, const QString& aName,
                             const QStringList& textList, int line, ShowDlgType dlgType,
                             ShowDlgButtons buttons)
{
    // While visible, the viewer keeps its current text and caret; the new arguments are ignored.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // The frame size is taken before the dialog is shown, so PlacedPos fits the window using the
    // size it currently has.
    move(PlacedPos(aPos, frameGeometry().size()));
    setWindowTitle(aTitle);
    m_fileName = aName;
    LPos = line;
    ui->PrintBtn->setVisible(buttons.testFlag(ShowDlgBtn::sbPrint));
    // Update is hidden when no file name was given, because onUpdate would have nothing to reload.
    ui->UpdateBtn->setVisible(!m_fileName.isEmpty());
    ui->Memo->setPlainText(textList.join(u'\n'));
    if (dlgType == ShowDlgType::stShowModal)
        exec();
    else
        show();
}

void ShowTextDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised viewer leaves the caret where the user put it.
    if (!event->spontaneous())
        showLine(LPos);
}

void ShowTextDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ui->Memo->setFocus();
}

void ShowTextDialog::showLine(int line)
{
    const int count = ui->Memo->document()->blockCount();
    QTextCursor cursor(ui->Memo->document());
    int target = count;
    if (line > 0 && line <= count) {
        target = line - 1;
        cursor.setPosition(ui->Memo->document()->findBlockByNumber(target).position());
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    ui->Memo->setTextCursor(cursor);
    ui->Memo->ensureCursorVisible();
    ui->StatusBar->showMessage(FormatText(dgettext("dialogs", " Line: %u of %u"),
                                          {QString::number(target + 1), QString::number(count)}));
}

void ShowTextDialog::showCaretLine()
{
    ui->StatusBar->showMessage(
        FormatText(dgettext("dialogs", " Line: %u of %u"),
                   {QString::number(ui->Memo->textCursor().blockNumber() + 1),
                    QString::number(ui->Memo->document()->blockCount())}));
}

bool ShowTextDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The base filter returns false, so the memo still handles the event itself.
    if (type == QEvent::KeyRelease || type == QEvent::MouseButtonPress) {
        // After the memo has handled the event, so the caret has moved already.
        QMetaObject::invokeMethod(this, &ShowTextDialog::showCaretLine, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void ShowTextDialog::onUpdate()
{
    const std::optional<QStringList> lines =
        FileExists(m_fileName) ? ReadLines(m_fileName) : std::nullopt;
    if (!lines) {
        ErrorDialog(NotFoundText(m_fileName));
        return;
    }
    // The caret's line and column are kept across the reload. Example: line index 50, column 10 in
    // a file that now has 30 lines becomes line index 29, and the column is cut to that line's
    // length. block.length() counts the line end, so length - 1 is the line's text length.
    const QTextCursor before = ui->Memo->textCursor();
    const int column = before.positionInBlock();
    int line = before.blockNumber();
    ui->Memo->setPlainText(lines->join(u'\n'));
    const int count = ui->Memo->document()->blockCount();
    line = std::min(line, count - 1);
    const QTextBlock block = ui->Memo->document()->findBlockByNumber(line);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + std::min(column, block.length() - 1));
    ui->Memo->setTextCursor(cursor);
    ui->Memo->ensureCursorVisible();
    ui->Memo->setFocus();
    showCaretLine();
}

QStringList ShowTextDialog::linesToPrint(bool selectionOnly) const
{
    const QTextDocument* document = ui->Memo->document();
    int first = 0;
    int last = document->blockCount() - 1;
    // Whole lines are printed for any selection. A line touched only in part by the selection,
    // including one where it ends at column 0, is printed in full.
    if (selectionOnly) {
        const QTextCursor cursor = ui->Memo->textCursor();
        first = document->findBlock(cursor.selectionStart()).blockNumber();
        last = document->findBlock(cursor.selectionEnd()).blockNumber();
    }
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines.append(document->findBlockByNumber(i).text());
    return lines;
}

void ShowTextDialog::onPrint()
{
    QPrinter& printer = runPrinter();
    // While a job is still being sent to this printer, a second Print does nothing.
    if (printer.printerState() == QPrinter::Active)
        return;
    // These guards run on every return, so a cancelled dialog also gives focus back to the memo,
    // and the wait cursor is removed even when printing stops early.
    const auto focusMemo = qScopeGuard([this] { ui->Memo->setFocus(); });
    const bool selectionOnly =
        ui->Memo->textCursor().hasSelection() &&
        ConfirmDialog(QString(), dgettext("dialogs", "Print selected lines?"));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    PrintLines(printer, windowTitle(), linesToPrint(selectionOnly));
}

void ShowTextFile(QPoint pos, const QString& textFile, int line, ShowDlgType dlgType,
                  ShowDlgButtons buttons)
{
    if (!Viewer) {
        // The viewer is created without a parent, so it lives until it is deleted on quit or after
        // a modal run.
        Viewer = new ShowTextDialog();
        // One viewer for the whole run; it goes with the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, Viewer.data(),
                         &QObject::deleteLater);
    }
    Viewer->Execute(pos, textFile, line, dlgType, buttons);
    // exec has returned by now. Deleting the viewer nulls Viewer, so the next call builds a fresh
    // one.
    if (dlgType == ShowDlgType::stShowModal)
        delete Viewer.data();
}

// This is also null after a modal viewer has been deleted.
ShowTextDialog* TextViewer() { return Viewer.data(); }

} // namespace korvex
