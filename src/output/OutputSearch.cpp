// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OutputSearch.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <functional>
#include <vector>

namespace korvex {

namespace {

// A byte offset o lies in block o / Block at position o % Block; every helper below maps offsets
// this way.
constexpr qint64 Block = OutputStore::BlockSize;
// Found matches are handed to the window at least this often while a search runs.
constexpr int ReportMilliseconds = 50;

// Folds only ASCII letters; bytes of 0x80 and above stay as they are, so UTF-8 sequences are never
// changed. This is why the folded literal search is used only for ASCII patterns.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool IsAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The bytes from..to of the snapshot, clipped to it.
QByteArray Read(const OutputSnapshot& snapshot, qint64 from, qint64 to)
{
    // Offsets outside the snapshot are clipped, so Read(s, -3, 5) returns bytes 0 to 5 and a range
    // past the end returns fewer bytes or none.
    from = std::max<qint64>(from, 0);
    to = std::min(to, snapshot.size());
    QByteArray result;
    while (from < to) {
        const qint64 index = from / Block;
        // Each turn copies up to the end of the current block. With from = Block - 2 and to =
        // Block + 3, it copies 2 bytes from one block, then 3 from the next.
        const qint64 length = std::min(to - from, (index + 1) * Block - from);
        result.append(snapshot.block(index).get() + from % Block, length);
        from += length;
    }
    return result;
}

// Underscore, letters and digits are word characters; anything else, including code 0 for no
// character, is a word boundary.
bool IsWordCode(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c); }

// True when the match is not part of a longer word on either side.
bool WholeWord(const OutputSnapshot& snapshot, qint64 start, qint64 end)
{
    // A UTF-8 character takes at most 4 bytes. The loop walks back over continuation bytes
    // (10xxxxxx) to the lead byte of the last character, so that only the character just before
    // start is decoded.
    const QByteArray before = Read(snapshot, start - 4, start);
    qsizetype lead = before.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(before[lead]) & 0xC0) == 0x80)
        --lead;
    const QString previous = QString::fromUtf8(before.mid(std::max<qsizetype>(lead, 0)));
    // Only the first character of the 4 bytes after the match is used, so a character that these
    // bytes cut off at their end has no effect.
    const QString next = QString::fromUtf8(Read(snapshot, end, end + 4));
    const auto first = [](const QString& s) {
        // Empty text, as at either end of the snapshot, gives code 0, so the snapshot's edges
        // count as word edges. A surrogate pair is joined into one code point.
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

// Finds literal bytes, compared exactly or with ASCII letters folded. Exact bytes go to the C
// library's memmem; folded ones are found through the byte of the pattern that is least likely
// common (not a letter, preferably not a digit or blank), or, for letters only, by skipping ahead
// on the last byte of each window (Horspool).
class LiteralFinder {
public:
    // Ranks each byte: letter 0, blank 1, digit 2, any other 3. Only a strictly higher rank moves
    // the anchor, so the first byte of the best rank wins. In "ab 12" the anchor is index 3 (the
    // digit 1), and in "x.y" it is the dot. A pattern of letters only leaves the anchor at -1, and
    // find then uses the Horspool loop.
    LiteralFinder(const QByteArray& pattern, bool matchCase)
        : m_exact(pattern), m_matchCase(matchCase)
    {
        int best = 0;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const auto c = static_cast<unsigned char>(pattern[i]);
            const int rank = std::isalpha(c) ? 0 : c == ' ' ? 1 : std::isdigit(c) ? 2 : 3;
            if (rank > best) {
                best = rank;
                m_anchor = i;
            }
        }
        for (int c = 0; c < 256; ++c)
            m_fold[std::size_t(c)] =
                matchCase ? static_cast<unsigned char>(c) : Lower(static_cast<unsigned char>(c));
        for (char c : pattern)
            m_pattern.push_back(m_fold[static_cast<unsigned char>(c)]);
        const qsizetype m = qsizetype(m_pattern.size());
        // Horspool skip table: a byte absent from the pattern, except at its last position, shifts
        // the window by the whole length m. Otherwise the shift is the distance from the byte's
        // last occurrence to the end. For "abcab": a→1, b→3, c→2, every other byte→5.
        m_skip.fill(m);
        for (qsizetype i = 0; i + 1 < m; ++i)
            m_skip[m_pattern[std::size_t(i)]] = m - 1 - i;
    }

    // The first match in begin..end, or end.
    const char* find(const char* begin, const char* end) const
    {
        const qsizetype m = qsizetype(m_pattern.size());
        // Also covers the tail of a block shorter than the pattern. The pattern is never empty,
        // because FindInBlocks returns before searching for empty text.
        if (end - begin < m)
            return end;
        if (m_matchCase) {
            const void* found =
                ::memmem(begin, std::size_t(end - begin), m_exact.constData(), std::size_t(m));
            return found ? static_cast<const char*>(found) : end;
        }
        if (m_anchor >= 0) {
            // The anchor is never a letter, so folding leaves it unchanged and memchr can look for
            // the raw byte.
            const char anchor = m_exact[m_anchor];
            // Example: with m = 5, anchor 2 and 10 bytes, the anchor can lie at begin+2 to
            // begin+7, and last is begin+8.
            const char* last = end - (m - m_anchor) + 1; // past the last place the anchor can be
            for (const char* p = begin + m_anchor; p < last;) {
                const void* found = std::memchr(p, anchor, std::size_t(last - p));
                if (!found)
                    return end;
                const char* start = static_cast<const char*>(found) - m_anchor;
                // memchr finds only the anchor; all m bytes of the candidate are then compared
                // folded.
                if (matchesAt(reinterpret_cast<const unsigned char*>(start), m))
                    return start;
                // Resumes one byte past this anchor, so a later candidate whose anchor overlaps
                // this one is still tried.
                p = static_cast<const char*>(found) + 1;
            }
            return end;
        }
        // Horspool: the window's last byte is compared first, then the m - 1 bytes before it. On a
        // mismatch, the window shifts by the skip of that last byte; for "abcab", a last byte 'c'
        // moves the window by 2.
        const unsigned char last = m_pattern.back();
        const auto* p = reinterpret_cast<const unsigned char*>(begin);
        const auto* stop = reinterpret_cast<const unsigned char*>(end);
        while (stop - p >= m) {
            const unsigned char c = m_fold[p[m - 1]];
            if (c == last && matchesAt(p, m - 1))
                return reinterpret_cast<const char*>(p);
            p += m_skip[c];
        }
        return end;
    }

private:
    bool matchesAt(const unsigned char* p, qsizetype count) const
    {
        for (qsizetype i = 0; i < count; ++i) {
            if (m_fold[p[i]] != m_pattern[std::size_t(i)])
                return false;
        }
        return true;
    }

    QByteArray m_exact;
    bool m_matchCase;
    qsizetype m_anchor = -1; // the byte that is looked for first when letters are folded
    std::array<unsigned char, 256> m_fold{};
    std::vector<unsigned char> m_pattern;
    std::array<qsizetype, 256> m_skip{};
};

