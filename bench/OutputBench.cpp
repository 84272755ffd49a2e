// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "OutputBench.h"

#include "BenchUtil.h"

#include "output/OutputSaver.h"
#include "output/OutputSearch.h"
#include "output/OutputView.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <limits>
#include <thread>
#include <unistd.h>

namespace korvex::bench {

namespace {

// A binary megabyte; every MB figure printed here uses this unit.
constexpr double MB = 1024.0 * 1024.0;
constexpr int ChunkBytes = 256 * 1024;
// Ingest is capped at this many MB, whatever size StoreFigures is asked for.
constexpr int InMemoryMb = 256;
constexpr int Jumps = 50;

// 256 kB of lines of the given length, line break included.
QByteArray Chunk(int lineBytes)
{
    // For 80 bytes, the line is 79 'x' and a newline, with its first 11 bytes replaced by
    // "0000012345 ". So each whole line carries the literal searched for in (i). A 2-byte line
    // "x\n" is too short to take it.
    QByteArray line = QByteArray(lineBytes - 1, 'x') + '\n';
    if (lineBytes > 12)
        line.replace(0, 11, "0000012345 ");
    // One copy more than fits, cut to 256 kB. 262144 / 80 gives 3276, so 3277 copies are cut and
    // the chunk ends in a 64-byte piece of a line. For 2-byte lines it holds exactly 131072 lines.
    return line.repeated(ChunkBytes / lineBytes + 1).left(ChunkBytes);
}

// Appending and indexing on a thread of its own, and the memory it takes.
QString Ingest(int lineBytes, int megabytes)
{
    const QByteArray chunk = Chunk(lineBytes);
    // For example, 256 MB gives 256 × 1048576 / 262144 = 1024 appends.
    const int chunks = int(megabytes * MB / ChunkBytes);
    OutputStore store;
    // The peak is reset and the baseline taken after the store and chunk exist, so the memory
    // figures count only what the appends add.
    ResetPeakMemory();
    const qint64 idle = ResidentBytes();
    double ms = 0;
    // The appends run on a thread of their own, and ms is read only after join, so it holds that
    // thread's time.
    std::thread worker([&] {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < chunks; ++i)
            store.append(chunk, OutputKind::Standard);
        ms = ElapsedMs(clock);
    });
    worker.join();
    // Throughput is mb / ms × 1000. Memory per MB divides the growth in MB by mb, to three
    // decimals.
    const double mb = double(store.size()) / MB;
    return QStringLiteral("(f) ingest of %1-byte lines, %2 MB in memory: %3 MB/s; resident "
                          "memory per MB %4 (peak %5)")
        .arg(lineBytes)
        .arg(mb, 0, 'f', 0)
        .arg(mb / ms * 1000, 0, 'f', 0)
        .arg(double(ResidentBytes() - idle) / MB / mb, 0, 'f', 3)
        .arg(double(PeakResidentBytes() - idle) / MB / mb, 0, 'f', 3);
}

// Time until a search has ended, and until its first match came in.
std::pair<double, double> FindTimes(const OutputStore& store, const SearchQuery& query, qint64 near)
{
    OutputSearch search;
    QElapsedTimer clock;
    double first = -1;
    // first records the first progress report with a match, and stays -1 when the search finds
    // nothing.
    QObject::connect(&search, &OutputSearch::progressed, &search, [&] {
        if (first < 0 && search.count() > 0)
            first = ElapsedMs(clock);
    });
    clock.start();
    search.start(store.snapshot(), query, near);
    // The search runs over a snapshot of the store, starting near the given offset; the wait has
    // no practical limit.
    WaitInEventLoop([&search] { return !search.isRunning(); }, std::numeric_limits<int>::max());
    return {ElapsedMs(clock), first};
}

// Saving the whole output to a file, as "Save output as" does, with the worst wait of the event
// loop meanwhile.
double SaveMs(const OutputStore& store, const QString& path, double& worstGapMs, QString& error)
{
    GapMeter gaps;
    QElapsedTimer clock;
    OutputSaver saver(store, path, OutputSaver::Content::Everything);
    bool done = false;
    // The finished handler sets done and keeps the reason. When SaveMs is called again, error
    // holds the last one, and worstGapMs keeps the largest gap of all calls.
    QObject::connect(&saver, &OutputSaver::finished, &saver, [&](bool, const QString& reason) {
        done = true;
        error = reason;
    });
    gaps.start();
    clock.start();
    saver.start();
    WaitInEventLoop([&done] { return done; }, std::numeric_limits<int>::max());
    const double ms = ElapsedMs(clock);
    gaps.stop();
    worstGapMs = std::max(worstGapMs, gaps.worstMs());
    return ms;
}

// The same bytes written by plain write() calls and one fsync: what the disk allows.
double PlainWriteMs(const OutputStore& store, const QString& path)
{
    QFile plain(path);
    QElapsedTimer clock;
    clock.start();
    // Unbuffered makes each piece that visit hands over one write() call. The time covers opening
    // through fsync, and only the open when the open fails.
    if (plain.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        store.visit(0, store.size(), [&plain](const char* bytes, qint64 length) {
            // Tells visit whether the whole piece was written.
            return plain.write(bytes, length) == length;
        });
        ::fsync(plain.handle());
        plain.close();
    }
    return ElapsedMs(clock);
}

// Both, alternating, each after the system has written out what was pending (the spilled output
// among it), so that neither pays for the other.
QString SaveFigures(const OutputStore& store)
{
    constexpr int Rounds = 2;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved.txt"));
    QList<double> saves;
    QList<double> plains;
    double worstGapMs = 0;
    QString error;
    // Each round writes the plain copy first, then saves through OutputSaver. sync before each
    // gives both a disk with nothing pending, and removing the file lets the next write start on a
    // new file.
    for (int round = 0; round < Rounds; ++round) {
        ::sync();
        plains.append(PlainWriteMs(store, path));
        QFile::remove(path);
        ::sync();
        saves.append(SaveMs(store, path, worstGapMs, error));
        QFile::remove(path);
    }
    const double mb = double(store.size()) / MB;
    const double save = Median(saves);
    const double plain = Median(plains);
    const auto list = [](const QList<double>& values) {
        QStringList texts;
        for (double v : values)
            texts.append(QString::number(v, 'f', 0));
        return texts.join(QStringLiteral(", "));
    };
    return QStringLiteral("(k) save %1 MB of output to a file: %2 ms [%3], %4 MB/s%5; worst gap "
                          "%6 ms; plain write() and fsync of the same bytes %7 ms [%8], %9 MB/s; "
                          "ratio %10")
        .arg(mb, 0, 'f', 0)
        .arg(save, 0, 'f', 0)
        .arg(list(saves))
        .arg(mb / save * 1000, 0, 'f', 0)
        .arg(error.isEmpty() ? QString() : QStringLiteral(" (failed: ") + error + u')')
        .arg(worstGapMs, 0, 'f', 1)
        .arg(plain, 0, 'f', 0)
        .arg(list(plains))
        .arg(mb / plain * 1000, 0, 'f', 0)
        .arg(save / plain, 0, 'f', 2);
}

} // namespace

