// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvex {

/// What a stretch of output is: the script's standard or error output, or a report line (of a
/// run that failed: Failure).
enum class OutputKind : unsigned char { Standard, Error, Report, Failure };

/// A growing list of small items kept in slices of 2^Shift items, so that growing never
/// copies what is stored. A slice's memory is only reserved when it is made, each item written
/// as it is appended: a run's output of a few lines would otherwise pay for filling a whole
/// slice.
template <typename T, int Shift> class SlicedList {
public:
    qint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    void append(const T& item)
    {
        // Items are never destroyed one by one, nor moved.
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        if ((m_size & Mask) == 0 && (m_size >> Shift) == qint64(m_slices.size()))
            m_slices.emplace_back(std::allocator<T>().allocate(SliceSize));
        std::construct_at(&m_slices[std::size_t(m_size >> Shift)].get()[m_size & Mask], item);
        ++m_size;
    }

    T& operator[](qint64 i) { return m_slices[std::size_t(i >> Shift)].get()[i & Mask]; }
    const T& operator[](qint64 i) const
    {
        return m_slices[std::size_t(i >> Shift)].get()[i & Mask];
    }
    T& last() { return (*this)[m_size - 1]; }

    void clear()
    {
        m_slices.clear();
        m_size = 0;
    }

private:
    static constexpr std::size_t SliceSize = std::size_t(1) << Shift;
    static constexpr qint64 Mask = qint64(SliceSize) - 1;
    struct FreeSlice {
        void operator()(T* slice) const { std::allocator<T>().deallocate(slice, SliceSize); }
    };
    std::vector<std::unique_ptr<T, FreeSlice>> m_slices;
    qint64 m_size = 0;
};

/// The output stored up to a moment, readable from any thread while more is appended, spilled or
/// cleared: it keeps the blocks it needs alive and the spill file open.
class OutputSnapshot {
public:
    OutputSnapshot() = default;
    /// blocks[i] is null where the block is in the spill file at spilledAt[i].
    OutputSnapshot(qint64 size, std::vector<std::shared_ptr<const char>> blocks,
                   std::vector<qint64> spilledAt, int spillFd);
    ~OutputSnapshot();
    OutputSnapshot(OutputSnapshot&& other) noexcept;
    OutputSnapshot& operator=(OutputSnapshot&& other) noexcept;
    OutputSnapshot(const OutputSnapshot&) = delete;
    OutputSnapshot& operator=(const OutputSnapshot&) = delete;

    qint64 size() const { return m_size; }
    /// The bytes of a block, of which only those before size() count.
    std::shared_ptr<const char> block(qint64 index) const;
    qint64 blockCount() const { return qint64(m_blocks.size()); }

private:
    qint64 m_size = 0;
    std::vector<std::shared_ptr<const char>> m_blocks; // null: in the spill file
    std::vector<qint64> m_spilledAt;
    int m_spillFd = -1;
};

class OutputStore;

/// What output leaves free of the file system it spills to: the larger of bytes and percent
/// of the file system's size.
struct SpillReserve {
    qint64 bytes = qint64(1) << 30;
    int percent = 5;
};

/// Memory and a spill file shared by stores: together they hold at most the memory limit of
/// text in memory; beyond it output goes to one file in the spill folder, the oldest stores'
/// first, and of the store being appended to only its full blocks. The folder must be the
/// user's own; the file has no name, so nobody else can reach it and it goes with the process.
/// Once the file system would be left with less than the reserve, the pool is full: stores
/// take no more output, report lines aside, until some is released. Stores hold the pool; it is
/// used on one thread.
class OutputPool {
public:
    static constexpr qint64 DefaultMemoryLimit = qint64(256) << 20;

    /// Without a spill folder, all output stays in memory.
    explicit OutputPool(const QString& spillFolder = {}, qint64 memoryLimit = DefaultMemoryLimit,
                        SpillReserve reserve = {});
    ~OutputPool();
    OutputPool(const OutputPool&) = delete;
    OutputPool& operator=(const OutputPool&) = delete;

