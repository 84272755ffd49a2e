// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "output/OutputStore.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace korvex {

/// What to look for in the output.
struct SearchQuery {
    QString text;
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
    bool operator==(const SearchQuery&) const = default;
};

/// A match: stored byte offset and length.
struct SearchMatch {
    qint64 start = 0;
    qint64 length = 0;
    bool operator==(const SearchMatch&) const = default;
};

/// Calls found for every match that starts in the blocks first..end of the snapshot, in order,
/// until cancel is set; false when the query is no valid regular expression.
bool FindInBlocks(const OutputSnapshot& snapshot, const SearchQuery& query, qint64 first,
                  qint64 end, const std::atomic<bool>& cancel,
                  const std::function<void(const SearchMatch&)>& found);

/// Searches a snapshot of the output on a thread of its own, beginning at the block of a
/// given offset so that the matches near the view come first, then wrapping around.
class OutputSearch : public QObject {
    Q_OBJECT
public:
    /// Matches beyond this many are counted but not kept.
    static constexpr qint64 MaxKept = 1000000;

    explicit OutputSearch(QObject* parent = nullptr);
    ~OutputSearch() override;

    void start(OutputSnapshot snapshot, const SearchQuery& query, qint64 near);
    /// Stops the search and forgets its matches.
    void clear();

    const SearchQuery& query() const { return m_query; }
    qint64 searchedSize() const { return m_searchedSize; }
    bool isRunning() const { return m_running; }
    bool isValid() const { return m_valid; }
    /// Matches found so far; kept() of them can be visited.
    qint64 count() const { return m_count; }
    qint64 kept() const { return m_head.size() + m_tail.size(); }
    /// Kept matches in the order of the text.
    const SearchMatch& at(qint64 index) const;
    /// The index of the first kept match that starts at or after offset, wrapping to the
    /// first; -1 when there is none.
    qint64 nextFrom(qint64 offset) const;
    /// The index of the last kept match that starts before offset, wrapping to the last.
    qint64 previousFrom(qint64 offset) const;
    /// Kept matches that meet from..to.
    QList<SearchMatch> within(qint64 from, qint64 to) const;

Q_SIGNALS:
    /// More matches came in, or the search ended.
    void progressed();

private:
    qint64 firstFrom(qint64 offset) const;
    void stop();
    void receive(int generation, QList<SearchMatch> matches, qint64 counted, bool wrapped,
                 bool done, bool valid);

    SearchQuery m_query;
    qint64 m_searchedSize = 0;
    std::thread m_worker;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    int m_generation = 0;
    bool m_running = false;
    bool m_valid = true;
    qint64 m_count = 0;
    qint64 m_splitOffset = 0; // head: matches before it, found after wrapping; tail: the rest
    QList<SearchMatch> m_head;
    QList<SearchMatch> m_tail;
};

} // namespace korvex
