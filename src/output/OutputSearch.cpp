#include "output/OutputSearch.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <functional>

namespace korvex {

namespace {

constexpr qint64 Block = OutputStore::BlockSize;
// Found matches are handed to the window at least this often while a search runs.
constexpr int ReportMilliseconds = 50;

unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool IsAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The bytes from..to of the snapshot, clipped to it.
QByteArray Read(const OutputSnapshot& snapshot, qint64 from, qint64 to)
{
    from = std::max<qint64>(from, 0);
    to = std::min(to, snapshot.size());
    QByteArray result;
    while (from < to) {
        const qint64 index = from / Block;
        const qint64 length = std::min(to - from, (index + 1) * Block - from);
        result.append(snapshot.block(index).get() + from % Block, length);
        from += length;
    }
    return result;
}

bool IsWordCode(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c); }

// True when the match is not part of a longer word on either side.
bool WholeWord(const OutputSnapshot& snapshot, qint64 start, qint64 end)
{
    const QByteArray before = Read(snapshot, start - 4, start);
    qsizetype lead = before.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(before[lead]) & 0xC0) == 0x80)
        --lead;
    const QString previous = QString::fromUtf8(before.mid(std::max<qsizetype>(lead, 0)));
    const QString next = QString::fromUtf8(Read(snapshot, end, end + 4));
    const auto first = [](const QString& s) {
        return s.isEmpty() ? char32_t(0)
               : s.at(0).isHighSurrogate() && s.size() > 1
                   ? QChar::surrogateToUcs4(s.at(0), s.at(1))
                   : char32_t(s.at(0).unicode());
    };
    const auto last = [](const QString& s) {
        return s.isEmpty() ? char32_t(0)
               : s.back().isLowSurrogate() && s.size() > 1
                   ? QChar::surrogateToUcs4(s.at(s.size() - 2), s.back())
                   : char32_t(s.back().unicode());
    };
    return !IsWordCode(last(previous)) && !IsWordCode(first(next));
}

// Literal bytes, compared exactly or with ASCII letters folded.
void FindLiteral(const OutputSnapshot& snapshot, const QByteArray& pattern, bool matchCase,
                 bool wholeWord, qint64 first, qint64 end, const std::atomic<bool>& cancel,
                 const std::function<void(const SearchMatch&)>& found)
{
    const auto equal = [matchCase](char a, char b) {
        return matchCase
                   ? a == b
                   : Lower(static_cast<unsigned char>(a)) == Lower(static_cast<unsigned char>(b));
    };
    const auto hash = [matchCase](char c) {
        return std::hash<unsigned char>()(matchCase ? static_cast<unsigned char>(c)
                                                    : Lower(static_cast<unsigned char>(c)));
    };
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end(), hash, equal);
    const qint64 overlap = pattern.size() - 1;
    const auto report = [&](qint64 start) {
        if (!wholeWord || WholeWord(snapshot, start, start + pattern.size()))
            found({start, pattern.size()});
    };
    for (qint64 index = first; index < end && !cancel.load(std::memory_order_relaxed); ++index) {
        const qint64 base = index * Block;
        const qint64 length = std::min(Block, snapshot.size() - base);
        const std::shared_ptr<const char> data = snapshot.block(index);
        const char* begin = data.get();
        const char* stop = begin + length;
        for (const char* at = begin;;) {
            at = std::search(at, stop, searcher);
            if (at == stop)
                break;
            report(base + (at - begin));
            ++at;
        }
        // Matches that the end of the block cuts in two.
        if (overlap > 0 && base + length < snapshot.size()) {
            const qint64 from = base + length - std::min(overlap, length);
            const QByteArray seam = Read(snapshot, from, base + length + overlap);
            for (const char* at = seam.begin();;) {
                at = std::search(at, seam.end(), searcher);
                if (at == seam.end() || from + (at - seam.begin()) >= base + length)
                    break;
                report(from + (at - seam.begin()));
                ++at;
            }
        }
    }
}

// A regular expression over the whole lines that start in each block.
void FindPattern(const OutputSnapshot& snapshot, const QRegularExpression& expression, qint64 first,
                 qint64 end, const std::atomic<bool>& cancel,
                 const std::function<void(const SearchMatch&)>& found)
{
    const auto lineStartFrom = [&](qint64 offset) {
        if (offset <= 0)
            return qint64(0);
        // The line that holds offset - 1 ends at the next line break.
        for (qint64 at = offset - 1; at < snapshot.size();) {
            const qint64 index = at / Block;
            const std::shared_ptr<const char> data = snapshot.block(index);
            const qint64 length = std::min((index + 1) * Block, snapshot.size()) - at;
            const char* p = data.get() + at % Block;
            if (const void* hit = std::memchr(p, '\n', std::size_t(length)))
                return at + (static_cast<const char*>(hit) - p) + 1;
            at += length;
        }
        return snapshot.size();
    };
    qint64 regionStart = lineStartFrom(first * Block);
    for (qint64 index = first; index < end && !cancel.load(std::memory_order_relaxed); ++index) {
        const qint64 regionEnd = lineStartFrom((index + 1) * Block);
        if (regionEnd <= regionStart)
            continue;
        const QString text = QString::fromUtf8(Read(snapshot, regionStart, regionEnd));
        qsizetype position = 0;
        qint64 byte = regionStart;
        // Offsets in the text become byte offsets by counting forward, as matches come in order.
        const auto advance = [&](qsizetype to) {
            for (; position < to; ++position) {
                const char16_t c = text.at(position).unicode();
                byte += c < 0x80 ? 1 : c < 0x800 ? 2 : QChar::isSurrogate(c) ? 2 : 3;
            }
            return byte;
        };
        QRegularExpressionMatchIterator matches = expression.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            if (match.capturedLength() == 0)
                continue;
            const qint64 start = advance(match.capturedStart());
            const qint64 stop = advance(match.capturedEnd());
            found({start, stop - start});
            if (cancel.load(std::memory_order_relaxed))
                return;
        }
        regionStart = regionEnd;
    }
}

} // namespace

