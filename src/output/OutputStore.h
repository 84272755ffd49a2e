#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>
#include <vector>

namespace korvex {

/// What a stretch of output is: the script's standard or error output, or a report line.
enum class OutputKind : unsigned char { Standard, Error, Report };

/// A growing list of small items kept in slices of 2^Shift items, so that growing never
/// copies what is stored.
template <typename T, int Shift> class SlicedList {
public:
    qint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    void append(const T& item)
    {
        if ((m_size & Mask) == 0 && (m_size >> Shift) == qint64(m_slices.size()))
            m_slices.push_back(std::make_unique<T[]>(std::size_t(1) << Shift));
        m_slices[std::size_t(m_size >> Shift)][std::size_t(m_size & Mask)] = item;
        ++m_size;
    }

    T& operator[](qint64 i) { return m_slices[std::size_t(i >> Shift)][std::size_t(i & Mask)]; }
    const T& operator[](qint64 i) const
    {
        return m_slices[std::size_t(i >> Shift)][std::size_t(i & Mask)];
    }
    T& last() { return (*this)[m_size - 1]; }

    void clear()
    {
        m_slices.clear();
        m_size = 0;
    }

private:
    static constexpr qint64 Mask = (qint64(1) << Shift) - 1;
    std::vector<std::unique_ptr<T[]>> m_slices;
    qint64 m_size = 0;
};

/// The output stored up to a moment, readable from any thread while more is appended, spilled or
/// cleared: it keeps the blocks it needs alive and the spill file open.
class OutputSnapshot {
public:
    OutputSnapshot() = default;
    OutputSnapshot(qint64 size, std::vector<std::shared_ptr<const char>> blocks, int spillFd);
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
    int m_spillFd = -1;
};

/// A script's output as it came: UTF-8 text in append-only blocks of 1 MiB that never move, an
/// index of where each line starts, and the stretches that are not standard output as runs.
/// Blocks beyond the memory limit go to a file in the spill folder and are mapped back when
/// read. Appending is for one thread; reading may happen from others while nothing appends.
class OutputStore {
public:
    static constexpr qint64 BlockSize = qint64(1) << 20;
    static constexpr qint64 DefaultMemoryLimit = qint64(256) << 20;

    struct Run {
        qint64 start = 0;
        qint64 length = 0;
        OutputKind kind = OutputKind::Standard;
    };

    /// Without a spill folder, all output stays in memory.
    explicit OutputStore(const QString& spillFolder = {}, qint64 memoryLimit = DefaultMemoryLimit);
    ~OutputStore();
    OutputStore(const OutputStore&) = delete;
    OutputStore& operator=(const OutputStore&) = delete;

    /// Bytes of text held in memory before blocks are spilled; at least one block.
    void setMemoryLimit(qint64 bytes);

    /// Adds UTF-8 text at the end.
    void append(QByteArrayView text, OutputKind kind);

    /// Forgets all output and removes the spill file.
    void clear();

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

    /// Blocks held in memory, and the spill file (empty when nothing was spilled).
    qint64 blocksInMemory() const { return m_inMemory; }
    QString spillPath() const { return m_spillPath; }

    /// Removes spill files that processes which are gone left in folder.
    static void removeStaleSpillFiles(const QString& folder);

private:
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
    void spillBlocks();
    bool openSpillFile();
    void removeSpillFile();

    QString m_spillFolder;
    qint64 m_memoryLimit;
    std::vector<std::shared_ptr<char>> m_blocks; // null once spilled
    qint64 m_size = 0;
    qint64 m_inMemory = 0;
    qint64 m_firstInMemory = 0; // blocks before it went to the spill file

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

    QString m_spillPath;
    int m_spillFd = -1;
    // Spilled blocks mapped back, the most recently read last.
    struct Mapping {
        qint64 block;
        std::shared_ptr<const char> data;
    };
    mutable QMutex m_mapLock;
    mutable std::vector<Mapping> m_mapped;
};

} // namespace korvex
