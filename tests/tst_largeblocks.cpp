#include "output/LargeBlocks.h"
#include "testutil.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace korvex;

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;
constexpr std::size_t NoLimit = std::numeric_limits<std::size_t>::max();

// Bytes of [p, p + length) that are in memory; p is page-aligned.
std::size_t ResidentBytes(const void* p, std::size_t length)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((length + page - 1) / page);
    if (mincore(const_cast<void*>(p), length, pages.data()) != 0)
        return 0;
    std::size_t resident = 0;
    for (unsigned char flags : pages)
        resident += (flags & 1) ? page : 0;
    return resident;
}

// The flags of the mapping that holds p, as /proc/self/smaps lists them.
QList<QByteArray> MappingFlags(const void* p)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> range = line.split(' ').value(0).split('-');
        if (range.size() == 2 && !line.endsWith(':')) {
            bool ok = false;
            const auto start = range[0].toULongLong(&ok, 16);
            const auto end = range[1].toULongLong(nullptr, 16);
            if (ok)
                inside = start <= address && address < end;
        } else if (inside && line.startsWith("VmFlags:")) {
            return line.mid(8).simplified().split(' ');
        }
    }
    return {};
}

// Prepares until there is nothing more to do; false when that never came.
bool PrepareFully(std::size_t size, std::size_t limit)
{
    for (int slice = 0; slice < 1000; ++slice) {
        if (!PrepareLargeBlock(size, limit))
            return true;
    }
    return false;
}

} // namespace

class TestLargeBlocks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ReleaseLargeBlock(); }

    // Large blocks are mappings of their own that ask for huge pages; smaller ones are not.
    void largeBlocksAskForHugePages_data()
    {
        QTest::addColumn<qulonglong>("size");
        QTest::addColumn<bool>("huge");
        QTest::newRow("below the minimum") << qulonglong(LargeBlockMinimum - 1) << false;
        QTest::newRow("at the minimum") << qulonglong(LargeBlockMinimum) << true;
        QTest::newRow("40 MiB") << qulonglong(40 * MiB) << true;
    }

    void largeBlocksAskForHugePages()
    {
        QFETCH(qulonglong, size);
        QFETCH(bool, huge);
        if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
            QSKIP("the kernel has no transparent huge pages");
        const std::unique_ptr<char[]> block(new char[size]);
        std::memset(block.get(), 'x', size);
        QCOMPARE(MappingFlags(block.get()).contains("hg"), huge);
        QCOMPARE(block[size - 1], 'x');
    }

    // What was prepared is in memory before the block that takes it is first touched.
    void preparedBlockIsInMemory()
    {
        QVERIFY(PrepareLargeBlock(16 * MiB, NoLimit));
        QVERIFY(PrepareFully(16 * MiB, NoLimit));
        const std::unique_ptr<char[]> block(new char[16 * MiB]);
        QCOMPARE(ResidentBytes(block.get(), 16 * MiB), 16 * MiB);
    }

    // The limit bounds what a preparation faults in, in whole huge pages; a larger limit
    // later lets it go on.
    void limitBoundsThePreparation()
    {
        QVERIFY(PrepareFully(16 * MiB, 5 * MiB + 123));
        QVERIFY(PrepareFully(16 * MiB, 12 * MiB));
        const std::unique_ptr<char[]> block(new char[16 * MiB]);
        QCOMPARE(ResidentBytes(block.get(), 16 * MiB), 12 * MiB);
    }

    // Once preparing, a freed block is kept: the next, larger one starts with its pages, so
    // only its new part is fresh memory. After the release freed blocks go back at once.
    void freedBlockIsKeptUntilReleased()
    {
        PrepareLargeBlock(8 * MiB, 0);
        auto* first = new char[8 * MiB];
        std::memset(first, 'a', 8 * MiB);
        delete[] first;
        auto* second = new char[12 * MiB];
        QCOMPARE(ResidentBytes(second, 12 * MiB), 8 * MiB);
        std::memset(second, 'b', 12 * MiB);

        ReleaseLargeBlock();
        delete[] second;
        const std::unique_ptr<char[]> third(new char[12 * MiB]);
        QCOMPARE(ResidentBytes(third.get(), 12 * MiB), std::size_t{0});
    }

    // A block taken from a larger spare keeps the spare's room: freed again, it holds a grown
    // block with all its pages in memory.
    void blockKeepsTheRoomOfItsSpare()
    {
        QVERIFY(PrepareFully(24 * MiB, NoLimit));
        auto* first = new char[16 * MiB];
        std::memset(first, 'a', 16 * MiB);
        delete[] first;
        const std::unique_ptr<char[]> grown(new char[24 * MiB]);
        QCOMPARE(ResidentBytes(grown.get(), 24 * MiB), 24 * MiB);
    }

    // A small large block leaves alone a spare prepared for a much larger one.
    void spareWaitsForTheBlockItWasPreparedFor()
    {
        QVERIFY(PrepareFully(32 * MiB, NoLimit));
        const std::unique_ptr<char[]> small(new char[4 * MiB]);
        QCOMPARE(ResidentBytes(small.get(), 4 * MiB), std::size_t{0});
        const std::unique_ptr<char[]> large(new char[32 * MiB]);
        QCOMPARE(ResidentBytes(large.get(), 32 * MiB), 32 * MiB);
    }

    // Threads allocating, filling and freeing large blocks while another prepares never see
    // their contents changed.
    void threadsKeepTheirBlocks()
    {
        std::atomic<int> damaged = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t, &damaged] {
                for (int round = 0; round < 40; ++round) {
                    const std::size_t size = (1 + std::size_t(t + round) % 6) * MiB;
                    const std::vector<char> block(size, char('a' + t));
                    if (std::count(block.begin(), block.end(), char('a' + t)) !=
                        std::ptrdiff_t(size))
                        ++damaged;
                }
            });
        }
        for (int round = 0; round < 200; ++round)
            PrepareLargeBlock(std::size_t(2 + round % 5) * MiB, NoLimit);
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(damaged.load(), 0);
    }
};

KORVEX_TEST_MAIN(TestLargeBlocks)
#include "tst_largeblocks.moc"