QStringList StoreFigures(int megabytes)
{
    QStringList lines;
    // Two ingest lines, for long lines and for the shortest lines, each over at most InMemoryMb.
    for (int lineBytes : {80, 2})
        lines.append(Ingest(lineBytes, std::min(megabytes, InMemoryMb)));

    // The document spills to a pool in the cache location. The view is shown and events are
    // processed before the baseline, so its own start does not count as growth.
    OutputDocument output(std::make_shared<OutputPool>(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    OutputView view;
    view.setDocument(&output);
    view.resize(1000, 700);
    view.show();
    QCoreApplication::processEvents();
    ResetPeakMemory();
    const qint64 idle = ResidentBytes();
    const QByteArray chunk = Chunk(80);
    QElapsedTimer clock;
    clock.start();
    const int chunks = int(megabytes * MB / ChunkBytes);
    for (int i = 0; i < chunks; ++i) {
        output.append(chunk, OutputStream::Standard);
        // Events are processed every 16 chunks, which is every 4 MB, so the view keeps handling
        // the document's updates while it grows.
        if (i % 16 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const OutputStore& store = output.store();
    lines.append(QStringLiteral("(g) %1 MB of 80-byte lines into the view with spilling above "
                                "%2 MB: %3 ms; growth of the process %4 MB (peak %5 MB), %6 "
                                "blocks in memory")
                     .arg(double(store.size()) / MB, 0, 'f', 0)
                     .arg(OutputStore::DefaultMemoryLimit >> 20)
                     .arg(ElapsedMs(clock), 0, 'f', 0)
                     .arg(double(ResidentBytes() - idle) / MB, 0, 'f', 0)
                     .arg(double(PeakResidentBytes() - idle) / MB, 0, 'f', 0)
                     .arg(store.blocksInMemory()));

    QList<double> jumps;
    // A fixed seed 1, so every run jumps to the same sequence of lines; repaint() paints at once,
    // so each time includes the painting.
    QRandomGenerator random(1);
    for (int i = 0; i < Jumps; ++i) {
        clock.start();
        view.setFirstVisibleLine(random.bounded(store.lineCount()));
        view.viewport()->repaint();
        jumps.append(ElapsedMs(clock));
    }
    lines.append(QStringLiteral("(h) jump to a random line and paint, %1 jumps: median %2 ms, "
                                "worst %3 ms")
                     .arg(Jumps)
                     .arg(Median(jumps), 0, 'f', 2)
                     .arg(*std::max_element(jumps.begin(), jumps.end()), 0, 'f', 2));

    // All three searches start from the middle byte of the output.
    const qint64 middle = store.size() / 2;
    const double literal =
        FindTimes(store, {QStringLiteral("absent text"), false, false, false}, middle).first;
    const double pattern =
        FindTimes(store, {QStringLiteral("ERROR [0-9]+"), false, false, true}, middle).first;
    // "12345" sits in every whole line that Chunk(80) made, so this search has a first match right
    // away and then many more.
    const auto [all, first] =
        FindTimes(store, {QStringLiteral("12345"), true, false, false}, middle);
    lines.append(QStringLiteral("(i) find in %1 MB: literal absent %2 ms, regular expression "
                                "absent %3 ms; a literal in every line: first match %4 ms, all "
                                "%5 ms")
                     .arg(double(store.size()) / MB, 0, 'f', 0)
                     .arg(literal, 0, 'f', 0)
                     .arg(pattern, 0, 'f', 0)
                     .arg(first, 0, 'f', 1)
                     .arg(all, 0, 'f', 0));
    lines.append(SaveFigures(store));
    return lines;
}

} // namespace korvex::bench
