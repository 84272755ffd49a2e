// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures, side by side in one run, what capturing and showing a script's output costs
// against gawk writing to /dev/null, and how long the program takes to show its window.
// Prints figures and ratios, no verdicts.

#include "BenchUtil.h"
#include "FirstPaint.h"
#include "OutputBench.h"

#include "core/ScriptApp.h"
#include "core/Settings.h"
#include "exec/ScriptRunner.h"
#include "mainwin/ErrorJump.h"
#include "mainwin/ExecutePage.h"
#include "output/OutputView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <optional>

using namespace korvex;
using namespace korvex::bench;

namespace {

// A double, so sizes divided by it give fractional megabytes.
constexpr double MB = 1024.0 * 1024.0;
// Counts the newline: WriteScript prints "%010d " (11 bytes), 68 x's and "\n", 11 + 68 + 1 = 80.
constexpr int LineBytes = 80;
// Caps each run's event loop; if it runs out before the run finishes, the loop quits and complete
// stays false.
constexpr int RunTimeoutMs = 120000;
// The page's output is sampled this often, which sets how finely TenthRates can place the first
// and last tenth.
constexpr int PollMs = 5;
// Each append in (e) and (e') is close to this size, made of whole lines: 819 lines of 80 bytes
// are 65520 bytes.
constexpr qsizetype PaneChunk = 64 * 1024;

// These defaults match the defaults that ParseOptions gives the parser, which always overwrites
// them.
struct Options {
    int outputMb = 100;
    int pageMb = 50;
    int rounds = 3;
    QList<int> pipeSizes{16384, 1024 * 1024};
    int paintRuns = 9;
    int storeMb = 1024;
    int streamMb = 1024;
};

// A gawk script that prints a piece made of repeats of unit, count times, then ends the line
// when asked.
QString WriteRepeatScript(const QTemporaryDir& dir, const QString& name, const QByteArray& unit,
                          int repeats, qint64 count, bool endLine)
{
    // The unit goes into an awk string literal as it is, so it must be valid between double
    // quotes: the unit x\n is two bytes, x and a newline, and 32768 of them make a 64 kB piece; y
    // repeated 65536 times, printed 800 times, is one 52428800-byte (50 MB) line.
    const QString path = dir.filePath(name);
    WriteFile(path, "BEGIN { s = \"\"; for (i = 0; i < " + QByteArray::number(repeats) +
                        "; i++) s = s \"" + unit + "\"; for (i = 0; i < " +
                        QByteArray::number(count) + "; i++) printf \"%s\", s" +
                        (endLine ? "; print \"\"" : "") + " }\n");
    return path;
}

// What one run through the runner or the page gave.
struct RunFigures {
    // Milliseconds from the start of the run until its event loop ends.
    double wallMs = 0;
    // The worst figure GapMeter reports over the run.
    double worstGapMs = 0;
    // (peak − idle) / MB / output MB: for example, 150 MB above idle for 100 MB of output gives
    // 1.5.
    double peakPerMb = 0; // resident memory above idle, per MB of output
    // Filled only by ThroughPage, through TenthRates; stays 0 for runner runs.
    double firstTenthMsPerMb = 0;
    double lastTenthMsPerMb = 0;
    double ownCpuMs = 0;   // this process: reading, decoding, showing
    double childCpuMs = 0; // gawk
    // True only if the run ended as expected: exit 0 with every byte counted for the runner, or
    // the report line seen for the page.
    bool complete = false;
    // Set only by ThroughPage, after the view has had 50 ms to settle.
    bool lastLineShown = false;
};

// Starts the clock and the CPU count of one run; finish() fills in the figures.
class RunClock {
public:
    // The CPU count is taken at construction and the clock started, so a run's figures cover what
    // happens from here to finish(); finish() is const, which lets a const clock be used.
    RunClock() : m_cpu(CpuNow()) { m_clock.start(); }
    double elapsedMs() const { return ElapsedMs(m_clock); }
    void finish(RunFigures& figures) const
    {
        figures.wallMs = elapsedMs();
        const CpuTimes now = CpuNow();
        // Own and children CPU are both cumulative, so only differences are meaningful; the
        // children figure rises only for children that have ended.
        figures.ownCpuMs = now.ownMs - m_cpu.ownMs;
        figures.childCpuMs = now.childrenMs - m_cpu.childrenMs;
    }

private:
    QElapsedTimer m_clock;
    CpuTimes m_cpu;
};

// A gawk script that writes lines of 80 bytes, megabytes MB in all.
QString WriteScript(const QTemporaryDir& dir, int megabytes)
{
    // The file name carries the size, so scripts of different sizes do not overwrite each other.
    // 100 MB gives 104857600 / 80 = 1310720 lines of 80 bytes, exactly 100 MB.
    const QString path = dir.filePath(QStringLiteral("out%1.awk").arg(megabytes));
    const qint64 lines = qint64(megabytes * MB) / LineBytes;
    const QByteArray text = QByteArray(LineBytes - 12, 'x');
    WriteFile(path, "BEGIN { s = \"" + text + "\"; for (i = 0; i < " + QByteArray::number(lines) +
                        "; i++) printf \"%010d %s\\n\", i, s }\n");
    return path;
}

// Like WriteScript, to the error stream; each line names a place in a script when placed.
QString WriteErrorScript(const QTemporaryDir& dir, int megabytes, bool placed)
{
    const QString path = dir.filePath(QStringLiteral("err%1%2.awk").arg(megabytes).arg(placed));
    const qint64 lines = qint64(megabytes * MB) / LineBytes;
    // Both heads print 5 characters more than their format takes.
    const QByteArray head = placed ? "gawk: /s/prog.awk:%09d: " : "%010d ";
    const QByteArray text = QByteArray(LineBytes - 1 - head.size() - 5, 'x');
    WriteFile(path, "BEGIN { s = \"" + text + "\"; for (i = 0; i < " + QByteArray::number(lines) +
                        "; i++) printf \"" + head + "%s\\n\", i + 1, s > \"/dev/stderr\" }\n");
    return path;
}

// Runs gawk -f script with the pipe size under test and a 60 s time limit.
RunRequest Request(const QString& gawk, const QString& script, int pipeSize)
{
    RunRequest request;
    request.command = {gawk, {QStringLiteral("-f"), script}};
    request.pipeSize = pipeSize;
    request.timeLimitSeconds = 60;
    return request;
}

// Time per MB for the first and the last tenth of the output, from (time, length) samples.
void TenthRates(const QList<std::pair<double, qint64>>& samples, RunFigures& figures)
{
    // Without samples, or when nothing arrived, both rates stay 0 rather than dividing by zero.
    if (samples.isEmpty() || samples.last().second == 0)
        return;
    const qint64 total = samples.last().second;
    // Returns the time of the first sample whose stored length has reached bytes, or the last
    // sample's time if none has.
    const auto timeAt = [&](qint64 bytes) {
        for (const auto& [ms, length] : samples) {
            if (length >= bytes)
                return ms;
        }
        return samples.last().first;
    };
    const double tenthMb = double(total) / 10 / MB;
    // With 50 MB in total, a tenth is 5 MB: the first rate runs from the first byte seen to the 5
    // MB mark, the last from the 45 MB mark to the end, both divided by 5.
    figures.firstTenthMsPerMb = (timeAt(total / 10) - timeAt(1)) / tenthMb;
    figures.lastTenthMsPerMb = (timeAt(total) - timeAt(total - total / 10)) / tenthMb;
}

// (c) The runner with the output decoded and stored in the output view's blocks; with keep
// false the text is only counted, which leaves the cost of capturing and decoding alone.
RunFigures ThroughRunner(const RunRequest& request, double outputMb, bool keep)
{
    RunFigures figures;
    OutputStore store;
    qsizetype received = 0;
    ScriptRunner runner;
    QEventLoop loop;
    QObject::connect(
        &runner, &ScriptRunner::output, &loop, [&](const QByteArray& text, OutputStream stream) {
            // Every byte from either stream is counted, whether or not it is kept.
            received += text.size();
            if (keep)
                store.append(text, stream == OutputStream::Error ? OutputKind::Error
                                                                 : OutputKind::Standard);
        });
    QObject::connect(&runner, &ScriptRunner::finished, &loop, [&](const RunResult& result) {
        // Counts as complete only when gawk exited on its own with code 0; the byte count is
        // checked after the loop.
        figures.complete = result.outcome == RunResult::Outcome::Exited && result.exitCode == 0;
        loop.quit();
    });
    QTimer::singleShot(RunTimeoutMs, &loop, &QEventLoop::quit);
    GapMeter gaps;
    // Peak memory is reset and idle memory read just before the run, so peakPerMb shows only the
    // growth during this run.
    ResetPeakMemory();
    const qint64 idle = ResidentBytes();
    const RunClock clock;
    gaps.start();
    runner.start(request);
    loop.exec();
    clock.finish(figures);
    gaps.stop();
    figures.worstGapMs = gaps.worstMs();
    figures.peakPerMb = double(PeakResidentBytes() - idle) / MB / outputMb;
    figures.complete =
        figures.complete && received == qsizetype(outputMb * MB) / LineBytes * LineBytes;
    return figures;
}

// (d) The execute page as a user drives it: Apply, until the report line is there.
RunFigures ThroughPage(const QString& gawk, const QString& script, int pipeSize, double outputMb,
                       bool testErrorLines = true)
{
    RunFigures figures;
    Settings state;
    // One app runs gawk from the given path; its ScriptDir is cleared, and the page gets a 60 s
    // wait and the pipe size under test.
    ScriptApp app = DefaultApp();
    app.Path = gawk;
    app.ScriptDir.clear();
    state.ScriptApps = {app};
    state.PipeSize = pipeSize;
    state.WaitSeconds = 60;
    auto page = std::make_unique<ExecutePage>(state);
    page->resize(1000, 700);
    page->show();
    // A second Settings, holding only the script list, is loaded so that the page selects this
    // script before takeScript.
    Settings settings;
    settings.Scripts = {script};
    settings.ScriptIndex = 0;
    page->loadSettings(settings);
    page->takeScript(script);
    QCoreApplication::processEvents();
    // The pane and the Apply button are looked up by object name; if either is missing, the
    // figures come back with complete false.
    auto* pane = page->findChild<OutputView*>(QStringLiteral("DosWindow"));
    auto* apply = page->findChild<QPushButton*>(QStringLiteral("bbApply"));
    if (!pane || !apply)
        return figures;
    if (!testErrorLines)
        page->findChild<OutputDocument*>()->setLineTest({});

    // The run counts as done when the line before the last in the store equals the report line of
    // a default RunResult.
    const QString report = ReportLine(RunResult{});
    QList<std::pair<double, qint64>> samples;
    QEventLoop loop;
    // Kept optional so the clock starts just before Apply is clicked; the poll handler
    // dereferences it, which is fine because polling starts only after emplace.
    std::optional<RunClock> clock;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const OutputStore& store = pane->document()->store();
        // Every poll records (ms, stored bytes), also before the end, so TenthRates can place the
        // tenths later.
        samples.append({clock->elapsedMs(), store.size()});
        const qint64 lines = store.lineCount();
        if (lines >= 2 &&
            store.bytes(store.lineStart(lines - 2), store.lineEnd(lines - 2)) == report.toUtf8()) {
            figures.complete = true;
            loop.quit();
        }
    });
    QTimer::singleShot(RunTimeoutMs, &loop, &QEventLoop::quit);
    GapMeter gaps;
    ResetPeakMemory();
    const qint64 idle = ResidentBytes();
    clock.emplace();
    gaps.start();
    poll.start(PollMs);
    apply->click();
    loop.exec();
    clock->finish(figures);
    gaps.stop();
    poll.stop();
    // A 50 ms wait lets the view settle before checking whether it has scrolled to the bottom.
    QTest::qWait(50);
    // True when the first visible line plus the visible count reaches the store's line count.
    figures.lastLineShown =
        pane->firstVisibleLine() + pane->visibleLines() >= pane->document()->store().lineCount();
    figures.worstGapMs = gaps.worstMs();
    figures.peakPerMb = double(PeakResidentBytes() - idle) / MB / outputMb;
    TenthRates(samples, figures);
    return figures;
}

