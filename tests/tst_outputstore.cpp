// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OutputStore.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace korvex;

namespace {

// Sizes in the rows are given in blocks, so that cuts fall on or near block borders.
constexpr qint64 Block = OutputStore::BlockSize;

// The line starts of text, found the plain way.
QList<qint64> LineStarts(const QByteArray& text)
{
    QList<qint64> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            starts.append(i + 1);
    }
    return starts;
}

// Compares every line of the store with the plain text, and finds each line from inside it.
void CheckLines(const OutputStore& store, const QByteArray& text)
{
    const QList<qint64> starts = LineStarts(text);
    QCOMPARE(store.size(), text.size());
    QCOMPARE(store.lineCount(), starts.size());
    qint64 longest = 0;
    for (qsizetype line = 0; line < starts.size(); ++line) {
        // A line ends at its newline, which it does not include; the last line ends at the end of
        // the text.
        const qint64 end = line + 1 < starts.size() ? starts[line + 1] - 1 : text.size();
        longest = std::max(longest, end - starts[line]);
        QCOMPARE(store.lineStart(line), starts[line]);
        QCOMPARE(store.lineEnd(line), end);
        // The newline itself, at end, belongs to the line it ends, and so does the middle of the
        // line.
        QCOMPARE(store.lineOf(starts[line]), line);
        QCOMPARE(store.lineOf(end), line);
        QCOMPARE(store.lineOf((starts[line] + end) / 2), line);
    }
    // The longest line is measured in bytes without its newline.
    QCOMPARE(store.longestLine(), longest);
}

// Names in folder, hidden ones too, sorted.
QStringList Entries(const QString& folder)
{
    // Hidden and system entries are listed too, so that even a dot-named spill file would show up.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// In QFileDevice::Permissions each hex digit holds the read, write and execute bits of one group
// (owner, user, group, other), so this mask keeps them all.
constexpr QFileDevice::Permissions AllPermissions(0x7777);

QList<qint64> FlatRuns(const QList<OutputStore::Run>& runs)
{
    QList<qint64> flat;
    // Each run becomes three numbers, in the same layout as the expected lists of the rows.
    for (const OutputStore::Run& run : runs)
        flat << run.start << run.length << qint64(run.kind);
    return flat;
}

} // namespace

class TestOutputStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyStoreHasOneEmptyLine()
    {
        OutputStore store;
        QCOMPARE(store.size(), 0);
        // An empty store still has one line, which starts and ends at 0, as LineStarts gives for
        // empty text.
        QCOMPARE(store.lineCount(), 1);
        QCOMPARE(store.lineStart(0), 0);
        QCOMPARE(store.lineEnd(0), 0);
        QCOMPARE(store.lineOf(0), 0);
        QCOMPARE(store.bytes(0, 0), QByteArray());
    }

    // Text arrives in pieces of every kind of cut: across block borders, inside a multi-byte
    // character, inside lines; the bytes and the lines come out as they went in.
    void appendsKeepBytesAndLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("piece");
        QTest::addColumn<qint64>("total");
        // Each line is padded with 'x' to 79 bytes plus a newline, so it is 80 bytes with
        // multi-byte characters near its start; the total ends in the middle of a line.
        QTest::newRow("80-byte lines, 64 kB pieces")
            << QByteArray("Grüße ✓ 😀 ").leftJustified(79, 'x') + '\n'
            << 65536 << 3 * Block + 77;
        // 4099 is odd while the lines take two bytes, so the pieces end alternately after "a" and
        // after the newline.
        QTest::newRow("2-byte lines, odd pieces") << QByteArray("a\n") << 4099 << 2 * Block + 3;
        // 64 such lines take 192 bytes, so a group of lines found by scanning runs across each
        // block border.
        QTest::newRow("3-byte lines, pipe-sized pieces")
            << QByteArray("ab\n") << 4096 << 3 * Block + 5;

        // Groups of short lines that reach over a block border are scanned across it.
        QTest::newRow("9-byte lines across block borders")
            << QByteArray("12345678\n") << 5000 << 3 * Block + 5;
        // 70000 appends of one newline each test the cost and the correctness of many tiny
        // appends.
        QTest::newRow("empty lines, pieces of one byte") << QByteArray("\n") << 1 << qint64(70000);
        // Each line is 300001 bytes, three per €. The first piece ends 1000003 - 3 × 300001 =
        // 100000 bytes into the fourth line, which is one byte into a €.
        QTest::newRow("long lines of 300 kB, pieces cut in characters")
            << QByteArray("€").repeated(100000) + '\n'
            << 1000003 << 4 * Block;
        QTest::newRow("lines of 5000 bytes") << QByteArray(4999, 'y') + '\n' << 12345 << 2 * Block;
        QTest::newRow("lines of 1100 bytes") << QByteArray(1099, 'z') + '\n' << 7777 << 2 * Block;
    }

    void appendsKeepBytesAndLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, piece);
        QFETCH(qint64, total);
        // The line is repeated once more than fits, then cut to total, so the last line may be
        // incomplete.
        QByteArray text = line.repeated(total / line.size() + 1).left(total);
        OutputStore store;
        // The last piece takes only what is left of the text.
        for (qsizetype at = 0; at < text.size(); at += piece)
            store.append(
                QByteArrayView(text).sliced(at, std::min<qsizetype>(piece, text.size() - at)),
                OutputKind::Standard);
        QVERIFY(store.bytes(0, store.size()) == text);
        // bytes() takes a half-open range, so border - 3 to border + 3 gives the three bytes on
        // each side of a block border.
        for (qint64 border = Block; border < text.size(); border += Block)
            QCOMPARE(store.bytes(border - 3, border + 3), text.mid(border - 3, 6));
        CheckLines(store, text);
    }

    // A line that is still being written is indexed as it grows.
    void partialLinesGrow()
    {
        OutputStore store;
        QByteArray text;
        // The empty piece must change nothing, and "f" and "g" arrive in different appends but
        // form one line.
        const QList<QByteArray> pieces{"ab", "c", "\n", "", "de\nf", "g\n\n", "h"};
        for (const QByteArray& piece : pieces) {
            store.append(piece, OutputKind::Standard);
            text += piece;
            CheckLines(store, text);
        }
        // The text "abc\nde\nfg\n\nh" has the lines abc, de, fg, an empty one and h.
        QCOMPARE(store.lineCount(), 5);
        QCOMPARE(store.bytes(store.lineStart(2), store.lineEnd(2)), QByteArray("fg"));
    }

    void runsMergeAndSplit_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<QList<qint64>>("expected"); // start, length, kind of each run
        const qint64 error = qint64(OutputKind::Error);
        const qint64 report = qint64(OutputKind::Report);
        // err1\n and err2 (4 to 13) are joined into one error run of 9 bytes; out2 splits it from
        // the error run at 17; the report line from 21 is 7 bytes.
        QTest::newRow("everything")
            << qint64(0) << qint64(40) << QList<qint64>{4, 9, error, 17, 4, error, 21, 7, report};
        // A run that reaches past the asked range is cut to it: 6 to 8 gives 2 bytes.
        QTest::newRow("inside the merged run")
            << qint64(6) << qint64(8) << QList<qint64>{6, 2, error};
        QTest::newRow("across two runs")
            << qint64(10) << qint64(19) << QList<qint64>{10, 3, error, 17, 2, error};
        // Standard output gives no run, so a range holding only standard output gives an empty
        // list.
        QTest::newRow("standard output only") << qint64(0) << qint64(4) << QList<qint64>{};
        // The error run ends at 21 where the report begins: runs of different kinds stay apart
        // even when they touch.
        QTest::newRow("error meets report")
            << qint64(20) << qint64(22) << QList<qint64>{20, 1, error, 21, 1, report};
    }

    // Error output right after error output is one run; standard output ends it; a report
    // line is a run of its own.
    void runsMergeAndSplit()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(QList<qint64>, expected);
        OutputStore store;
        store.append("out\n", OutputKind::Standard); // 0..4
        store.append("err1\n", OutputKind::Error);   // 4..9
        store.append("err2", OutputKind::Error);     // 9..13
        store.append("out2", OutputKind::Standard);  // 13..17
        store.append("err\n", OutputKind::Error);    // 17..21
        store.append("Report\n", OutputKind::Report);
        // An empty append adds no run, as the "everything" row ends with the report.
        store.append("", OutputKind::Error);
        QCOMPARE(FlatRuns(store.runs(from, to)), expected);
        QCOMPARE(store.kindAt(3), OutputKind::Standard);
        // Position 9 is the first byte of err2, the second error append, and still counts as
        // error.
        QCOMPARE(store.kindAt(9), OutputKind::Error);
        QCOMPARE(store.kindAt(21), OutputKind::Report);
    }

    void runsAcrossBlocks()
    {
        OutputStore store;
        const QByteArray chunk(300000, 'e');
        // Appends 2, 5 and 8 are standard, so the errors form four runs: 0–1, 3–4, 6–7 and 9.
        for (int i = 0; i < 10; ++i)
            store.append(chunk, i % 3 == 2 ? OutputKind::Standard : OutputKind::Error);
        const QList<OutputStore::Run> all = store.runs(0, store.size());
        QCOMPARE(all.size(), 4);
        // The second error run starts after three appends of 300000 bytes and covers two of them.
        QCOMPARE(all[1].start, 900000);
        QCOMPARE(all[1].length, 600000);
        // Ten bytes around the first block border come back as one run, not split at the border.
        QCOMPARE(FlatRuns(store.runs(Block - 5, Block + 5)),
                 (QList<qint64>{Block - 5, 10, qint64(OutputKind::Error)}));
    }

    // Beyond the memory limit full blocks go to the spill file and are read back from it;
    // emptying the store and its end remove the file. The file has no name in the folder.
    void spillsAndReadsBack()
    {
        QTemporaryDir folder;
        QByteArray text;
        // A fixed seed makes the same text on every run.
        QRandomGenerator random(7);
        // The text fills nine blocks and part of a tenth, with random line lengths, so lines are
        // cut by borders at varying places.
        for (int line = 0; text.size() < 9 * Block + 1000; ++line)
            text += QByteArray::number(line) + ' ' +
                    QByteArray(int(random.bounded(200)), char('a' + line % 26)) + '\n';
        {
            // At most three blocks may stay in memory, so full blocks go to the spill file beyond
            // that.
            OutputStore store(folder.path(), 3 * Block);
            for (qsizetype at = 0; at < text.size(); at += 70000)
                store.append(
                    QByteArrayView(text).sliced(at, std::min<qsizetype>(70000, text.size() - at)),
                    at % 3 == 0 ? OutputKind::Error : OutputKind::Standard);
            QVERIFY(store.isSpilled());
            // Ten blocks with at most three in memory leave seven full blocks in the file.
            QCOMPARE(store.pool()->spillFileSize(), 7 * Block);
            // The spill file leaves no entry in the folder even while it is in use.
            QCOMPARE(Entries(folder.path()), QStringList());
            QVERIFY(store.blocksInMemory() <= 3);
            // Read from the file, back and forth, more blocks than are kept mapped at once.
            for (int round = 0; round < 2; ++round) {
                // Reading backwards in steps of a third of a block, twice, reaches more blocks
                // than stay mapped and maps the spilled ones again.
                for (qint64 at = text.size() - 5; at > 0; at -= Block / 3)
                    QCOMPARE(store.bytes(at - 4, at + 4), text.mid(at - 4, 8));
            }
            QVERIFY(store.bytes(0, store.size()) == text);
            CheckLines(store, text);
            // The piece at 210000 starts at a multiple of three, so it was appended as error
            // output.
            QCOMPARE(store.kindAt(70000 * 3), OutputKind::Error);

            // Emptying drops the spill file; the next large append spills into a new one.
            store.clear();
            QVERIFY(!store.isSpilled());
            QCOMPARE(store.pool()->spillFileSize(), 0);
            store.append(text.left(5 * Block), OutputKind::Standard);
            QVERIFY(store.isSpilled());
            QVERIFY(store.bytes(0, store.size()) == text.left(5 * Block));
        }
        // When the store ends, the folder is still empty.
        QCOMPARE(Entries(folder.path()), QStringList());
    }

    // Stores sharing a pool keep their output together under its limit: the finished ones go
    // to the one spill file first, partly filled last blocks too, and are read back whole; an
    // output appended to again after that carries on; the file goes with the last output in it.
    void sharedPoolKeepsOneLimit()
    {
        QTemporaryDir folder;
        // One pool carries the memory limit of two blocks for all the stores that share it.
        auto pool = std::make_shared<OutputPool>(folder.path(), 2 * Block);
        std::vector<std::unique_ptr<OutputStore>> stores;
        QList<QByteArray> texts;
        for (int i = 0; i < 5; ++i) {
            QByteArray text;
            // Each text is a bit over one and a third blocks, so it has one full block and a
            // partly filled one.
            for (int line = 0; text.size() < Block + Block / 3 + i * 1000; ++line)
                text += QByteArray::number(i) + ' ' + QByteArray::number(line) + '\n';
            stores.push_back(std::make_unique<OutputStore>(pool));
            for (qsizetype at = 0; at < text.size(); at += 50000)
                stores.back()->append(
                    QByteArrayView(text).sliced(at, std::min<qsizetype>(50000, text.size() - at)),
                    i % 2 ? OutputKind::Error : OutputKind::Standard);
            texts.append(text);
            // The limit holds after each store is filled, though the five texts together are far
            // above it.
            QVERIFY(pool->bytesInMemory() <= 2 * Block);
        }
        QVERIFY(pool->spillFileSize() > 0);
        for (const auto& store : stores) {
            // Every store but the last is spilled, including its partly filled last block.
            QVERIFY(store->isSpilled() || store == stores.back());
        }
        // The oldest store keeps no block in memory.
        QCOMPARE(stores[0]->blocksInMemory(), 0);
        for (int i = 0; i < 5; ++i) {
            CheckLines(*stores[std::size_t(i)], texts[i]);
            QCOMPARE(stores[std::size_t(i)]->kindAt(texts[i].size() - 1),
                     i % 2 ? OutputKind::Error : OutputKind::Standard);
            // Odd stores hold only error output and even ones none, so the first error is at 0 or
            // missing, which gives -1.
            QCOMPARE(stores[std::size_t(i)]->firstOf(OutputKind::Error), i % 2 ? 0 : -1);
        }
        // Store 1 was spilled whole; appending to it again must carry on from its last byte.
        stores[1]->append("after\n", OutputKind::Standard);
        QVERIFY(stores[1]->bytes(0, stores[1]->size()) == texts[1] + "after\n");
        QVERIFY(pool->bytesInMemory() <= 2 * Block);

        for (auto& store : stores) {
            store.reset();
            // After each store ends, the spill file is in use exactly while some remaining store
            // is spilled.
            const bool used = std::any_of(stores.begin(), stores.end(), [](const auto& other) {
                return other && other->isSpilled();
            });
            QCOMPARE(pool->spillFileSize() > 0, used);
        }
        // With every store gone, nothing is left in the file or in memory.
        QCOMPARE(pool->spillFileSize(), 0);
        QCOMPARE(pool->bytesInMemory(), 0);
    }

    // A squeezed store keeps its text, spills and grows on as before.
    void squeezedStoreGrowsOn()
    {
        QTemporaryDir folder;
        // Lines of 9 bytes, Block / 9 + 500 of them, fill a bit more than one block.
        const QByteArray text = QByteArray("12345678\n").repeated(int(Block / 9 + 500));
        // The pool keeps at most one block in memory.
        auto pool = std::make_shared<OutputPool>(folder.path(), Block);
        OutputStore store(pool);
        store.append(text, OutputKind::Standard);
        // squeeze() must keep every byte and line of the store readable.
        store.squeeze();
        CheckLines(store, text);
        store.append("tail\n", OutputKind::Error);
        store.squeeze();
        OutputStore next(pool);
        // A second store under the same limit pushes all of the first one into the spill file.
        next.append(text, OutputKind::Standard);
        QVERIFY(store.isSpilled());
        QCOMPARE(store.blocksInMemory(), 0);
        CheckLines(store, text + "tail\n");
        // The first byte after the text is the start of the error line "tail".
        QCOMPARE(store.kindAt(text.size()), OutputKind::Error);
        store.append("more\n", OutputKind::Standard);
        CheckLines(store, text + "tail\nmore\n");
    }

    void spillFolderIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        // A folder that does not exist yet is made for the user alone.
        QTest::newRow("missing") << QStringLiteral("missing") << QString();
        // An existing folder that anyone can enter is accepted, and is then left for the user
        // alone as well.
        QTest::newRow("open to all") << QStringLiteral("open") << QString();
        // A symbolic link is refused even when it points to a folder.
        QTest::newRow("link to a folder") << QStringLiteral("link")
                                          << QStringLiteral("The cache folder %1 is not yours "
                                                            "alone, so output is kept in memory "
                                                            "only.");
        QTest::newRow("another user's") << QStringLiteral("foreign")
                                        << QStringLiteral("The cache folder %1 is not yours "
                                                          "alone, so output is kept in memory "
                                                          "only.");
        QTest::newRow("a file") << QStringLiteral("file")
                                << QStringLiteral("The cache folder %1 is not yours alone, so "
                                                  "output is kept in memory only.");
    }

    // Output spills only into a folder of the user's own, made or left for the user alone;
    // any other keeps the output in memory, says so once, and gets nothing written into it.
    void spillFolderIsTheUsersAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("cache/korvex"));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("cache"))));
        if (kind == u"open") {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        } else if (kind == u"link") {
            QVERIFY(QFile::link(elsewhere, folder));
        } else if (kind == u"foreign") {
            QVERIFY(QDir().mkpath(folder));
            // Changing the owner needs rights the test may not have.
            if (::chown(QFile::encodeName(folder).constData(), 65534, 65534) != 0)
                QSKIP("files cannot be given to another user here");
        } else if (kind == u"file") {
            test::WriteFile(folder, "not a folder");
        }
        OutputStore store(folder, Block);
        // 5-byte lines, 3 * Block / 5 of them, make about three blocks against a limit of one, so
        // spilling is tried.
        const QByteArray text = QByteArray("line\n").repeated(int(3 * Block / 5));
        store.append(text, OutputKind::Standard);
        // Whether or not it spills, the store keeps all the output.
        QVERIFY(store.bytes(0, store.size()) == text);
        QCOMPARE(store.isSpilled(), problem.isEmpty());
        // The problem is given once, with the folder path filled in; the next take is empty.
        QCOMPARE(store.pool()->takeSpillProblem(), problem.arg(folder));
        QCOMPARE(store.pool()->takeSpillProblem(), QString());
        // Nothing may be written through the link into the folder it points to.
        QCOMPARE(Entries(elsewhere), QStringList());
        if (problem.isEmpty()) {
            // The folder ends up with read, write and execute for its owner only.
            QCOMPARE(QFileInfo(folder).permissions() & AllPermissions,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
            QCOMPARE(Entries(folder), QStringList());
        }
    }

    // Links planted in the spill folder under any name a spill file once had are never
    // followed: the files they point to stay as they were.
    void plantedLinksAreNeverFollowed()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("cache"));
        const QString victim = dir.filePath(QStringLiteral("victim"));
        test::WriteFile(victim, "precious\n");
        QVERIFY(QDir().mkpath(folder));
        // The folder is the user's alone, so the store spills into it.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        QStringList planted;
        for (int n = 1; n <= 20; ++n) {
            // The names use this process's id and the counters 1 to 20.
            const QString name = QStringLiteral("korvex-output-%1-%2.spill").arg(::getpid()).arg(n);
            QVERIFY(QFile::link(victim, QDir(folder).filePath(name)));
            planted.append(name);
        }
        planted.sort();
        {
            OutputStore store(folder, Block);
            // 7-byte lines, 3 * Block / 7 of them, make about three blocks against a limit of one,
            // so the store spills.
            const QByteArray text = QByteArray("secret\n").repeated(int(3 * Block / 7));
            store.append(text, OutputKind::Standard);
            QVERIFY(store.isSpilled());
            QVERIFY(store.bytes(0, store.size()) == text);
            // The folder still holds just the planted links: none was replaced and no new name
            // appeared.
            QCOMPARE(Entries(folder), planted);
        }
        // Even after the store has ended, the file behind the links is unchanged.
        QCOMPARE(test::ReadFile(victim), QByteArray("precious\n"));
        QCOMPARE(Entries(folder), planted);
    }

    void nearlyFullDiskStopsOutput_data()
    {
        QTest::addColumn<qint64>("diskBytes");
        QTest::addColumn<qint64>("reserveBytes");
        QTest::addColumn<int>("reservePercent");
        QTest::addColumn<qint64>("leftFree");
        // Without a disk of its own, a reserve beyond any disk's size.
        QTest::newRow("no spill at all") << qint64(0) << (qint64(1) << 60) << 0 << qint64(0);
        // One percent of 24 blocks is less than the 8 blocks in bytes, so 8 blocks must stay free.
        QTest::newRow("reserve in bytes") << 24 * Block << 8 * Block << 1 << 8 * Block;
        // Half of 24 blocks is 12, more than the one block in bytes, so 12 blocks must stay free:
        // the larger of the two reserves applies.
        QTest::newRow("reserve in percent") << 24 * Block << Block << 50 << 12 * Block;
    }

    // Once spilling would leave less than the reserve free, the pool is full: the output so far
    // stays whole and readable, the memory within its limit, and output beyond is dropped,
    // report lines aside, until output is released.
    void nearlyFullDiskStopsOutput()
    {
        QFETCH(qint64, diskBytes);
        QFETCH(qint64, reserveBytes);
        QFETCH(int, reservePercent);
        QFETCH(qint64, leftFree);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("disk"));
        std::optional<test::SmallDisk> disk;
        if (diskBytes > 0) {
            disk.emplace(folder, diskBytes);
            if (!disk->mounted())
                QSKIP(
                    qPrintable(QStringLiteral("no tmpfs can be mounted here: ") + disk->reason()));
        }
        // The memory limit is two blocks, and spilling must leave the reserve free.
        auto pool = std::make_shared<OutputPool>(folder, 2 * Block,
                                                 SpillReserve{reserveBytes, reservePercent});
        OutputStore store(pool);
        QByteArray text;
        // 100-byte lines up to 40 blocks are more than the 24-block disk can take.
        for (int line = 0; text.size() < 40 * Block; ++line)
            text += QByteArray::number(line).rightJustified(99, '0') + '\n';
        for (qsizetype at = 0; at < text.size(); at += 256 * 1024) {
            store.append(
                QByteArrayView(text).sliced(at, std::min<qsizetype>(256 * 1024, text.size() - at)),
                OutputKind::Standard);
            QVERIFY(pool->bytesInMemory() <= 2 * Block);
        }
        // The output exceeds what may spill, so the pool reports itself full.
        QVERIFY(pool->isFull());
        QVERIFY(store.size() < text.size());
        // More than a block was kept before output was dropped.
        QVERIFY(store.size() > Block);
        // The output that was kept is an exact prefix of the text, with correct line indices.
        CheckLines(store, text.left(store.size()));
        if (disk) {
            struct statvfs st {};
            QVERIFY(::statvfs(QFile::encodeName(folder).constData(), &st) == 0);
            QVERIFY(qint64(st.f_bavail * st.f_frsize) >= leftFree);
            // Spilling stopped before it cut into the reserve, and no more than two blocks above
            // it.
            QVERIFY(qint64(st.f_bavail * st.f_frsize) < leftFree + 2 * Block);
        }
        const qint64 kept = store.size();
        store.append("more\n", OutputKind::Error);
        // Once the pool is full, error output is dropped as well.
        QCOMPARE(store.size(), kept);
        store.append("stopped\n", OutputKind::Report);
        // A report line is still appended at the end of what was kept.
        QCOMPARE(store.bytes(kept, store.size()), QByteArray("stopped\n"));
        QCOMPARE(store.kindAt(kept), OutputKind::Report);

        // Emptying the store releases its output, so the pool is no longer full and takes new
        // output.
        store.clear();
        QVERIFY(!pool->isFull());
        store.append("again\n", OutputKind::Standard);
        QCOMPARE(store.bytes(0, store.size()), QByteArray("again\n"));
    }
};

KORVEX_TEST_MAIN(TestOutputStore)
#include "tst_outputstore.moc"