    /// Bytes of text the stores hold in memory together; at least one block.
    void setMemoryLimit(qint64 bytes);
    qint64 bytesInMemory() const { return m_inMemory; }
    const QString& spillFolder() const { return m_spillFolder; }
    /// Bytes the spill file takes; 0 while there is none.
    qint64 spillFileSize() const;
    /// True from when output found no room in memory nor on the spill disk until output is
    /// released.
    bool isFull() const { return m_full; }
    /// Why output beyond the memory limit stays in memory although there is a spill folder;
    /// given once, empty after that.
    QString takeSpillProblem() { return std::exchange(m_problem, QString()); }

private:
    friend class OutputStore;
    void add(OutputStore* store);
    void remove(OutputStore* store);
    // Spills until incoming more bytes fit in the limit or nothing more can go; appending is
    // the store being appended to, if any.
    void spill(const OutputStore* appending, qint64 incoming = 0);
    // Writes the bytes at the end of the file; the offset, or -1 when that fails.
    qint64 write(const char* data, qint64 length);
    bool openSpillFile();
    bool hasRoomFor(qint64 length) const;
    void released(qint64 spilledBytes);

    QString m_spillFolder;
    qint64 m_memoryLimit;
    SpillReserve m_reserve;
    qint64 m_inMemory = 0;
    std::vector<OutputStore*> m_stores; // the oldest first
    int m_spillFd = -1;
    qint64 m_fileEnd = 0;
    qint64 m_spilled = 0; // bytes in the file that stores still use
    bool m_full = false;
    bool m_refused = false; // the spill folder is not the user's own
    QString m_problem;
};

/// A script's output as it came: UTF-8 text in append-only blocks of 1 MiB that never move, an
/// index of where each line starts, and the stretches that are not standard output as runs.
/// Blocks beyond the memory limit go to a file in the spill folder and are mapped back when
/// read. Appending is for one thread; reading may happen from others while nothing appends.
/// A store has a pool of its own unless it shares one with others.
class OutputStore {
public:
    static constexpr qint64 BlockSize = qint64(1) << 20;
    static constexpr qint64 DefaultMemoryLimit = OutputPool::DefaultMemoryLimit;

    struct Run {
        qint64 start = 0;
        qint64 length = 0;
        OutputKind kind = OutputKind::Standard;
    };

    /// Without a spill folder, all output stays in memory.
    explicit OutputStore(const QString& spillFolder = {}, qint64 memoryLimit = DefaultMemoryLimit);
    explicit OutputStore(std::shared_ptr<OutputPool> pool);
    ~OutputStore();
    OutputStore(const OutputStore&) = delete;
    OutputStore& operator=(const OutputStore&) = delete;

    /// Bytes of text held in memory before blocks are spilled, in this store's pool; at least
    /// one block.
    void setMemoryLimit(qint64 bytes);
    const std::shared_ptr<OutputPool>& pool() const { return m_pool; }

    /// Adds UTF-8 text at the end; while the pool is full, only what fits in its memory limit
    /// (all of a report line).
    void append(QByteArrayView text, OutputKind kind);

    /// Forgets all output and removes the spill file.
    void clear();

    /// Keeps standard output as the script wrote it, where its text differs: bytes are those
    /// of the standard output appended next. From the first call on, every piece of standard
    /// output comes with its bytes.
    void appendVerbatim(QByteArrayView bytes);
    /// Where the standard output kept as written starts, and its bytes; -1 and null while all
    /// of it is as written.
    qint64 verbatimFrom() const { return m_verbatimFrom; }
    const OutputStore* verbatim() const { return m_verbatim.get(); }

    /// For output that is done: the partly filled last block moves into memory of its size, as
    /// blocks are mapped from the system one by one and many small outputs would run short of
    /// mappings. Appending again brings back a whole block.
    void squeeze();