// (e) The view alone: 64 KB appends with the window updated after each; per-append cost of
// the first and the last tenth, in microseconds.
std::pair<double, double> PaneAppendCost(int megabytes)
{
    OutputDocument output;
    OutputView pane;
    pane.setDocument(&output);
    pane.resize(1000, 500);
    pane.show();
    // 80-byte lines, repeated 65536 / 80 = 819 times into a 65520-byte chunk; 50 MB gives
    // int(52428800 / 65520) = 800 appends.
    const QByteArray line = QByteArray("0000000000 ") + QByteArray(LineBytes - 12, 'x') + '\n';
    const QByteArray chunk = line.repeated(PaneChunk / LineBytes);
    const int chunks = int(megabytes * MB / double(chunk.size()));
    QList<double> costs;
    QElapsedTimer clock;
    for (int i = 0; i < chunks; ++i) {
        clock.start();
        // One chunk in 16 (i = 15, 31, …) goes to the error stream, so both kinds take part.
        output.append(chunk, i % 16 == 15 ? OutputStream::Error : OutputStream::Standard);
        // Processing events after each append puts the view's update inside the timed cost.
        QCoreApplication::processEvents();
        costs.append(double(clock.nsecsElapsed()) / 1e3);
    }
    // At least one append is averaged at each end, and the mean is taken over the first and the
    // last tenth of the appends.
    const qsizetype tenth = std::max<qsizetype>(costs.size() / 10, 1);
    double first = 0;
    double last = 0;
    for (qsizetype i = 0; i < tenth; ++i) {
        first += costs[i];
        last += costs[costs.size() - 1 - i];
    }
    return {first / double(tenth), last / double(tenth)};
}