// Literal bytes, compared exactly or with ASCII letters folded.
void FindLiteral(const OutputSnapshot& snapshot, const QByteArray& pattern, bool matchCase,
                 bool wholeWord, qint64 first, qint64 end, const std::atomic<bool>& cancel,
                 const std::function<void(const SearchMatch&)>& found)
{
    const LiteralFinder finder(pattern, matchCase);
    // A match that crosses a block's end has at least one byte on each side, so up to m - 1 bytes
    // on each side of the seam are enough.
    const qint64 overlap = pattern.size() - 1;
    const auto report = [&](qint64 start) {
        if (!wholeWord || WholeWord(snapshot, start, start + pattern.size()))
            found({start, pattern.size()});
    };
    // Each block's shared pointer is held while that block is scanned; cancel is checked once per
    // block.
    for (qint64 index = first; index < end && !cancel.load(std::memory_order_relaxed); ++index) {
        const qint64 base = index * Block;
        const qint64 length = std::min(Block, snapshot.size() - base);
        const std::shared_ptr<const char> data = snapshot.block(index);
        const char* begin = data.get();
        const char* stop = begin + length;
        for (const char* at = begin;;) {
            at = finder.find(at, stop);
            if (at == stop)
                break;
            report(base + (at - begin));
            // Moving on by one byte, not by the match length, reports overlapping matches too:
            // "aa" in "aaaa" is found at 0, 1 and 2.
            ++at;
        }
        // Matches that the end of the block cuts in two.
        if (overlap > 0 && base + length < snapshot.size()) {
            const qint64 from = base + length - std::min(overlap, length);
            const QByteArray seam = Read(snapshot, from, base + length + overlap);
            for (const char* at = seam.begin();;) {
                at = finder.find(at, seam.end());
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
    // Returns the start of the first line beginning at or after offset. In "ab\ncd", offset 3
    // gives 3 (byte 2 is the break), and offset 4 gives 5, the size, because the last line has no
    // break.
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
    // Each block's region runs from the first line start in it to the first line start in the next
    // block, so every line is searched once, with the block it starts in. A block with no line
    // start gives an empty region and is skipped.
    qint64 regionStart = lineStartFrom(first * Block);
    for (qint64 index = first; index < end && !cancel.load(std::memory_order_relaxed); ++index) {
        const qint64 regionEnd = lineStartFrom((index + 1) * Block);
        if (regionEnd <= regionStart)
            continue;
        // Both region ends follow a line break or are the snapshot's ends, so decoding starts on a
        // character boundary.
        const QString text = QString::fromUtf8(Read(snapshot, regionStart, regionEnd));
        qsizetype position = 0;
        qint64 byte = regionStart;
        // Offsets in the text become byte offsets by counting forward, as matches come in order.
        const auto advance = [&](qsizetype to) {
            for (; position < to; ++position) {
                const char16_t c = text.at(position).unicode();
                // Each UTF-16 unit is mapped to its UTF-8 length: below 0x80 takes 1 byte, below
                // 0x800 takes 2, and each half of a surrogate pair counts 2 (4 for the pair), else
                // 3.
                byte += c < 0x80 ? 1 : c < 0x800 ? 2 : QChar::isSurrogate(c) ? 2 : 3;
            }
            return byte;
        };
        QRegularExpressionMatchIterator matches = expression.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // Empty matches, as from "^" or "a*", are skipped; they would mark nothing.
            if (match.capturedLength() == 0)
                continue;
            // Start and end are converted in that order and matches arrive in ascending order, so
            // advance only ever counts forward.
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

// Returns false only for an invalid expression. A plain query goes to the byte search when case
// matters or the pattern is pure ASCII, where ASCII folding is enough. A case-insensitive
// non-ASCII query becomes an escaped expression, which folds case by Unicode rules.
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
    // The thread is cancelled and joined before the generation changes, so receive drops any call
    // the old thread had already queued.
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
    // clear() stops any earlier search, so at most one worker thread exists at a time.
    clear();
    m_query = query;
    m_searchedSize = snapshot.size();
    if (query.text.isEmpty() || snapshot.size() == 0)
        return;
    m_running = true;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const qint64 blocks = snapshot.blockCount();
    // The search starts at the block holding near. An offset past the end clamps to the last block
    // and a negative one to block 0; blocks is at least 1 here, since the size is not zero.
    const qint64 split = std::clamp<qint64>(near / Block, 0, blocks - 1);
    m_splitOffset = split * Block;
    const int generation = m_generation;
    // The thread owns its copy of the snapshot and of the cancel pointer. The pass from split to
    // the end fills m_tail; the pass that wraps round to split fills m_head.
    m_worker = std::thread([this, generation, split, blocks, query, snapshot = std::move(snapshot),
                            cancel = m_cancel] {
        QList<SearchMatch> batch;
        qint64 counted = 0;
        bool wrapped = false;
        QElapsedTimer clock;
        clock.start();
        // The batch, count and wrapped flag are copied into the queued call, so the thread can
        // reuse its own copies at once.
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
        // Every match is counted, but only the first MaxKept, in search order, are kept, so
        // count() can exceed the matches that can be stepped to.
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
            // Sends on a timer, and also right after the first block when it found anything, so
            // matches near the requested offset appear quickly.
            if (clock.elapsed() >= ReportMilliseconds || (index == split && counted > 0))
                send(false, true);
        }
        // This batch must be sent while wrapped is still false, or matches from the first pass
        // would land in m_head.
        if (valid && !*cancel)
            send(false, true);
        wrapped = true;
        for (qint64 index = 0; valid && index < split && !*cancel; ++index) {
            // The same query already gave its validity in the first pass, so the result is not
            // checked again.
            FindInBlocks(snapshot, query, index, index + 1, *cancel, found);
            if (clock.elapsed() >= ReportMilliseconds)
                send(false, true);
        }
        // A cancelled search sends nothing more; stop() joins the thread instead.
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
        // The done call is the thread's last action, so the join returns at once.
        if (m_worker.joinable())
            m_worker.join();
        m_running = false;
    }
    Q_EMIT progressed();
}

const SearchMatch& OutputSearch::at(qint64 index) const
{
    // Indexes m_head, then m_tail. Head matches lie before the split block and tail matches from
    // it on, so indices follow ascending offsets.
    return index < m_head.size() ? m_head[index] : m_tail[index - m_head.size()];
}

// Binary search for the first kept match starting at or after offset. For starts 10, 20 and 30,
// offset 20 gives 1 and offset 35 gives 3.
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
    // Wraps round: past the last match, the next one is the first.
    return index < kept() ? index : 0;
}

qint64 OutputSearch::previousFrom(qint64 offset) const
{
    if (kept() == 0)
        return -1;
    const qint64 index = firstFrom(offset);
    // Wraps round: for starts 10, 20 and 30, offset 5 gives index 2, the last match.
    return index > 0 ? index - 1 : kept() - 1;
}

QList<SearchMatch> OutputSearch::within(qint64 from, qint64 to) const
{
    QList<SearchMatch> result;
    // Matches of a literal may overlap; those that start up to a few matches earlier may
    // reach into the range.
    qint64 index = firstFrom(from);
    // Walks back over earlier matches while they still reach past from.
    while (index > 0 && at(index - 1).start + at(index - 1).length > from)
        --index;
    for (; index < kept() && at(index).start < to; ++index) {
        if (at(index).start + at(index).length > from)
            result.append(at(index));
    }
    return result;
}

} // namespace korvex
