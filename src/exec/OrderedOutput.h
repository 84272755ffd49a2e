// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/OutputStream.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <vector>

namespace korvex {

/// Output of runs waiting for their turn: in memory up to a bound in all, beyond it in one file
/// without a name in the temporary folder, which goes with the process however it ends.
class HeldBytes {
public:
    /// A piece is in memory, or in the file at `at`.
    struct Piece {
        QByteArray bytes;
        qint64 at = -1;
        qint64 length = 0;
    };
    using Pieces = std::vector<Piece>;

    explicit HeldBytes(qint64 memoryBound) : m_memoryBound(memoryBound) {}
    ~HeldBytes();
    HeldBytes(const HeldBytes&) = delete;
    HeldBytes& operator=(const HeldBytes&) = delete;

    void hold(Pieces& pieces, QByteArrayView bytes);
    /// Writes the pieces to fd in order and drops them.
    void passOn(int fd, Pieces& pieces);

    qint64 inMemory() const { return m_inMemory; }

private:
    bool toFile(Pieces& pieces, QByteArrayView bytes);

    qint64 m_memoryBound;
    int m_fd = -1;
    bool m_noFile = false;
    qint64 m_end = 0;
    qint64 m_inMemory = 0;
};

/// Passes each run's output on whole, in the order of the runs: the first run not yet passed on
/// writes straight through, the others are held until their turn. A series whose first run is
/// slow would otherwise keep all the others' output in memory.
class OrderedOutput {
public:
    static constexpr qint64 DefaultMemoryBound = 16 * 1024 * 1024;

    OrderedOutput(const QList<int>& order, int outputFd, int errorFd,
                  qint64 memoryBound = DefaultMemoryBound);

    void take(int index, QByteArrayView bytes, OutputStream stream);
    /// Runs that are done pass on what they held; the first that is not passes on what it held
    /// so far and writes straight through from then on.
    void finish(int index);

    /// Bytes held in memory now.
    qint64 heldInMemory() const { return m_held.inMemory(); }

private:
    struct Held {
        HeldBytes::Pieces output;
        HeldBytes::Pieces error;
        bool done = false;
    };
    bool isHead(int index) const { return m_head < m_order.size() && m_order[m_head] == index; }

    QList<int> m_order;
    int m_outputFd;
    int m_errorFd;
    QHash<int, Held> m_runs;
    HeldBytes m_held;
    qsizetype m_head = 0;
};

} // namespace korvex
