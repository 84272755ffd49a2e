// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Output of both streams and report lines in any order and any pieces, megabytes of it beyond a
// small memory limit so that blocks go to the spill file: the store of the document a view shows
// agrees with a plain copy of the bytes in size, lines, line lengths, the kind of every byte and
// the text.
#include "FuzzUtil.h"
#include "output/OutputView.h"

#include <QApplication>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using korvex::OutputKind;
using korvex::OutputStore;

// A document on a pool that spills to the cache folder, shown by a view.
struct Shown {
    korvex::OutputDocument* output;
    korvex::OutputView* view;
};

Shown Fixture()
{
    static int argc = 1;
    static char name[] = "fuzz_outputstore";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The spill file goes to the cache folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(korvex::fuzz::ScratchFolder().path()));
        return new QApplication(argc, argv);
    }();
    static const Shown shown = [] {
        auto* output = new korvex::OutputDocument(std::make_shared<korvex::OutputPool>(
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        auto* view = new korvex::OutputView;
        view->setDocument(output);
        return Shown{output, view};
    }();
    (void)app;
    return shown;
}

// The output as plain bytes with the kind of each.
struct Model {
    std::string bytes;
    std::vector<OutputKind> kinds;

    void append(QByteArrayView text, OutputKind kind)
    {
        bytes.append(text.data(), std::size_t(text.size()));
        kinds.insert(kinds.end(), std::size_t(text.size()), kind);
    }

    // As the document adds a report: on a line of its own unless the output ends with LF or CR.
    void appendReport(const QString& line)
    {
        QByteArray text = line.toUtf8() + '\n';
        if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r')
            text.prepend('\n');
        append(text, OutputKind::Report);
    }
};

constexpr qint64 MaxOutput = 3 * OutputStore::BlockSize;
// Lines whose index entries are compared one by one; beyond, a sample of them.
constexpr qint64 AllLines = 4096;

// Ends the run naming what differs, so that a finding says what broke.
void Check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "outputstore: %s differs\n", what);
    std::abort();
}

void Compare(const OutputStore& store, const Model& model, qint64 memoryLimit)
{
    const auto size = qint64(model.bytes.size());
    Check(store.size() == size, "size");
    Check(store.blocksInMemory() * OutputStore::BlockSize <= memoryLimit, "memory");

    std::vector<qint64> starts{0};
    qint64 longest = 0;
    for (qint64 i = 0; i < size; ++i) {
        if (model.bytes[std::size_t(i)] == '\n') {
            longest = std::max(longest, i - starts.back());
            starts.push_back(i + 1);
        }
    }
    longest = std::max(longest, size - starts.back());
    const auto lines = qint64(starts.size());
    Check(store.lineCount() == lines, "line count");
    Check(store.longestLine() == longest, "longest line");

    const qint64 step = lines <= AllLines ? 1 : lines / AllLines;
    for (qint64 line = 0; line < lines; line += line < 64 || line + 64 >= lines ? 1 : step) {
        const qint64 end = line + 1 < lines ? starts[std::size_t(line + 1)] - 1 : size;
        Check(store.lineStart(line) == starts[std::size_t(line)], "line start");
        Check(store.lineEnd(line) == end, "line end");
        Check(store.lineOf(starts[std::size_t(line)]) == line, "line of its start");
        Check(store.lineOf(end) == line, "line of its end");
    }

    Check(store.bytes(0, size) == QByteArrayView(model.bytes.data(), size), "bytes");
    std::vector<OutputKind> kinds(std::size_t(size), OutputKind::Standard);
    qint64 previousEnd = 0;
    for (const OutputStore::Run& run : store.runs(0, size)) {
        Check(run.length > 0 && run.start >= previousEnd && run.kind != OutputKind::Standard,
              "run");
        std::fill_n(kinds.begin() + run.start, run.length, run.kind);
        previousEnd = run.start + run.length;
    }
    Check(kinds == model.kinds, "kinds");

    // A snapshot reads the same bytes, spilled blocks included.
    const korvex::OutputSnapshot snapshot = store.snapshot();
    Check(snapshot.size() == size, "snapshot size");
    for (qint64 b = 0; b < snapshot.blockCount(); ++b) {
        const qint64 from = b * OutputStore::BlockSize;
        const qint64 length = std::min(OutputStore::BlockSize, size - from);
        Check(QByteArrayView(snapshot.block(b).get(), length) ==
                  QByteArrayView(model.bytes.data() + from, length),
              "snapshot block");
    }
}

} // namespace

// The input is a list of steps, each an opcode byte and its operands:
//   0 standard output, 1 error output: a text
//   2 report line: a text
//   3 a large output: a kind byte, a size byte (4 KiB steps) and a text repeated to that size,
//     appended in pieces of the size the kind byte also gives
//   4 a new memory limit of 1 or 2 blocks
//   5 clearing
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Shown shown = Fixture();
    korvex::OutputDocument& output = *shown.output;
    output.clear();
    korvex::fuzz::TextReader reader(data, size);
    qint64 memoryLimit = OutputStore::BlockSize;
    output.pool()->setMemoryLimit(memoryLimit);
    Model model;
    model.bytes.reserve(std::size_t(MaxOutput) + 4096);
    while (!reader.atEnd()) {
        const int step = reader.nextByte() % 6;
        switch (step) {
        case 0:
        case 1: {
            const QByteArray text = reader.nextBytes();
            output.append(text,
                          step == 1 ? korvex::OutputStream::Error : korvex::OutputStream::Standard);
            model.append(text, step == 1 ? OutputKind::Error : OutputKind::Standard);
            break;
        }
        case 2: {
            const QString line = reader.next();
            output.appendReport(line, (line.size() & 1) != 0);
            model.appendReport(line);
            break;
        }
        case 3: {
            const int options = reader.nextByte();
            const qint64 total = qint64(reader.nextByte() + 1) * 4096;
            const QByteArray unit = reader.nextBytes();
            if (unit.isEmpty() || qint64(model.bytes.size()) + total > MaxOutput)
                break;
            const QByteArray text = unit.repeated(total / unit.size() + 1).left(total);
            const auto stream =
                (options & 1) != 0 ? korvex::OutputStream::Error : korvex::OutputStream::Standard;
            const qint64 piece = qint64(options / 2 + 1) * 509;
            for (qint64 at = 0; at < total; at += piece)
                output.append(text.mid(at, piece), stream);
            model.append(text, (options & 1) != 0 ? OutputKind::Error : OutputKind::Standard);
            break;
        }
        case 4:
            memoryLimit = qint64(reader.nextByte() % 2 + 1) * OutputStore::BlockSize;
            output.pool()->setMemoryLimit(memoryLimit);
            break;
        default:
            output.clear();
            model = Model();
            break;
        }
    }
    Compare(output.store(), model, memoryLimit);
    Check(shown.view->text() == QString::fromUtf8(model.bytes.data(), qint64(model.bytes.size())),
          "text");
    return 0;
}
