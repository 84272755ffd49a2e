#include "output/OutputPane.h"

#include "output/LargeBlocks.h"

#include <QFontDatabase>
#include <Qsci/qscidocument.h>
#include <Qsci/qscistyle.h>

namespace korvex {

namespace {

constexpr int ErrorStyle = 1;
constexpr qsizetype EncodePiece = 64 * 1024;
constexpr long MinimumReserve = 1024 * 1024;
// A growth copies both buffers (text and styles) into new ones, which is cheap as long as the
// new memory is in place already. Growing by a sixteenth, the buffers and the memory prepared
// for the next growth hold 1 + g + g * g (g = 17/16), about 3.2 bytes per byte of text.
constexpr long GrowthDivisor = 16;
constexpr double Growth = double(GrowthDivisor + 1) / double(GrowthDivisor);
constexpr double MemoryPerByte = 1.0 + Growth + Growth * Growth;
// Output arriving fast is painted at most this often; each paint lays out every visible line.
constexpr int PaintIntervalMs = 40;
const QColor TextColour(Qt::blue);
const QColor ErrorColour(Qt::red);

} // namespace

long OutputCapacity(long current, long needed)
{
    return std::max(current + current / GrowthDivisor, needed + MinimumReserve);
}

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
    m_paintHold.setTimerType(Qt::PreciseTimer);
    connect(&m_paintHold, &QTimer::timeout, this, [this] {
        // What came during the interval is painted now, and what follows is held again.
        if (!updatesEnabled()) {
            setUpdatesEnabled(true);
            repaint();
            m_paintHold.start();
        }
    });
    connect(&m_prepare, &QTimer::timeout, this, &OutputPane::prepareGrowth);
}

// Before the document goes, so that its buffers are not kept as a spare.
OutputPane::~OutputPane() { endGrowth(); }

void OutputPane::clearOutput()
{
    // A new document, as emptying the old one would keep its buffers at their largest size.
    setDocument(QsciDocument());
    setUpDocument();
    m_reserved = 0;
    endGrowth();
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
    const int style = stream == OutputStream::Error ? ErrorStyle : 0;
    // Encoded piece by piece into a small buffer kept between calls: fresh memory costs more
    // than the calls.
    m_utf8.resize(EncodePiece * 3);
    for (qsizetype at = 0; at < text.size(); at += EncodePiece) {
        const char* end =
            m_encoder.appendToBuffer(m_utf8.data(), QStringView(text).mid(at, EncodePiece));
        append(m_utf8.constData(), end - m_utf8.constData(), style);
    }
    if (follow)
        scrollToEnd();
    if (m_reserved >= long(LargeBlockMinimum) && !m_prepare.isActive())
        m_prepare.start();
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
    endGrowth(); // the report ends a run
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
        // Appended text has the default style already; setting it would visit every byte.
        if (style == 0) {
            SendScintilla(SCI_STARTSTYLING, start + length, 0L);
        } else {
            SendScintilla(SCI_STARTSTYLING, start, 0L);
            SendScintilla(SCI_SETSTYLING, static_cast<unsigned long>(length),
                          static_cast<long>(style));
        }
    });
}

void OutputPane::reserve(long needed)
{
    if (needed <= m_reserved)
        return;
    m_reserved = OutputCapacity(m_reserved, needed);
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(m_reserved));
}

// Fresh memory can cost more than the copy a growth makes, so the next growth's memory is
// faulted in ahead, a slice per turn of the event loop. A growth gives the text the prepared
// block and the styles the text's old block: as prepared blocks are large enough for the growth
// after theirs, that one fits too.
void OutputPane::prepareGrowth()
{
    const long next = OutputCapacity(m_reserved, m_reserved + 1);
    const long following = OutputCapacity(next, next + 1);
    const double length = double(SendScintilla(SCI_GETLENGTH));
    const double limit = std::max(MemoryPerByte * length - double(m_reserved + next), 0.0);
    if (!PrepareLargeBlock(static_cast<std::size_t>(following), static_cast<std::size_t>(limit)))
        m_prepare.stop();
}

void OutputPane::endGrowth()
{
    m_prepare.stop();
    ReleaseLargeBlock();
}

// The first append after a quiet interval is painted at once, those that follow are painted
// together at the end of each interval.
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
