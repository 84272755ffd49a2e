#include "support/widgets/OutputPane.h"

#include <QFontDatabase>
#include <Qsci/qscidocument.h>
#include <Qsci/qscistyle.h>
#include <malloc.h>

namespace korvex {

namespace {

constexpr int ErrorStyle = 1;
constexpr long MinimumReserve = 1024 * 1024;
// Up to here the buffer doubles; beyond, it grows by half, so that it never holds much more
// than the text while still growing seldom.
constexpr long DoublingLimit = 16 * 1024 * 1024;
// Output arriving fast is painted at most this often; each paint lays out every visible line.
constexpr int PaintIntervalMs = 40;
const QColor TextColour(Qt::blue);
const QColor ErrorColour(Qt::red);

// malloc keeps freed blocks of up to some tens of MB for reuse; after a buffer of the pane
// was replaced they would stay resident for nothing.
void ReleaseFreedMemory() { malloc_trim(0); }

} // namespace

OutputPane::OutputPane(QWidget* parent) : QsciScintilla(parent)
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(fixed);
    setColor(TextColour);
    QsciStyle(ErrorStyle, QStringLiteral("error"), ErrorColour, paper(), fixed).apply(this);
    setMarginWidth(1, 0);
    setUpDocument();
    m_paintHold.setSingleShot(true);
    m_paintHold.setInterval(PaintIntervalMs);
    connect(&m_paintHold, &QTimer::timeout, this, [this] { setUpdatesEnabled(true); });
}

void OutputPane::clearOutput()
{
    // A new document, as emptying the old one would keep its buffers at their largest size.
    setDocument(QsciDocument());
    setUpDocument();
    m_reserved = 0;
    ReleaseFreedMemory();
}

void OutputPane::setUpDocument()
{
    setUtf8(true);
    // Output is never undone; keeping it for undo would double the memory.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    setReadOnly(true);
}

void OutputPane::appendOutput(const QString& text, OutputStream stream)
{
    if (text.isEmpty())
        return;
    holdPaint();
    const bool follow = endVisible();
    // Encoded into a buffer kept between calls: new memory costs more than the copy.
    m_utf8.resize(text.size() * 3);
    char* const end = m_encoder.appendToBuffer(m_utf8.data(), text);
    const long length = end - m_utf8.constData();
    append(m_utf8.constData(), length, stream == OutputStream::Error ? ErrorStyle : 0);
    if (follow)
        scrollToEnd();
}

void OutputPane::appendReport(const QString& line, bool scrollToEnd)
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const auto last =
        static_cast<char>(length > 0 ? SendScintilla(SCI_GETCHARAT, length - 1) : '\n');
    QByteArray bytes = line.toUtf8() + '\n';
    if (last != '\n' && last != '\r')
        bytes.prepend('\n');
    append(bytes.constData(), bytes.size(), 0);
    if (scrollToEnd) {
        SendScintilla(SCI_SETEMPTYSELECTION,
                      static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)));
        this->scrollToEnd();
    }
}

void OutputPane::append(const char* bytes, long length, int style)
{
    const long start = SendScintilla(SCI_GETLENGTH);
    reserve(start + length);
    modify([&] {
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(length), bytes);
        SendScintilla(SCI_STARTSTYLING, start, 0L);
        SendScintilla(SCI_SETSTYLING, static_cast<unsigned long>(length), static_cast<long>(style));
    });
}

// Every growth copies the text and touches new memory, which costs more than the copy here;
// growing in large steps keeps that rare.
void OutputPane::reserve(long needed)
{
    if (needed <= m_reserved)
        return;
    const long step = m_reserved < DoublingLimit ? m_reserved : m_reserved / 2;
    m_reserved = std::max(m_reserved + step, needed + MinimumReserve);
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(m_reserved));
    ReleaseFreedMemory();
}

// The first append after a quiet time is painted at once, those that follow it closely are
// painted together when the interval is over.
void OutputPane::holdPaint()
{
    if (m_paintHold.isActive())
        setUpdatesEnabled(false);
    else
        m_paintHold.start();
}

template <typename Change> void OutputPane::modify(Change change)
{
    // Without modification events the accessibility layer does not recount the text from
    // its start on every change; screen readers still read the text itself.
    const long mask = SendScintilla(SCI_GETMODEVENTMASK);
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    SendScintilla(SCI_SETREADONLY, 0UL);
    change();
    SendScintilla(SCI_SETREADONLY, 1UL);
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
}

bool OutputPane::endVisible() const
{
    return SendScintilla(SCI_GETFIRSTVISIBLELINE) + SendScintilla(SCI_LINESONSCREEN) >=
           SendScintilla(SCI_GETLINECOUNT);
}

void OutputPane::scrollToEnd()
{
    const long first = SendScintilla(SCI_GETLINECOUNT) - SendScintilla(SCI_LINESONSCREEN);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(first, 0L)));
}

} // namespace korvex
