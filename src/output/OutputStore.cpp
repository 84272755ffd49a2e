// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OutputStore.h"

#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "text/StringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace korvex {

namespace {

constexpr int GroupLines = 64;
constexpr int GroupShift = 6;
// A group whose lines fit in this many bytes is searched instead of keeping its starts.
constexpr qint64 ScanLimit = 4096;
// Spilled blocks kept mapped at once.
constexpr std::size_t MappedBlocks = 16;
// Memory kept free for report lines once the pool is full.
constexpr qint64 ReportRoom = 4096;
// Names tried for a spill file where the file system has no unnamed files.
constexpr int SpillNameAttempts = 100;
// The pages of a block are brought in this many bytes at a time, ahead of the text: one call
// costs far less than a fault per page.
constexpr qint64 PrepareStep = 128 * 1024;

constexpr quint64 Ones = 0x0101010101010101ULL;
constexpr quint64 Low7 = 0x7F7F7F7F7F7F7F7FULL;

// Calls found(index) for each line break in bytes[0, length), in order. Eight bytes are looked
// at together, as short lines are common and a call per line would cost more.
template <typename Found> void ForEachLineBreak(const char* bytes, qint64 length, Found found)
{
    qint64 i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        if constexpr (std::endian::native == std::endian::big)
            word = std::byteswap(word);
        const quint64 x = word ^ (Ones * '\n');
        // The high bit of each byte of x that is zero, and only of those.
        quint64 breaks = ~(((x & Low7) + Low7) | x | Low7);
        while (breaks != 0) {
            found(i + (std::countr_zero(breaks) >> 3));
            breaks &= breaks - 1;
        }
    }
    for (; i < length; ++i) {
        if (bytes[i] == '\n')
            found(i);
    }
}

enum GroupKind : unsigned char { Scan, Near, Far };

void FreeBlock(const char* block)
{
    ::munmap(const_cast<char*>(block), std::size_t(OutputStore::BlockSize));
}

// Blocks come straight from the system, so that a freed block goes back to it at once.
std::shared_ptr<char> NewBlock()
{
    void* p = ::mmap(nullptr, std::size_t(OutputStore::BlockSize), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return {static_cast<char*>(p), FreeBlock};
}

// A spilled block mapped back, or read into memory of its own where it cannot be mapped. A
// partly filled block may end early in the file; only its text is ever read.
std::shared_ptr<const char> ReadSpilled(int fd, qint64 offset)
{
    void* mapped =
        ::mmap(nullptr, std::size_t(OutputStore::BlockSize), PROT_READ, MAP_SHARED, fd, offset);
    if (mapped != MAP_FAILED)
        return {static_cast<const char*>(mapped), FreeBlock};
    std::shared_ptr<char[]> copy(new char[std::size_t(OutputStore::BlockSize)]());
    qint64 done = 0;
    while (done < OutputStore::BlockSize) {
        const ssize_t n = ::pread(fd, copy.get() + done, std::size_t(OutputStore::BlockSize - done),
                                  offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return std::shared_ptr<const char>(copy, copy.get());
}

// Space a block of length bytes takes in the spill file: whole pages, as blocks are mapped
// from where they start.
qint64 SpillSpace(qint64 length)
{
    static const qint64 page = std::max<qint64>(::sysconf(_SC_PAGESIZE), 4096);
    return (length + page - 1) / page * page;
}

// The spill folder, created for the user alone when missing; -1 when it is no folder of the
// user's own, as a file in it could then be read or replaced by someone else.
int OpenOwnFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).path());
    ::mkdir(path.constData(), 0700);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() ||
        ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A file in the folder that has no name: nothing can be planted in its place, and it goes with
// the process. Where the file system cannot make one, the file is named unforeseeably, never
// through a link, and its name removed at once.
int OpenUnnamedFile(int folder)
{
    const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    for (int attempt = 0; attempt < SpillNameAttempts; ++attempt) {
        const QByteArray name =
            ".korvex-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        const int named = ::openat(folder, name.constData(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (named >= 0) {
            ::unlinkat(folder, name.constData(), 0);
            return named;
        }
        if (errno != EEXIST)
            break;
    }
    return -1;
}

} // namespace

struct OutputStore::Group {
    qint64 base = 0;
    quint32 index = 0; // in units of GroupLines - 1 starts
    unsigned char kind = Scan;
};

OutputPool::OutputPool(const QString& spillFolder, qint64 memoryLimit, SpillReserve reserve)
    : m_spillFolder(spillFolder), m_memoryLimit(std::max(memoryLimit, OutputStore::BlockSize)),
      m_reserve(reserve)
{
}

