#include "output/OutputStore.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace korvex {

namespace {

constexpr int GroupLines = 64;
constexpr int GroupShift = 6;
// A group whose lines fit in this many bytes is searched instead of keeping its starts.
constexpr qint64 ScanLimit = 4096;
// Spilled blocks kept mapped at once.
constexpr std::size_t MappedBlocks = 16;
const QString SpillPrefix = QStringLiteral("korvex-output-");
const QString SpillSuffix = QStringLiteral(".spill");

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

// A spilled block mapped back, or read into memory of its own where it cannot be mapped.
std::shared_ptr<const char> ReadSpilled(int fd, qint64 block)
{
    const qint64 offset = block * OutputStore::BlockSize;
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

bool WriteAll(int fd, const char* data, qint64 length, qint64 offset)
{
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, data, std::size_t(length), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= n;
        offset += n;
    }
    return true;
}

} // namespace

struct OutputStore::Group {
    qint64 base = 0;
    quint32 index = 0; // in units of GroupLines - 1 starts
    unsigned char kind = Scan;
};

OutputStore::OutputStore(const QString& spillFolder, qint64 memoryLimit)
    : m_spillFolder(spillFolder), m_memoryLimit(std::max(memoryLimit, BlockSize))
{
    startLine(0);
}

OutputStore::~OutputStore() { clear(); }

void OutputStore::setMemoryLimit(qint64 bytes)
{
    m_memoryLimit = std::max(bytes, BlockSize);
    spillBlocks();
}

void OutputStore::clear()
{
    {
        QMutexLocker lock(&m_mapLock);
        m_mapped.clear();
    }
    m_blocks.clear();
    removeSpillFile();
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
    startLine(0);
}

void OutputStore::append(QByteArrayView text, OutputKind kind)
{
    if (text.isEmpty())
        return;
    if (kind != OutputKind::Standard) {
        if (!m_runs.isEmpty() && m_runs.last().kind == kind &&
            m_runs.last().start + m_runs.last().length == m_size)
            m_runs.last().length += text.size();
        else
            m_runs.append({m_size, text.size(), kind});
    }
    const char* p = text.data();
    qint64 left = text.size();
    while (left > 0) {
        const qint64 inBlock = m_size % BlockSize;
        if (inBlock == 0) {
            m_blocks.push_back(NewBlock());
            ++m_inMemory;
        }
        const qint64 length = std::min(left, BlockSize - inBlock);
        char* block = m_blocks.back().get();
        std::memcpy(block + inBlock, p, std::size_t(length));
        // Line starts are found in the copy just made, which is still in the cache.
        const char* from = block + inBlock;
        const char* end = from + length;
        const qint64 offset = m_size - inBlock;
        for (;;) {
            // Short lines are scanned byte by byte, as a call per line would cost more.
            const char* lineBreak = from;
            const char* near = std::min(from + 16, end);
            while (lineBreak < near && *lineBreak != '\n')
                ++lineBreak;
            if (lineBreak == near && near < end) {
                const void* found = std::memchr(near, '\n', std::size_t(end - near));
                lineBreak = found ? static_cast<const char*>(found) : end;
            }
            if (lineBreak == end)
                break;
            const qint64 at = offset + (lineBreak - block);
            m_longest = std::max(m_longest, at - m_open[m_openCount - 1]);
            startLine(at + 1);
            from = lineBreak + 1;
        }
        p += length;
        left -= length;
        m_size += length;
    }
    m_longest = std::max(m_longest, m_size - m_open[m_openCount - 1]);
    spillBlocks();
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
    const std::shared_ptr<const char> data = ReadSpilled(m_spillFd, block);
    m_mapped.push_back({block, data});
    if (m_mapped.size() > MappedBlocks)
        m_mapped.erase(m_mapped.begin());
    return {data, data.get()};
}

// Full blocks beyond the limit go to the spill file, the oldest first; a block that cannot
// be written stays in memory, as output is never dropped.
void OutputStore::spillBlocks()
{
    if (m_spillFolder.isEmpty())
        return;
    const qint64 full = m_size / BlockSize;
    while (m_inMemory * BlockSize > m_memoryLimit && m_firstInMemory < full) {
        if (m_spillFd < 0 && !openSpillFile())
            return;
        std::shared_ptr<char>& block = m_blocks[std::size_t(m_firstInMemory)];
        if (!WriteAll(m_spillFd, block.get(), BlockSize, m_firstInMemory * BlockSize))
            return;
        block.reset();
        --m_inMemory;
        ++m_firstInMemory;
    }
}

bool OutputStore::openSpillFile()
{
    static std::atomic<int> counter{0};
    if (!QDir().mkpath(m_spillFolder))
        return false;
    const QString path = QDir(m_spillFolder)
                             .filePath(SpillPrefix + QString::number(::getpid()) + u'-' +
                                       QString::number(++counter) + SpillSuffix);
    m_spillFd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_spillFd < 0)
        return false;
    m_spillPath = path;
    return true;
}

void OutputStore::removeSpillFile()
{
    if (m_spillFd >= 0)
        ::close(std::exchange(m_spillFd, -1));
    if (!m_spillPath.isEmpty())
        QFile::remove(std::exchange(m_spillPath, QString()));
}

OutputSnapshot OutputStore::snapshot() const
{
    std::vector<std::shared_ptr<const char>> blocks(m_blocks.begin(), m_blocks.end());
    return {m_size, std::move(blocks),
            m_spillFd >= 0 ? ::fcntl(m_spillFd, F_DUPFD_CLOEXEC, 0) : -1};
}

OutputSnapshot::OutputSnapshot(qint64 size, std::vector<std::shared_ptr<const char>> blocks,
                               int spillFd)
    : m_size(size), m_blocks(std::move(blocks)), m_spillFd(spillFd)
{
}

OutputSnapshot::~OutputSnapshot()
{
    if (m_spillFd >= 0)
        ::close(m_spillFd);
}

OutputSnapshot::OutputSnapshot(OutputSnapshot&& other) noexcept
    : m_size(other.m_size), m_blocks(std::move(other.m_blocks)),
      m_spillFd(std::exchange(other.m_spillFd, -1))
{
}

OutputSnapshot& OutputSnapshot::operator=(OutputSnapshot&& other) noexcept
{
    if (this != &other) {
        if (m_spillFd >= 0)
            ::close(m_spillFd);
        m_size = other.m_size;
        m_blocks = std::move(other.m_blocks);
        m_spillFd = std::exchange(other.m_spillFd, -1);
    }
    return *this;
}

std::shared_ptr<const char> OutputSnapshot::block(qint64 index) const
{
    if (const auto& data = m_blocks[std::size_t(index)])
        return data;
    return ReadSpilled(m_spillFd, index);
}

void OutputStore::removeStaleSpillFiles(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({SpillPrefix + u'*' + SpillSuffix}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        bool ok = false;
        const qint64 pid = name.mid(SpillPrefix.size()).section(u'-', 0, 0).toLongLong(&ok);
        if (!ok || pid == ::getpid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(dir.filePath(name));
    }
}

} // namespace korvex