    qint64 size() const { return m_size; }
    /// Lines, counting the (possibly empty) line after the last line break.
    qint64 lineCount() const { return m_lines; }
    qint64 lineStart(qint64 line) const;
    /// Where the line's text ends, before its line break.
    qint64 lineEnd(qint64 line) const;
    /// The line holding the byte at offset (the last line for the end).
    qint64 lineOf(qint64 offset) const;
    /// Bytes in the longest line seen, line break excluded.
    qint64 longestLine() const { return m_longest; }

    /// A copy of the bytes from..to.
    QByteArray bytes(qint64 from, qint64 to) const;
    char byteAt(qint64 offset) const;

    /// Calls visit(const char*, qint64 length) for each stored piece of from..to, in order;
    /// stops early when visit returns false.
    template <typename Visit> void visit(qint64 from, qint64 to, Visit visit) const
    {
        while (from < to) {
            const qint64 block = from / BlockSize;
            const qint64 inBlock = from % BlockSize;
            const qint64 length = std::min(to - from, BlockSize - inBlock);
            const BlockRef data = blockData(block);
            if (!visit(data.bytes + inBlock, length))
                return;
            from += length;
        }
    }

    /// What is stored now, for reading on another thread.
    OutputSnapshot snapshot() const;

    /// The runs of error output and report lines that meet from..to, clipped to it.
    QList<Run> runs(qint64 from, qint64 to) const;
    OutputKind kindAt(qint64 offset) const;
    /// Where the first stretch of that kind (not standard output) starts; -1 when none.
    qint64 firstOf(OutputKind kind) const;

    /// Blocks held in memory; whether some are in the pool's spill file.
    qint64 blocksInMemory() const { return m_inMemory; }
    bool isSpilled() const { return m_spilledBytes > 0; }

private:
    friend class OutputPool;
    struct Group;
    // A block's bytes; keep holds a spilled block's mapping while they are read.
    struct BlockRef {
        std::shared_ptr<const char> keep;
        const char* bytes;
    };
    BlockRef blockData(qint64 block) const;
    void startLine(qint64 offset);
    void closeGroup(qint64 nextStart);
    qint64 scanLines(qint64 from, qint64 to, qint64 count) const;
    // Text bytes of a block.
    qint64 blockLength(qint64 block) const;
    // Sends the oldest block held in memory to the spill file, a partly filled last one only
    // when asked; false when there is none or it cannot be written.
    bool spillOldest(bool partlyFilled);
    // Brings a spilled or squeezed, partly filled last block back as a whole one for appending.
    void reviveLastBlock();

    std::shared_ptr<OutputPool> m_pool;
    std::vector<std::shared_ptr<char>> m_blocks; // null once spilled
    std::vector<qint64> m_spilledAt;             // where a spilled block is in the pool's file
    qint64 m_size = 0;
    qint64 m_inMemory = 0;
    qint64 m_firstInMemory = 0; // blocks before it went to the spill file
    qint64 m_spilledBytes = 0;  // space this store takes in the spill file
    bool m_squeezed = false;    // the last block is held in memory of its length only
    qint64 m_prepared = 0;      // bytes of the last block whose pages are in place

    // Line starts in groups of 64 lines: the group's start and, unless its lines are short
    // enough to be found by scanning, the distances of the others from it.
    SlicedList<Group, 14> m_groups;
    SlicedList<quint16, 16> m_nearStarts;
    SlicedList<qint64, 13> m_farStarts;
    qint64 m_open[64] = {}; // the starts of the group being filled
    int m_openCount = 0;
    qint64 m_lines = 0;
    qint64 m_longest = 0;

    SlicedList<Run, 12> m_runs;

    std::unique_ptr<OutputStore> m_verbatim;
    qint64 m_verbatimFrom = -1;

    // Spilled blocks mapped back, the most recently read last.
    struct Mapping {
        qint64 block;
        std::shared_ptr<const char> data;
    };
    mutable QMutex m_mapLock;
    mutable std::vector<Mapping> m_mapped;
};

} // namespace korvex