OutputPool::~OutputPool()
{
    if (m_spillFd >= 0)
        ::close(m_spillFd);
}

void OutputPool::setMemoryLimit(qint64 bytes)
{
    m_memoryLimit = std::max(bytes, OutputStore::BlockSize);
    m_full = false;
    spill(nullptr);
}

qint64 OutputPool::spillFileSize() const
{
    struct stat st {};
    return m_spillFd >= 0 && ::fstat(m_spillFd, &st) == 0 ? qint64(st.st_size) : 0;
}

void OutputPool::add(OutputStore* store) { m_stores.push_back(store); }

void OutputPool::remove(OutputStore* store) { std::erase(m_stores, store); }

void OutputPool::spill(const OutputStore* appending, qint64 incoming)
{
    if (m_spillFolder.isEmpty() || m_refused || m_full)
        return;
    const qint64 target = m_memoryLimit - incoming;
    for (OutputStore* store : m_stores) {
        // The last block of the store appended to is still being filled.
        const bool partlyFilled = store != appending;
        while (m_inMemory > target && store->spillOldest(partlyFilled)) {
        }
        if (m_inMemory <= target || m_full)
            return;
    }
    // What cannot go yet, as it is still being filled, has to go soon: a disk without room for
    // it ends output now, while the memory still holds what comes.
    if (m_spillFd >= 0 || openSpillFile())
        m_full = !hasRoomFor(OutputStore::BlockSize);
}

bool OutputPool::openSpillFile()
{
    const int folder = OpenOwnFolder(m_spillFolder);
    if (folder < 0) {
        m_refused = true;
        m_problem =
            FormatText(gettext("The cache folder %s is not yours alone, so output is kept in "
                               "memory only."),
                       {m_spillFolder});
        return false;
    }
    m_spillFd = OpenUnnamedFile(folder);
    ::close(folder);
    return m_spillFd >= 0;
}

bool OutputPool::hasRoomFor(qint64 length) const
{
    struct statvfs st {};
    if (::fstatvfs(m_spillFd, &st) != 0)
        return true;
    const quint64 size = quint64(st.f_blocks) * st.f_frsize;
    const quint64 free = quint64(st.f_bavail) * st.f_frsize;
    const quint64 reserve =
        std::max(quint64(m_reserve.bytes), size / 100 * quint64(m_reserve.percent));
    return free >= reserve + quint64(SpillSpace(length));
}

qint64 OutputPool::write(const char* data, qint64 length)
{
    if (m_spillFd < 0 && !openSpillFile())
        return -1;
    if (!hasRoomFor(length)) {
        m_full = true;
        return -1;
    }
    if (!WriteAllAt(m_spillFd, QByteArrayView(data, length), m_fileEnd)) {
        // A disk that filled up meanwhile is full all the same.
        m_full = errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
        return -1;
    }
    const qint64 at = m_fileEnd;
    m_fileEnd += SpillSpace(length);
    m_spilled += SpillSpace(length);
    return at;
}

void OutputPool::released(qint64 spilledBytes)
{
    m_full = false;
    m_spilled -= spilledBytes;
    if (m_spilled > 0 || m_spillFd < 0)
        return;
    ::close(std::exchange(m_spillFd, -1));
    m_fileEnd = 0;
}

OutputStore::OutputStore(const QString& spillFolder, qint64 memoryLimit)
    : OutputStore(std::make_shared<OutputPool>(spillFolder, memoryLimit))
{
}

OutputStore::OutputStore(std::shared_ptr<OutputPool> pool) : m_pool(std::move(pool))
{
    m_pool->add(this);
    startLine(0);
}

OutputStore::~OutputStore()
{
    clear();
    m_pool->remove(this);
}

void OutputStore::setMemoryLimit(qint64 bytes) { m_pool->setMemoryLimit(bytes); }

void OutputStore::clear()
{
    {
        QMutexLocker lock(&m_mapLock);
        m_mapped.clear();
    }
    for (qint64 block = m_firstInMemory; block < qint64(m_blocks.size()); ++block) {
        if (m_blocks[std::size_t(block)])
            m_pool->m_inMemory -= blockLength(block);
    }
    m_blocks.clear();
    m_spilledAt.clear();
    m_squeezed = false;
    m_pool->released(std::exchange(m_spilledBytes, 0));
    m_size = 0;
    m_inMemory = 0;
    m_firstInMemory = 0;
    m_groups.clear();
    m_nearStarts.clear();
    m_farStarts.clear();
    m_openCount = 0;
    m_lines = 0;
    m_longest = 0;
    m_runs.clear();
    m_verbatim.reset();
    m_verbatimFrom = -1;
    startLine(0);
}

