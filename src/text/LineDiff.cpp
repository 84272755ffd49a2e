// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/LineDiff.h"

#include <QHashFunctions>

#include <algorithm>

namespace korvex {

namespace {

// One step of the script from the old lines to the new.
enum class Edit : unsigned char { Same, Remove, Add };

// Lines compared by their hashes first, as most pairs differ.
class Lines {
public:
    // Each line is hashed once, so most comparisons in the search are one integer test.
    Lines(const QList<QByteArrayView>& a, const QList<QByteArrayView>& b) : m_a(a), m_b(b)
    {
        m_hashA.reserve(std::size_t(a.size()));
        for (QByteArrayView line : a)
            m_hashA.push_back(qHash(line));
        m_hashB.reserve(std::size_t(b.size()));
        for (QByteArrayView line : b)
            m_hashB.push_back(qHash(line));
    }
    bool equal(qsizetype i, qsizetype j) const
    {
        // Equal hashes may still collide, so the bytes decide.
        return m_hashA[std::size_t(i)] == m_hashB[std::size_t(j)] && m_a[i] == m_b[j];
    }

private:
    // Only references are kept; the lists must outlive this object.
    const QList<QByteArrayView>& m_a;
    const QList<QByteArrayView>& m_b;
    std::vector<size_t> m_hashA;
    std::vector<size_t> m_hashB;
};

// The edits from a[from, from + n) to b[from, from + m), or none when more than maxEdits are
// needed. trace[d] holds the furthest x on each diagonal k (index k + d) after d edits.
std::vector<Edit> ShortestEdits(const Lines& lines, qsizetype from, qsizetype n, qsizetype m,
                                int maxEdits)
{
    // With maxEdits 3, off is 4 and v holds 9 slots for k from -4 to 4, since diagonals d ± 1 are
    // read.
    const int off = maxEdits + 1;
    std::vector<qsizetype> v(std::size_t(2 * maxEdits + 3), 0);
    std::vector<std::vector<qsizetype>> trace;
    const auto at = [off](std::vector<qsizetype>& row, qsizetype k) -> qsizetype& {
        return row[std::size_t(k + off)];
    };
    for (int d = 0; d <= maxEdits; ++d) {
        for (int k = -d; k <= d; k += 2) {
            // At k = -d only a step down from k + 1 (a line added) is possible, at k = d only a
            // step right from k - 1 (a line removed); between, the one reaching the further x
            // wins.
            qsizetype x = k == -d || (k != d && at(v, k - 1) < at(v, k + 1)) ? at(v, k + 1)
                                                                             : at(v, k - 1) + 1;
            qsizetype y = x - k;
            while (x < n && y < m && lines.equal(from + x, from + y)) {
                ++x;
                ++y;
            }
            at(v, k) = x;
            // Once both ranges are used up, d is the fewest edits and the path is rebuilt from
            // trace.
            if (x < n || y < m)
                continue;
            // Walked back from the end, each step through the diagonal it came from.
            std::vector<Edit> edits;
            for (int e = d; e > 0; --e) {
                const std::vector<qsizetype>& before = trace[std::size_t(e - 1)];
                const auto was = [&before, e](int kk) { return before[std::size_t(kk + e - 1)]; };
                const int kk = int(x - y);
                // Repeating the forward choice on the saved row tells whether this edit was an
                // addition or a removal.
                const bool added = kk == -e || (kk != e && was(kk - 1) < was(kk + 1));
                const int prevK = added ? kk + 1 : kk - 1;
                const qsizetype prevX = was(prevK);
                const qsizetype prevY = prevX - prevK;
                for (; x > (added ? prevX : prevX + 1); --x, --y)
                    edits.push_back(Edit::Same);
                edits.push_back(added ? Edit::Add : Edit::Remove);
                x = prevX;
                y = prevY;
            }
            // What remains at e = 0 is the opening run of equal lines.
            edits.insert(edits.end(), std::size_t(x), Edit::Same);
            std::reverse(edits.begin(), edits.end());
            return edits;
        }
        // Only diagonals -d..d are saved, indexed by k + d, as the walk back reads them.
        trace.emplace_back(v.begin() + off - d, v.begin() + off + d + 1);
    }
    return {};
}

// Rows for the edits: the lines removed between two common ones paired with those added there.
void AppendRows(std::vector<DiffRow>& rows, const std::vector<Edit>& edits, qsizetype i,
                qsizetype j)
{
    for (std::size_t e = 0; e < edits.size();) {
        if (edits[e] == Edit::Same) {
            rows.push_back({DiffRow::Kind::Same, i++, j++});
            ++e;
            continue;
        }
        qsizetype removed = 0;
        qsizetype added = 0;
        // Collects one block of removals and additions between common lines, in any order.
        for (; e < edits.size() && edits[e] != Edit::Same; ++e)
            ++(edits[e] == Edit::Remove ? removed : added);
        // With 3 removed and 5 added the rows are 3 Changed, then 2 Added.
        const qsizetype paired = std::min(removed, added);
        for (qsizetype p = 0; p < paired; ++p)
            rows.push_back({DiffRow::Kind::Changed, i++, j++});
        for (qsizetype r = paired; r < removed; ++r)
            rows.push_back({DiffRow::Kind::Removed, i++, -1});
        for (qsizetype a = paired; a < added; ++a)
            rows.push_back({DiffRow::Kind::Added, -1, j++});
    }
}

} // namespace

QList<QByteArrayView> SplitLines(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        qsizetype length = end - start;
        // A CR before the LF goes too: "a\r\nb" gives "a" and "b", and "a\n" gives only "a".
        if (length > 0 && text[end - 1] == '\r')
            --length;
        lines.append(text.sliced(start, length));
        start = end + 1;
    }
    return lines;
}

std::vector<DiffRow> DiffLines(const QList<QByteArrayView>& oldLines,
                               const QList<QByteArrayView>& newLines, int maxEdits)
{
    const Lines lines(oldLines, newLines);
    const qsizetype n = oldLines.size();
    const qsizetype m = newLines.size();
    qsizetype head = 0;
    // The common start and end are taken off first, so the search and maxEdits apply only to the
    // middle.
    while (head < n && head < m && lines.equal(head, head))
        ++head;
    qsizetype tail = 0;
    // tail stops short of what head took: old A A against new A gives head 1, tail 0.
    while (tail < n - head && tail < m - head && lines.equal(n - 1 - tail, m - 1 - tail))
        ++tail;
    const qsizetype midOld = n - head - tail;
    const qsizetype midNew = m - head - tail;

    std::vector<DiffRow> rows;
    rows.reserve(std::size_t(std::max(n, m)));
    for (qsizetype i = 0; i < head; ++i)
        rows.push_back({DiffRow::Kind::Same, i, i});
    std::vector<Edit> edits = ShortestEdits(lines, head, midOld, midNew, maxEdits);
    // Empty also when both middles are empty; the fallback then adds nothing.
    if (edits.empty()) {
        // Past maxEdits, all removals then all additions, which AppendRows pairs in order.
        edits.assign(std::size_t(midOld), Edit::Remove);
        edits.insert(edits.end(), std::size_t(midNew), Edit::Add);
    }
    AppendRows(rows, edits, head, head);
    for (qsizetype t = tail; t > 0; --t)
        rows.push_back({DiffRow::Kind::Same, n - t, m - t});
    return rows;
}

} // namespace korvex