bool FindInBlocks(const OutputSnapshot& snapshot, const SearchQuery& query, qint64 first,
                  qint64 end, const std::atomic<bool>& cancel,
                  const std::function<void(const SearchMatch&)>& found)
{
    if (query.text.isEmpty())
        return true;
    const QByteArray literal = query.text.toUtf8();
    if (!query.regularExpression && (query.matchCase || IsAscii(literal))) {
        FindLiteral(snapshot, literal, query.matchCase, query.wholeWord, first, end, cancel, found);
        return true;
    }
    QString pattern = query.regularExpression ? query.text : QRegularExpression::escape(query.text);
    if (query.wholeWord)
        pattern = QStringLiteral("\\b(?:") + pattern + QStringLiteral(")\\b");
    QRegularExpression::PatternOptions options =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!query.matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression expression(pattern, options);
    if (!expression.isValid())
        return false;
    expression.optimize();
    FindPattern(snapshot, expression, first, end, cancel, found);
    return true;
}

OutputSearch::OutputSearch(QObject* parent) : QObject(parent) {}

OutputSearch::~OutputSearch() { stop(); }

void OutputSearch::stop()
{
    if (m_cancel)
        m_cancel->store(true);
    if (m_worker.joinable())
        m_worker.join();
    m_cancel.reset();
    ++m_generation;
    m_running = false;
}

void OutputSearch::clear()
{
    stop();
    m_query = {};
    m_searchedSize = 0;
    m_valid = true;
    m_count = 0;
    m_head.clear();
    m_tail.clear();
    Q_EMIT progressed();
}

void OutputSearch::start(OutputSnapshot snapshot, const SearchQuery& query, qint64 near)
{
    clear();
    m_query = query;
    m_searchedSize = snapshot.size();
    if (query.text.isEmpty() || snapshot.size() == 0)
        return;
    m_running = true;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const qint64 blocks = snapshot.blockCount();
    const qint64 split = std::clamp<qint64>(near / Block, 0, blocks - 1);
    m_splitOffset = split * Block;
    const int generation = m_generation;
    m_worker = std::thread([this, generation, split, blocks, query, snapshot = std::move(snapshot),
                            cancel = m_cancel] {
        QList<SearchMatch> batch;
        qint64 counted = 0;
        bool wrapped = false;
        QElapsedTimer clock;
        clock.start();
        const auto send = [&](bool done, bool valid) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, batch, counted, wrapped, done, valid] {
                    receive(generation, batch, counted, wrapped, done, valid);
                },
                Qt::QueuedConnection);
            batch.clear();
            counted = 0;
            clock.restart();
        };
        qint64 kept = 0;
        const auto found = [&](const SearchMatch& match) {
            ++counted;
            if (kept < MaxKept) {
                batch.append(match);
                ++kept;
            }
        };
        bool valid = true;
        for (qint64 index = split; valid && index < blocks && !*cancel; ++index) {
            valid = FindInBlocks(snapshot, query, index, index + 1, *cancel, found);
            if (clock.elapsed() >= ReportMilliseconds || (index == split && counted > 0))
                send(false, true);
        }
        if (valid && !*cancel)
            send(false, true);
        wrapped = true;
        for (qint64 index = 0; valid && index < split && !*cancel; ++index) {
            FindInBlocks(snapshot, query, index, index + 1, *cancel, found);
            if (clock.elapsed() >= ReportMilliseconds)
                send(false, true);
        }
        if (!*cancel)
            send(true, valid);
    });
}

void OutputSearch::receive(int generation, QList<SearchMatch> matches, qint64 counted, bool wrapped,
                           bool done, bool valid)
{
    if (generation != m_generation)
        return;
    (wrapped ? m_head : m_tail).append(matches);
    m_count += counted;
    m_valid = valid;
    if (done) {
        if (m_worker.joinable())
            m_worker.join();
        m_running = false;
    }
    Q_EMIT progressed();
}

const SearchMatch& OutputSearch::at(qint64 index) const
{
    return index < m_head.size() ? m_head[index] : m_tail[index - m_head.size()];
}

qint64 OutputSearch::firstFrom(qint64 offset) const
{
    qint64 low = 0;
    qint64 high = kept();
    while (low < high) {
        const qint64 mid = (low + high) / 2;
        if (at(mid).start < offset)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

qint64 OutputSearch::nextFrom(qint64 offset) const
{
    if (kept() == 0)
        return -1;
    const qint64 index = firstFrom(offset);
    return index < kept() ? index : 0;
}

qint64 OutputSearch::previousFrom(qint64 offset) const
{
    if (kept() == 0)
        return -1;
    const qint64 index = firstFrom(offset);
    return index > 0 ? index - 1 : kept() - 1;
}

QList<SearchMatch> OutputSearch::within(qint64 from, qint64 to) const
{
    QList<SearchMatch> result;
    // Matches of a literal may overlap; those that start up to a few matches earlier may
    // reach into the range.
    qint64 index = firstFrom(from);
    while (index > 0 && at(index - 1).start + at(index - 1).length > from)
        --index;
    for (; index < kept() && at(index).start < to; ++index) {
        if (at(index).start + at(index).length > from)
            result.append(at(index));
    }
    return result;
}

} // namespace korvex