void OutputStore::appendVerbatim(QByteArrayView bytes)
{
    if (!m_verbatim) {
        m_verbatim = std::make_unique<OutputStore>(m_pool);
        m_verbatimFrom = m_size;
    }
    m_verbatim->append(bytes, OutputKind::Standard);
}

void OutputStore::append(QByteArrayView text, OutputKind kind)
{
    const qint64 start = m_size;
    const char* p = text.data();
    qint64 left = text.size();
    while (left > 0) {
        const qint64 inBlock = m_size % BlockSize;
        qint64 length = std::min(left, BlockSize - inBlock);
        if (inBlock != 0 && (!m_blocks.back() || m_squeezed))
            reviveLastBlock();
        // Room is made before the copy, so that the limit holds also when none can be made;
        // output leaves room for the report lines that may follow it.
        const bool report = kind == OutputKind::Report || kind == OutputKind::Failure;
        const qint64 reserve = report ? 0 : ReportRoom;
        if (m_pool->m_inMemory + length + reserve > m_pool->m_memoryLimit) {
            m_pool->spill(this, length + reserve);
            if (m_pool->m_full && reserve > 0) {
                length = std::min(length, m_pool->m_memoryLimit - reserve - m_pool->m_inMemory);
                if (length <= 0)
                    break;
            }
        }
        if (inBlock == 0) {
            m_blocks.push_back(NewBlock());
            m_spilledAt.push_back(-1);
            ++m_inMemory;
            m_prepared = 0;
        }
        char* block = m_blocks.back().get();
        if (inBlock + length > m_prepared) {
            const qint64 upTo = std::min(
                (inBlock + length + PrepareStep - 1) / PrepareStep * PrepareStep, BlockSize);
            // Where the system cannot, the pages come in one by one as they are written.
            ::madvise(block + m_prepared, std::size_t(upTo - m_prepared), MADV_POPULATE_WRITE);
            m_prepared = upTo;
        }
        std::memcpy(block + inBlock, p, std::size_t(length));
        // Line starts are found in the copy just made, which is still in the cache. The counts
        // stay in locals meanwhile, as every store into m_open might otherwise change them.
        const qint64 next = m_size + 1; // the start of a line after a break at index 0
        qint64 longest = m_longest;
        qint64 lines = m_lines;
        int open = m_openCount;
        ForEachLineBreak(block + inBlock, length, [&](qint64 index) {
            const qint64 begin = next + index;
            longest = std::max(longest, begin - 1 - m_open[open - 1]);
            if (open == GroupLines) {
                closeGroup(begin);
                open = 0;
            }
            m_open[open++] = begin;
            ++lines;
        });
        m_longest = longest;
        m_lines = lines;
        m_openCount = open;
        p += length;
        left -= length;
        m_size += length;
        m_pool->m_inMemory += length;
    }
    const qint64 added = m_size - start;
    if (added == 0)
        return;
    if (kind != OutputKind::Standard) {
        if (!m_runs.isEmpty() && m_runs.last().kind == kind &&
            m_runs.last().start + m_runs.last().length == start)
            m_runs.last().length += added;
        else
            m_runs.append({start, added, kind});
    }
    m_longest = std::max(m_longest, m_size - m_open[m_openCount - 1]);
}

void OutputStore::startLine(qint64 offset)
{
    if (m_openCount == GroupLines)
        closeGroup(offset);
    m_open[m_openCount++] = offset;
    ++m_lines;
}

void OutputStore::closeGroup(qint64 nextStart)
{
    Group group;
    group.base = m_open[0];
    const qint64 last = m_open[GroupLines - 1] - group.base;
    if (nextStart - group.base <= ScanLimit) {
        group.kind = Scan;
    } else if (last <= 0xFFFF) {
        group.kind = Near;
        group.index = quint32(m_nearStarts.size() / (GroupLines - 1));
        for (int i = 1; i < GroupLines; ++i)
            m_nearStarts.append(quint16(m_open[i] - group.base));
    } else {
        group.kind = Far;
        group.index = quint32(m_farStarts.size() / (GroupLines - 1));
        for (int i = 1; i < GroupLines; ++i)
            m_farStarts.append(m_open[i]);
    }
    m_groups.append(group);
    m_openCount = 0;
}