// (e') What finding the error lines costs while output arrives: 64 KB appends to a shown view,
// in MB/s, for standard output and for error output with the lines tested as the execute page
// tests them, and for error output untested; 80-byte lines, and 40-byte lines, whose line starts
// the store finds by scanning.
QStringList ErrorLineCost(int megabytes)
{
    // Three lines: plain is 11 + 68 + 1 = 80 bytes; placed pads its "file:line:" head with y's up
    // to 79 bytes plus the newline; shorter is 11 + 28 + 1 = 40 bytes.
    const QByteArray plain = QByteArray("0000000000 ") + QByteArray(LineBytes - 12, 'x') + '\n';
    QByteArray placed = "gawk: /home/user/scripts/prog.awk:12: warning: ";
    placed += QByteArray(LineBytes - 1 - placed.size(), 'y') + '\n';
    const QByteArray shorter =
        QByteArray("0000000000 ") + QByteArray(LineBytes / 2 - 12, 'x') + '\n';
    const struct {
        const char* name;
        // A reference is enough here: the lines it names live until the function returns.
        const QByteArray& line;
        OutputStream stream;
        bool tested;
    } cases[] = {
        {"standard output, tested view", plain, OutputStream::Standard, true},
        {"error output, untested view", plain, OutputStream::Error, false},
        {"error output, no place named", plain, OutputStream::Error, true},
        {"error output, a place on every line", placed, OutputStream::Error, true},
        {"error output, 40-byte lines, no place named", shorter, OutputStream::Error, true},
    };
    QStringList lines;
    for (const auto& c : cases) {
        OutputDocument output;
        // Only tested cases install ErrorJump::namesPlace; the untested case keeps the document as
        // it was built.
        if (c.tested)
            output.setLineTest(ErrorJump::namesPlace);
        OutputView pane;
        pane.setDocument(&output);
        pane.resize(1000, 500);
        pane.show();
        // Repeats are 65536 / line size, so both line lengths give 65520-byte chunks: 819 × 80 or
        // 1638 × 40.
        const QByteArray chunk = c.line.repeated(PaneChunk / c.line.size());
        const int chunks = int(megabytes * MB / double(chunk.size()));
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < chunks; ++i) {
            output.append(chunk, c.stream);
            QCoreApplication::processEvents();
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        // MB/s is the bytes appended over the whole timed loop; the marked count shows how many
        // lines the test took as naming a place.
        lines.append(QStringLiteral("(e') %1, %2 MB: %3 MB/s, %4 lines marked")
                         .arg(QString::fromLatin1(c.name))
                         .arg(megabytes)
                         .arg(double(chunks) * double(chunk.size()) / MB / seconds, 0, 'f', 0)
                         .arg(output.markedLines().size()));
    }
    return lines;
}