// The offset after the count-th line break from `from` on, which lies before `to`.
qint64 OutputStore::scanLines(qint64 from, qint64 to, qint64 count) const
{
    qint64 result = from;
    qint64 pieceStart = from; // a group's lines may run on into the next block
    visit(from, to, [&](const char* piece, qint64 length) {
        const char* p = piece;
        const char* end = piece + length;
        while (count > 0) {
            const void* found = std::memchr(p, '\n', std::size_t(end - p));
            if (!found) {
                pieceStart += length;
                return true;
            }
            p = static_cast<const char*>(found) + 1;
            --count;
        }
        result = pieceStart + (p - piece);
        return false;
    });
    return result;
}

qint64 OutputStore::lineStart(qint64 line) const
{
    const qint64 g = line >> GroupShift;
    const int i = int(line & (GroupLines - 1));
    if (g == m_groups.size())
        return m_open[i];
    const Group& group = m_groups[g];
    if (i == 0)
        return group.base;
    const qint64 at = qint64(group.index) * (GroupLines - 1) + i - 1;
    switch (group.kind) {
    case Near:
        return group.base + m_nearStarts[at];
    case Far:
        return m_farStarts[at];
    default: {
        const qint64 next = g + 1 < m_groups.size() ? m_groups[g + 1].base : m_open[0];
        return scanLines(group.base, next, i);
    }
    }
}

qint64 OutputStore::lineEnd(qint64 line) const
{
    return line + 1 < m_lines ? lineStart(line + 1) - 1 : m_size;
}

qint64 OutputStore::lineOf(qint64 offset) const
{
    qint64 first = 0; // the first line of the group holding offset
    qint64 count = m_openCount;
    if (m_openCount == 0 || offset < m_open[0]) {
        qint64 low = 0;
        qint64 high = m_groups.size() - 1;
        while (low < high) {
            const qint64 mid = (low + high + 1) / 2;
            if (m_groups[mid].base <= offset)
                low = mid;
            else
                high = mid - 1;
        }
        first = low << GroupShift;
        count = GroupLines;
        if (m_groups[low].kind == Scan) {
            qint64 breaks = 0;
            visit(m_groups[low].base, offset, [&](const char* piece, qint64 length) {
                breaks += std::count(piece, piece + length, '\n');
                return true;
            });
            return first + breaks;
        }
    } else {
        first = m_groups.size() << GroupShift;
    }
    qint64 line = first;
    while (line + 1 < first + count && lineStart(line + 1) <= offset)
        ++line;
    return line;
}

QByteArray OutputStore::bytes(qint64 from, qint64 to) const
{
    from = std::clamp<qint64>(from, 0, m_size);
    to = std::clamp<qint64>(to, from, m_size);
    QByteArray result;
    result.reserve(to - from);
    visit(from, to, [&](const char* piece, qint64 length) {
        result.append(piece, length);
        return true;
    });
    return result;
}

char OutputStore::byteAt(qint64 offset) const
{
    return blockData(offset / BlockSize).bytes[offset % BlockSize];
}

QList<OutputStore::Run> OutputStore::runs(qint64 from, qint64 to) const
{
    QList<Run> result;
    qint64 low = 0;
    qint64 high = m_runs.size();
    while (low < high) {
        const qint64 mid = (low + high) / 2;
        if (m_runs[mid].start + m_runs[mid].length <= from)
            low = mid + 1;
        else
            high = mid;
    }
    for (qint64 i = low; i < m_runs.size() && m_runs[i].start < to; ++i) {
        const qint64 start = std::max(m_runs[i].start, from);
        const qint64 end = std::min(m_runs[i].start + m_runs[i].length, to);
        result.append({start, end - start, m_runs[i].kind});
    }
    return result;
}

OutputKind OutputStore::kindAt(qint64 offset) const
{
    const QList<Run> found = runs(offset, offset + 1);
    return found.isEmpty() ? OutputKind::Standard : found.first().kind;
}

qint64 OutputStore::firstOf(OutputKind kind) const
{
    for (qint64 i = 0; i < m_runs.size(); ++i) {
        if (m_runs[i].kind == kind)
            return m_runs[i].start;
    }
    return -1;
}

OutputStore::BlockRef OutputStore::blockData(qint64 block) const
{
    if (const auto& data = m_blocks[std::size_t(block)])
        return {data, data.get()};
    QMutexLocker lock(&m_mapLock);
    const auto found = std::find_if(m_mapped.begin(), m_mapped.end(),
                                    [block](const Mapping& m) { return m.block == block; });
    if (found != m_mapped.end()) {
        std::rotate(found, found + 1, m_mapped.end());
        return {m_mapped.back().data, m_mapped.back().data.get()};
    }
    const std::shared_ptr<const char> data =
        ReadSpilled(m_pool->m_spillFd, m_spilledAt[std::size_t(block)]);
    m_mapped.push_back({block, data});
    if (m_mapped.size() > MappedBlocks)
        m_mapped.erase(m_mapped.begin());
    return {data, data.get()};
}

qint64 OutputStore::blockLength(qint64 block) const
{
    return std::min(BlockSize, m_size - block * BlockSize);
}

// A block that cannot be written stays in memory, as output is never dropped.
bool OutputStore::spillOldest(bool partlyFilled)
{
    if (m_firstInMemory >= qint64(m_blocks.size()))
        return false;
    const qint64 length = blockLength(m_firstInMemory);
    if (length < BlockSize && !partlyFilled)
        return false;
    std::shared_ptr<char>& block = m_blocks[std::size_t(m_firstInMemory)];
    const qint64 at = m_pool->write(block.get(), length);
    if (at < 0)
        return false;
    m_spilledAt[std::size_t(m_firstInMemory)] = at;
    m_spilledBytes += SpillSpace(length);
    block.reset();
    m_pool->m_inMemory -= length;
    --m_inMemory;
    ++m_firstInMemory;
    return true;
}

void OutputStore::reviveLastBlock()
{
    const qint64 last = qint64(m_blocks.size()) - 1;
    std::shared_ptr<char> block = NewBlock();
    std::memcpy(block.get(), blockData(last).bytes, std::size_t(blockLength(last)));
    if (!m_blocks.back()) {
        {
            QMutexLocker lock(&m_mapLock);
            std::erase_if(m_mapped, [last](const Mapping& m) { return m.block == last; });
        }
        m_spilledAt.back() = -1;
        m_pool->m_inMemory += blockLength(last);
        ++m_inMemory;
        m_firstInMemory = last;
    }
    m_blocks.back() = std::move(block);
    m_squeezed = false;
    m_prepared = 0;
}

void OutputStore::squeeze()
{
    if (m_verbatim)
        m_verbatim->squeeze();
    const qint64 length = m_size % BlockSize;
    if (length == 0 || !m_blocks.back() || m_squeezed)
        return;
    std::shared_ptr<char> copy(new char[std::size_t(length)], std::default_delete<char[]>());
    std::memcpy(copy.get(), m_blocks.back().get(), std::size_t(length));
    m_blocks.back() = std::move(copy);
    m_squeezed = true;
}

OutputSnapshot OutputStore::snapshot() const
{
    std::vector<std::shared_ptr<const char>> blocks(m_blocks.begin(), m_blocks.end());
    const int fd = m_pool->m_spillFd;
    return {m_size, std::move(blocks), m_spilledAt, fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1};
}

OutputSnapshot::OutputSnapshot(qint64 size, std::vector<std::shared_ptr<const char>> blocks,
                               std::vector<qint64> spilledAt, int spillFd)
    : m_size(size), m_blocks(std::move(blocks)), m_spilledAt(std::move(spilledAt)),
      m_spillFd(spillFd)
{
}

OutputSnapshot::~OutputSnapshot()
{
    if (m_spillFd >= 0)
        ::close(m_spillFd);
}

OutputSnapshot::OutputSnapshot(OutputSnapshot&& other) noexcept
    : m_size(other.m_size), m_blocks(std::move(other.m_blocks)),
      m_spilledAt(std::move(other.m_spilledAt)), m_spillFd(std::exchange(other.m_spillFd, -1))
{
}

OutputSnapshot& OutputSnapshot::operator=(OutputSnapshot&& other) noexcept
{
    if (this != &other) {
        if (m_spillFd >= 0)
            ::close(m_spillFd);
        m_size = other.m_size;
        m_blocks = std::move(other.m_blocks);
        m_spilledAt = std::move(other.m_spilledAt);
        m_spillFd = std::exchange(other.m_spillFd, -1);
    }
    return *this;
}

std::shared_ptr<const char> OutputSnapshot::block(qint64 index) const
{
    if (const auto& data = m_blocks[std::size_t(index)])
        return data;
    return ReadSpilled(m_spillFd, m_spilledAt[std::size_t(index)]);
}

} // namespace korvex