Options ParseOptions(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Capture and display benchmark of Korvex."));
    parser.addHelpOption();
    const QCommandLineOption size(QStringLiteral("size-mb"),
                                  QStringLiteral("Output of the capture runs (a, b, c)."),
                                  QStringLiteral("MB"), QStringLiteral("100"));
    const QCommandLineOption page(QStringLiteral("page-mb"),
                                  QStringLiteral("Output of the display runs (d, e)."),
                                  QStringLiteral("MB"), QStringLiteral("50"));
    const QCommandLineOption rounds(QStringLiteral("rounds"),
                                    QStringLiteral("Rounds of alternating runs."),
                                    QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption pipes(QStringLiteral("pipe-sizes"),
                                   QStringLiteral("Comma-separated pipe sizes in bytes."),
                                   QStringLiteral("list"), QStringLiteral("16384,1048576"));
    const QCommandLineOption paint(QStringLiteral("paint-runs"),
                                   QStringLiteral("Launches per platform for the first paint "
                                                  "(0 skips it)."),
                                   QStringLiteral("n"), QStringLiteral("9"));
    const QCommandLineOption store(QStringLiteral("store-mb"),
                                   QStringLiteral("Output of the store and view runs (f to i); "
                                                  "0 skips them."),
                                   QStringLiteral("MB"), QStringLiteral("1024"));
    const QCommandLineOption stream(QStringLiteral("stream-mb"),
                                    QStringLiteral("Output of the streaming runs (j); 0 skips "
                                                   "them."),
                                    QStringLiteral("MB"), QStringLiteral("1024"));
    parser.addOptions({size, page, rounds, pipes, paint, store, stream});
    parser.process(app);
    Options options;
    options.outputMb = parser.value(size).toInt();
    options.pageMb = parser.value(page).toInt();
    // At least one round, so every list handed to Median has a value.
    options.rounds = std::max(parser.value(rounds).toInt(), 1);
    options.paintRuns = parser.value(paint).toInt();
    options.storeMb = parser.value(store).toInt();
    options.streamMb = parser.value(stream).toInt();
    options.pipeSizes.clear();
    // Empty parts between commas are dropped; a part that is not a number gives 0.
    for (const QString& p : parser.value(pipes).split(u',', Qt::SkipEmptyParts))
        options.pipeSizes.append(p.toInt());
    return options;
}

// The member pointer picks one figure from each run, in run order, for Median and Joined.
QList<double> Field(const QList<RunFigures>& runs, double RunFigures::*field)
{
    QList<double> values;
    for (const RunFigures& r : runs)
        values.append(r.*field);
    return values;
}

double Worst(const QList<RunFigures>& runs, double RunFigures::*field)
{
    // Starting at 0 means that runs whose values are all negative report 0.
    double worst = 0;
    for (const RunFigures& r : runs)
        worst = std::max(worst, r.*field);
    return worst;
}

bool Complete(const QList<RunFigures>& runs)
{
    // An empty list counts as complete.
    return std::all_of(runs.begin(), runs.end(), [](const RunFigures& r) { return r.complete; });
}

QString Joined(const QList<double>& values, int decimals = 0)
{
    QStringList texts;
    for (double v : values)
        texts.append(QString::number(v, 'f', decimals));
    return texts.join(QStringLiteral(", "));
}

// Integer division: 16384 gives "16 kB pipe", 1048576 gives "1024 kB pipe"; sizes under 1024 show
// as 0.
QString PipeName(int bytes) { return QStringLiteral("%1 kB pipe").arg(bytes / 1024); }

} // namespace

int main(int argc, char* argv[])
{
    // Here only an unset variable is replaced; a variable that is set but empty is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = ParseOptions(app);
    Print(QStringLiteral("Load average at the start: %1").arg(LoadAverage()));
    const QString gawk = QStandardPaths::findExecutable(QStringLiteral("gawk"));
    QTemporaryDir dir;
    if (gawk.isEmpty() || !dir.isValid()) {
        Print(QStringLiteral("gawk and a temporary folder are needed"));
        return 1;
    }
    // Spilled output goes to a cache folder of the run's own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    const QString bigScript = WriteScript(dir, options.outputMb);
    const QString pageScript = WriteScript(dir, options.pageMb);
    // %1 is wrapped in single quotes for the shell, so the script path is passed as one word.
    const QString devNull = QStringLiteral("gawk -f '%1' | cat > /dev/null");

    QList<ChildTimes> alone;
    QList<ChildTimes> throughCat;
    QList<ChildTimes> alonePage;
    std::map<int, QList<RunFigures>> runner;
    std::map<int, QList<RunFigures>> counted;
    std::map<int, QList<RunFigures>> page;
    std::map<int, QList<ChildTimes>> plain;
    std::map<int, QList<ChildTimes>> plainPage;
    // Alternating, so that a slow phase of the machine touches every variant alike.
    for (int round = 0; round < options.rounds; ++round) {
        // Each round runs every variant once, in a fixed order, so the medians of the rounds share
        // the machine's phases.
        alone.append(RunToDevNull({gawk, QStringLiteral("-f"), bigScript}));
        throughCat.append(RunToDevNull(
            {QStringLiteral("/bin/sh"), QStringLiteral("-c"), devNull.arg(bigScript)}));
        for (int pipe : options.pipeSizes) {
            plain[pipe].append(RunToPipe({gawk, QStringLiteral("-f"), bigScript}, pipe));
            const RunRequest request = Request(gawk, bigScript, pipe);
            // The same request is run twice in a row, once keeping the text and once only counting
            // it, so (c) and (c') differ only by the storing.
            runner[pipe].append(ThroughRunner(request, options.outputMb, true));
            counted[pipe].append(ThroughRunner(request, options.outputMb, false));
        }
        alonePage.append(RunToDevNull({gawk, QStringLiteral("-f"), pageScript}));
        for (int pipe : options.pipeSizes) {
            plainPage[pipe].append(RunToPipe({gawk, QStringLiteral("-f"), pageScript}, pipe));
            page[pipe].append(ThroughPage(gawk, pageScript, pipe, options.pageMb));
        }
    }

    QList<double> aWall, aCpu, bWall, bCpu, aPageWall;
    for (const ChildTimes& t : alone) {
        aWall.append(t.wallMs);
        aCpu.append(t.cpuMs);
    }
    for (const ChildTimes& t : throughCat) {
        bWall.append(t.wallMs);
        bCpu.append(t.cpuMs);
    }
    for (const ChildTimes& t : alonePage)
        aPageWall.append(t.wallMs);
    // a, the median of gawk writing alone to /dev/null, is the reference behind every ratio
    // against a.
    const double a = Median(aWall);
    const double b = Median(bWall);
    const double aPage = Median(aPageWall);
    Print(QStringLiteral("Medians of %1 alternating rounds, each run's figure in brackets; "
                         "times in ms.")
              .arg(options.rounds));
    Print(QStringLiteral("(a) gawk > /dev/null, %1 MB: %2 (CPU %3) [%4]")
              .arg(options.outputMb)
              .arg(a, 0, 'f', 0)
              .arg(Median(aCpu), 0, 'f', 0)
              .arg(Joined(aWall)));
    Print(QStringLiteral("(b) gawk | cat > /dev/null, %1 MB: %2 (CPU %3), b/a = %4 [%5]")
              .arg(options.outputMb)
              .arg(b, 0, 'f', 0)
              .arg(Median(bCpu), 0, 'f', 0)
              .arg(b / a, 0, 'f', 2)
              .arg(Joined(bWall)));
    // What a reader that does nothing but read gets from gawk at the pipe's size: the floor for
    // the runner and the page.
    const auto printPlain = [&](const std::map<int, QList<ChildTimes>>& variant, int megabytes,
                                double reference) {
        std::map<int, double> medians;
        for (const auto& [pipe, runs] : variant) {
            QList<double> wall;
            QList<double> cpu;
            for (const ChildTimes& t : runs) {
                wall.append(t.wallMs);
                cpu.append(t.cpuMs);
            }
            // The medians are kept by pipe size for the c/p and d/p ratios that follow.
            medians[pipe] = Median(wall);
            Print(
                QStringLiteral("(p) gawk into a %1 read by a plain loop, %2 MB: %3 (gawk CPU %4), "
                               "p/a = %5 [%6]")
                    .arg(PipeName(pipe))
                    .arg(megabytes)
                    .arg(medians[pipe], 0, 'f', 0)
                    .arg(Median(cpu), 0, 'f', 0)
                    .arg(medians[pipe] / reference, 0, 'f', 2)
                    .arg(Joined(wall)));
        }
        return medians;
    };
    // plain and runner are filled in the same loop over the same pipe sizes, so p.at(pipe) in
    // printRunner finds every key.
    const std::map<int, double> p = printPlain(plain, options.outputMb, a);
    const auto printRunner = [&](const char* name,
                                 const std::map<int, QList<RunFigures>>& variant) {
        for (const auto& [pipe, runs] : variant) {
            const double c = Median(Field(runs, &RunFigures::wallMs));
            // QString::arg fills the lowest remaining placeholder number, not the first in the
            // text, so the last call fills %14 even though it sits early in the format.
            Print(QString::fromLatin1(name) +
                  QStringLiteral(", %1, %2 MB: %3 (CPU %4 + gawk %5), c/a = %6, c/b = %7, "
                                 "c/p = %14 [%8]; worst gap %9 [%10]; peak memory MB per MB %11 "
                                 "[%12]%13")
                      .arg(PipeName(pipe))
                      .arg(options.outputMb)
                      .arg(c, 0, 'f', 0)
                      .arg(Median(Field(runs, &RunFigures::ownCpuMs)), 0, 'f', 0)
                      .arg(Median(Field(runs, &RunFigures::childCpuMs)), 0, 'f', 0)
                      .arg(c / a, 0, 'f', 2)
                      .arg(c / b, 0, 'f', 2)
                      .arg(Joined(Field(runs, &RunFigures::wallMs)))
                      .arg(Worst(runs, &RunFigures::worstGapMs), 0, 'f', 1)
                      .arg(Joined(Field(runs, &RunFigures::worstGapMs)))
                      .arg(Worst(runs, &RunFigures::peakPerMb), 0, 'f', 2)
                      .arg(Joined(Field(runs, &RunFigures::peakPerMb), 2))
                      .arg(Complete(runs) ? QString() : QStringLiteral(" OUTPUT INCOMPLETE"))
                      .arg(c / p.at(pipe), 0, 'f', 2));
        }
    };
    printRunner("(c) runner, decoded and collected", runner);
    printRunner("(c') runner, decoded and counted only", counted);
    Print(QStringLiteral("(a) gawk > /dev/null, %1 MB: %2 [%3]")
              .arg(options.pageMb)
              .arg(aPage, 0, 'f', 0)
              .arg(Joined(aPageWall)));
    const std::map<int, double> pPage = printPlain(plainPage, options.pageMb, aPage);
    for (const auto& [pipe, runs] : page) {
        const double d = Median(Field(runs, &RunFigures::wallMs));
        // As in (c), %15 comes early in the text but is filled by the last arg call.
        Print(QStringLiteral("(d) execute page, %1, %2 MB: %3 (CPU %4 + gawk %5), d/a = %6, "
                             "d/p = %15 [%7]; "
                             "worst gap %8 [%9]; peak memory MB per MB %10 [%11]; ms per MB "
                             "first tenth %12, last tenth %13%14")
                  .arg(PipeName(pipe))
                  .arg(options.pageMb)
                  .arg(d, 0, 'f', 0)
                  .arg(Median(Field(runs, &RunFigures::ownCpuMs)), 0, 'f', 0)
                  .arg(Median(Field(runs, &RunFigures::childCpuMs)), 0, 'f', 0)
                  .arg(d / aPage, 0, 'f', 2)
                  .arg(Joined(Field(runs, &RunFigures::wallMs)))
                  .arg(Worst(runs, &RunFigures::worstGapMs), 0, 'f', 1)
                  .arg(Joined(Field(runs, &RunFigures::worstGapMs)))
                  .arg(Worst(runs, &RunFigures::peakPerMb), 0, 'f', 2)
                  .arg(Joined(Field(runs, &RunFigures::peakPerMb), 2))
                  .arg(Median(Field(runs, &RunFigures::firstTenthMsPerMb)), 0, 'f', 1)
                  .arg(Median(Field(runs, &RunFigures::lastTenthMsPerMb)), 0, 'f', 1)
                  .arg(Complete(runs) ? QString() : QStringLiteral(" NO REPORT LINE"))
                  .arg(d / pPage.at(pipe), 0, 'f', 2));
    }
    // (d') Error output through the execute page: its output tests the lines for places in
    // scripts, as it does in the program, or is kept from testing them.
    const struct {
        const char* name;
        bool placed;
        bool tested;
    } errorRuns[] = {
        {"error output, lines not tested", false, false},
        {"error output, no place named", false, true},
        {"error output, a place on every line", true, true},
    };
    // Each error variant runs options.rounds times with the first listed pipe size only, writing
    // its own script file.
    for (const auto& e : errorRuns) {
        QList<RunFigures> runs;
        const QString script = WriteErrorScript(dir, options.pageMb, e.placed);
        for (int round = 0; round < options.rounds; ++round)
            runs.append(ThroughPage(gawk, script, options.pipeSizes.constFirst(), options.pageMb,
                                    e.tested));
        Print(QStringLiteral("(d') execute page, %1, %2 MB: %3 (CPU %4 + gawk %5) [%6]; worst gap "
                             "%7; peak memory MB per MB %8%9")
                  .arg(QString::fromLatin1(e.name))
                  .arg(options.pageMb)
                  .arg(Median(Field(runs, &RunFigures::wallMs)), 0, 'f', 0)
                  .arg(Median(Field(runs, &RunFigures::ownCpuMs)), 0, 'f', 0)
                  .arg(Median(Field(runs, &RunFigures::childCpuMs)), 0, 'f', 0)
                  .arg(Joined(Field(runs, &RunFigures::wallMs)))
                  .arg(Worst(runs, &RunFigures::worstGapMs), 0, 'f', 1)
                  .arg(Worst(runs, &RunFigures::peakPerMb), 0, 'f', 2)
                  .arg(Complete(runs) ? QString() : QStringLiteral(" NO REPORT LINE")));
    }

    const auto [first, last] = PaneAppendCost(options.pageMb);
    Print(QStringLiteral("(e) output view alone, %1 KB appends, %2 MB: µs per append first "
                         "tenth %3, last tenth %4")
              .arg(PaneChunk / 1024)
              .arg(options.pageMb)
              .arg(first, 0, 'f', 0)
              .arg(last, 0, 'f', 0));
    for (const QString& line : ErrorLineCost(options.pageMb))
        Print(line);

    if (options.storeMb > 0) {
        for (const QString& line : StoreFigures(options.storeMb))
            Print(line);
    }
    if (options.streamMb > 0) {
        // 16 blocks of 64 kB make a MB: 1024 MB gives 16384 blocks of 65536 bytes each.
        const qint64 blocks = qint64(options.streamMb) * 16; // of 64 kB
        const struct {
            const char* name;
            QString script;
            double mb;
        } streams[] = {
            {"80-byte lines", WriteScript(dir, options.streamMb), double(options.streamMb)},
            {"2-byte lines",
             WriteRepeatScript(dir, QStringLiteral("short.awk"), "x\\n", 32768, blocks, false),
             double(options.streamMb)},
            {"one 50 MB line",
             WriteRepeatScript(dir, QStringLiteral("long.awk"), "y", 65536, 800, true), 50.0},
        };
        for (const auto& s : streams) {
            for (int pipe : options.pipeSizes) {
                // No gawk-alone run is made for these streams, so the message prints d/a as n/a
                // and only single-run figures.
                const RunFigures f = ThroughPage(gawk, s.script, pipe, s.mb);
                Print(QStringLiteral("(j) execute page, %1, %2, %3 MB: %4 ms, d/a n/a; worst gap "
                                     "%5 ms; peak memory MB per MB %6; report line %7, last line "
                                     "shown %8")
                          .arg(QString::fromLatin1(s.name), PipeName(pipe))
                          .arg(s.mb, 0, 'f', 0)
                          .arg(f.wallMs, 0, 'f', 0)
                          .arg(f.worstGapMs, 0, 'f', 1)
                          .arg(f.peakPerMb, 0, 'f', 2)
                          .arg(f.complete ? QStringLiteral("yes") : QStringLiteral("NO"))
                          .arg(f.lastLineShown ? QStringLiteral("yes") : QStringLiteral("NO")));
            }
        }
    }

    if (options.paintRuns > 0) {
        // Each platform runs the program with existing settings, the program's first start, and
        // the bare window for comparison, all with the same number of launches.
        const auto report = [&](const QString& platform, const QString& display) {
            const struct {
                const char* name;
                const char* program;
                StartKind kind;
            } starts[] = {
                {"existing settings", KORVEX_BINARY, StartKind::WithSettings},
                {"first start", KORVEX_BINARY, StartKind::First},
                {"a bare Qt Widgets window, the floor", WINDOW_FLOOR_BINARY, StartKind::First}};
            for (const auto& start : starts) {
                const QString name =
                    platform + QStringLiteral(", ") + QLatin1StringView(start.name);
                const QList<double> times = FirstPaintTimes(QString::fromUtf8(start.program),
                                                            display, start.kind, options.paintRuns);
                // An empty list of times means no paint was ever measured for that start, which is
                // printed instead of a median.
                if (times.isEmpty()) {
                    Print(QStringLiteral("first paint, %1: never seen").arg(name));
                    continue;
                }
                Print(QStringLiteral("first paint, %1: median %2, best %3 (%4 launches)")
                          .arg(name)
                          .arg(Median(times), 0, 'f', 0)
                          .arg(*std::min_element(times.begin(), times.end()), 0, 'f', 0)
                          .arg(times.size()));
            }
        };
        report(QStringLiteral("offscreen"), QString());
        // Xvfb is used only when XvfbServer yields a display; the object lives until the end of
        // this block, through all of its launches.
        const XvfbServer xvfb;
        if (xvfb.display().isEmpty())
            Print(QStringLiteral("first paint, Xvfb: Xvfb not available"));
        else
            report(QStringLiteral("Xvfb"), xvfb.display());
    }
    Print(QStringLiteral("Load average at the end: %1").arg(LoadAverage()));
    return 0;
}
