// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures what running a script over every listed file costs beyond the interpreter: the
// same gawk run once per file straight from this process against "Apply to all" in a main
// window of this process; then the results table of a long series alone. Prints figures, no
// verdicts.

#include "BenchUtil.h"

#include "core/ScriptApp.h"
#include "core/Settings.h"
#include "mainwin/MainForm.h"
#include "mainwin/RunControl.h"
#include "mainwin/RunResults.h"
#include "output/OutputDocument.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace korvex;
using namespace korvex::bench;

namespace {

// Ten minutes: the ceiling for a whole series through the window, for a turn of the table taking
// rows in, and for the table's final paint. A wait that passes it gives up instead of blocking the
// benchmark.
constexpr int TimeoutMs = 600000;

// Milliseconds for the whole series through the window; -1 when it did not end in time.
double ApplyToAll(MainForm& form, int files)
{
    // The form must hold children with these object names; findChild returns null when none
    // matches, and the calls below use the pointers without checking.
    auto* button = form.findChild<QPushButton*>(QStringLiteral("bbApplyAll"));
    auto* progress = form.findChild<QLabel*>(QStringLiteral("laProgress"));
    auto* results = form.findChild<RunResults*>(QStringLiteral("lvResults"));
    // The progress text that marks the end. For files = 1000 it is "1000 of 1000 files"; the wait
    // only matches the start of the label, so any text after it is allowed.
    const QString done = QStringLiteral("%1 of %1 files").arg(files);
    QElapsedTimer clock;
    clock.start();
    // The clock starts before the click, so the span covers starting the series as well as every
    // run and the rows reaching the table.
    button->click();
    // The series counts as ended only when the label shows every file done and the table holds one
    // row per file. Checking both keeps the clock from stopping at whichever of the two comes
    // first.
    if (!WaitInEventLoop(
            [&] { return progress->text().startsWith(done) && results->rowCount() == files; },
            TimeoutMs))
        return -1;
    return ElapsedMs(clock);
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    // Counting starts at construction. Qt removes an event filter when its object is destroyed, so
    // a counter on the stack counts only the paints within its scope.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        // Passes the base class result on, so paint events still reach the widget; the counter
        // only watches them.
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

// A finished run of a series writing into writtenDir, with a few lines of output as
// RunSeries leaves it; every tenth fails with a line of error output. Returns the
// milliseconds the table took to accept it.
double HandOver(RunResults& table, const OutputDocument& page, int index, const QString& filesDir,
                const QString& writtenDir)
{
    // The index is padded to six digits, so index 42 gives "f000042.txt". Names stay unique and in
    // order up to 999999 rows.
    const QString name = QStringLiteral("f%1.txt").arg(index, 6, 10, QLatin1Char('0'));
    BatchRunEnd end;
    end.index = index;
    RunSummary& summary = end.summary;
    summary.input = filesDir + u'/' + name;
    // Spreads the elapsed times between 3 and 999 ms, so the column does not hold one repeated
    // value. For example, index 1000 gives 3 + 1000 % 997 = 6.
    summary.elapsedMs = 3 + index % 997;
    // Each result gets its own output document, made from the one shared page, so every row
    // carries an output of its own.
    std::unique_ptr<OutputDocument> output = page.sibling();
    // Imitates what the count script prints for a three-line file: the input path, a colon and 3.
    const QByteArray text = QFile::encodeName(summary.input) + ": 3\n";
    output->append(text, OutputStream::Standard);
    summary.outputBytes = text.size();
    // Indices 9, 19, 29 and so on, one run in ten, get a line of error output and exit code 2.
    if (index % 10 == 9) {
        const QByteArray error = "awk: cmd. line:1: fatal: division by zero attempted\n";
        output->append(error, OutputStream::Error);
        summary.errorBytes = error.size();
        summary.result.exitCode = 2;
    }
    // Ends and completes the output as a finished run leaves it, before it is handed over.
    ReportRunEnd(*output, summary.result, false);
    output->complete();
    end.written = writtenDir + u'/' + name;
    // Only the hand-over is timed; building the output above is not counted.
    QElapsedTimer clock;
    clock.start();
    // The output is moved in, so the table owns it from here on.
    table.addResult(end, std::move(output));
    return ElapsedMs(clock);
}

// Milliseconds from the last row handed over until the table has painted its rows; the rows
// come perTurn at a time, one turn of the event loop after another, as the runs of a series
// end, or all in one turn (perTurn 0), as a job log is imported. Also prints the turns taking
// rows in, and the memory per row.
double FillTable(RunResults& table, int rows, int perTurn, const QString& filesDir)
{
    // The written paths point beside filesDir, for example "/tmp/x/files" gives
    // "/tmp/x/files-out". The benchmark never writes anything there.
    const QString writtenDir = filesDir + QStringLiteral("-out");
    // An empty page whose sibling() supplies the output document of every row.
    const OutputDocument page;
    // Counts paints on the viewport, where the rows are drawn, not on the table's frame.
    const PaintCounter paints(table.viewport());
    // Empties the table from the previous fill, so the 64-a-turn fill and the one-turn fill both
    // start from zero rows.
    table.clearResults(filesDir, writtenDir);
    // Lets the clearing settle before memory is sampled.
    RunEventLoopFor(200);
    // Returns what earlier rows left behind and starts a new peak, so the resident figure printed
    // below is about these rows.
    ResetPeakMemory();
    const qint64 memoryBefore = ResidentBytes();
    QList<double> turns;
    double handing = 0;
    int handed = 0;
    // Hands over every row but the last one. The last is handed over afterwards, so the final
    // timing starts from that row alone. With 100000 rows and perTurn 64, this loop takes 99999
    // rows in 1563 turns: 1562 turns of 64 rows and a last turn of 31.
    while (handed < rows - 1) {
        // With perTurn 0 the loop takes every row but the last in one pass and never returns to
        // the event loop in between.
        const int last = perTurn > 0 ? std::min(handed + perTurn, rows - 1) : rows - 1;
        for (; handed < last; ++handed)
            handing += HandOver(table, page, handed, filesDir, writtenDir);
        if (perTurn > 0) {
            QElapsedTimer clock;
            clock.start();
            // One turn lasts until the table shows every row handed over so far. The result of the
            // wait is not checked, so a turn that stalls is recorded at its full length.
            WaitInEventLoop([&] { return table.rowCount() == handed; }, TimeoutMs);
            turns.append(ElapsedMs(clock));
        }
    }
    // The hand-over time of the last row is not added to handing, so the average below divides by
    // rows - 1.
    HandOver(table, page, rows - 1, filesDir, writtenDir);
    QElapsedTimer clock;
    clock.start();
    // As the end of a series does.
    table.fitColumns();
    // The count is taken after the columns are fitted. Only a paint that comes after the last row
    // and the fit ends the wait.
    const int painted = paints.count();
    WaitInEventLoop([&] { return paints.count() > painted; }, TimeoutMs);
    const double ms = ElapsedMs(clock);
    Print(QStringLiteral("  rows handed over: %1 µs per row")
              .arg(handing * 1000 / (rows - 1), 0, 'f', 2));
    if (!turns.isEmpty())
        Print(QStringLiteral("  turns taking %1 rows in: %2").arg(perTurn).arg(Figures(turns)));
    // The growth since the clear is divided by all the rows, including the last one, and includes
    // each row's output document.
    Print(QStringLiteral("  resident memory per row (with its output): %1 bytes; rows shown: %2")
              .arg(double(ResidentBytes() - memoryBefore) / rows, 0, 'f', 0)
              .arg(table.rowCount()));
    return ms;
}

// Milliseconds per frame: each event sent to the focused table, then the wait until the
// table has painted what it moved to.
QList<double> Frames(RunResults& table, const std::function<void()>& send, int frames)
{
    // A new counter for each series of frames, so earlier paints do not count.
    const PaintCounter paints(table.viewport());
    QList<double> times;
    for (int i = 0; i < frames; ++i) {
        const int painted = paints.count();
        QElapsedTimer clock;
        clock.start();
        send();
        // A frame that brings no paint within two seconds ends the loop. The list then holds fewer
        // samples than were asked for, and Figures prints the count.
        if (!WaitInEventLoop([&] { return paints.count() > painted; }, 2000))
            break;
        times.append(ElapsedMs(clock));
    }
    return times;
}

void Press(Qt::Key key)
{
    // Events go to whichever widget has the focus, so the keys reach the table only while it holds
    // it; MeasureTable prints whether it does.
    QWidget* focus = QApplication::focusWidget();
    // Press and release are sent straight to the widget, without going through the window system,
    // so they also work on the offscreen platform.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    QApplication::sendEvent(focus, &release);
}

// Three notches of the wheel down, over the middle of the table.
void Wheel(RunResults& table)
{
    // The point is in viewport coordinates, and the global position is mapped from that same
    // point.
    const QPointF at = table.viewport()->rect().center();
    // The angle delta is in eighths of a degree: -360 is 45 degrees, three 15-degree notches, and
    // the negative sign means downward.
    QWheelEvent wheel(at, table.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -360),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table.viewport(), &wheel);
}

void MeasureTable(int rows, const QString& filesDir)
{
    Print(QStringLiteral("results table of %1 rows, load average %2").arg(rows).arg(LoadAverage()));
    RunResults table;
    // A fixed size means a page and a wheel step cover the same number of rows from one run to the
    // next.
    table.resize(1000, 420);
    table.show();
    table.activateWindow();
    // Press sends keys to the focus widget, so the table is shown, activated and focused before
    // any fill or frame is measured.
    table.setFocus();
    RunEventLoopFor(300);
    // The 64-a-turn fill runs first and the one-turn fill second. Each fill clears the table
    // first, so the key and wheel frames below run over the table as the one-turn fill left it.
    for (const int perTurn : {64, 0}) {
        const double ms = FillTable(table, rows, perTurn, filesDir);
        Print(QStringLiteral("  %1: last row handed over to the table painted %2 ms")
                  .arg(perTurn > 0 ? QStringLiteral("rows arriving %1 a turn").arg(perTurn)
                                   : QStringLiteral("all rows in one turn"))
                  .arg(ms, 0, 'f', 1));
    }
    Print(QStringLiteral("  focus on the table: %1")
              .arg(QApplication::focusWidget() == &table ? QStringLiteral("yes")
                                                         : QStringLiteral("no")));
    // Every measurement starts from the top: one Home press whose frame is thrown away, then the
    // frames that count.
    const auto fromTop = [&table](const std::function<void()>& send, int frames) {
        Frames(
            table, [] { Press(Qt::Key_Home); }, 1);
        return Frames(table, send, frames);
    };
    // The row reached shows how far 400 PageDowns got before they ended or stopped bringing
    // paints.
    Print(QStringLiteral("  frames of PageDown: %1; at row %2")
              .arg(Figures(fromTop([] { Press(Qt::Key_PageDown); }, 400)))
              .arg(table.currentIndex().row()));
    // The scroll bar's value against its maximum shows how far the wheel frames scrolled.
    Print(QStringLiteral("  frames of the wheel: %1; scrolled to %2 of %3")
              .arg(Figures(fromTop([&table] { Wheel(table); }, 400)))
              .arg(table.verticalScrollBar()->value())
              .arg(table.verticalScrollBar()->maximum()));
    Print(
        QStringLiteral("  frame of End: %1").arg(Figures(fromTop([] { Press(Qt::Key_End); }, 1))));
    // Empties the table before the last load average is read.
    table.clearResults(filesDir);
    Print(QStringLiteral("load average after the table: %1").arg(LoadAverage()));
}

} // namespace

int main(int argc, char* argv[])
{
    // Uses the offscreen platform unless the caller chose one, so the benchmark runs without a
    // display. It must be set before QApplication reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Apply-to-all benchmark of Korvex."));
    parser.addHelpOption();
    const QCommandLineOption filesOption(QStringLiteral("files"),
                                         QStringLiteral("Files in the list."), QStringLiteral("n"),
                                         QStringLiteral("1000"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Rounds; 0 runs no series."),
                                          QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption tableOption(
        QStringLiteral("table-rows"),
        QStringLiteral("Rows of the results table alone; 0 skips it."), QStringLiteral("n"),
        QStringLiteral("100000"));
    const QCommandLineOption jobsOption(
        QStringLiteral("jobs"), QStringLiteral("Runs at once; 0 keeps the program's default."),
        QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({filesOption, roundsOption, tableOption, jobsOption});
    parser.process(app);
    // toInt gives 0 for text that is not a number. Files are clamped to at least 1 and rounds and
    // table rows to at least 0, so "--files abc" gives 1 file.
    const int files = std::max(parser.value(filesOption).toInt(), 1);
    const int rounds = std::max(parser.value(roundsOption).toInt(), 0);
    const int tableRows = std::max(parser.value(tableOption).toInt(), 0);
    // Jobs are not clamped; 0 or any negative value keeps the default from Settings.
    const int jobs = parser.value(jobsOption).toInt();

    // All files, the home folder and the settings live under one temporary directory, which is
    // removed when it goes out of scope.
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    for (const char* name : {"home/.config", "home/.cache", "home/scripts", "files"})
        QDir().mkpath(root.filePath(QLatin1String(name)));
    // HOME and the XDG folders point into the temporary tree before the settings are written and
    // the form is created. The form therefore reads the settings written here, not the user's.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));

    const QString script = home + QStringLiteral("/scripts/count.awk");
    // The script counts the lines of a file and prints "path: n", the line HandOver imitates for
    // the table rows.
    WriteFile(script, "{ n++ } END { print FILENAME \": \" n }\n");
    Settings settings;
    ScriptApp awk = DefaultApp();
    awk.ScriptDir = home + QStringLiteral("/scripts");
    settings.ScriptApps = {awk};
    // An editor command that exits at once.
    settings.Editor = QStringLiteral("/bin/true");
    // Only a positive --jobs overrides the default.
    if (jobs > 0)
        settings.Jobs = jobs;
    settings.DocRoot = root.filePath(QStringLiteral("files"));
    settings.Scripts = {script};
    settings.ScriptIndex = 0;
    for (int i = 0; i < files; ++i) {
        // The index is padded to five digits, so file 42 is "f00042.txt".
        settings.Files.append(settings.DocRoot +
                              QStringLiteral("/f%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        WriteFile(settings.Files.last(), "one\ntwo\nthree\n");
    }
    // The same paths, kept for the direct gawk runs of every round.
    const QStringList inputs = settings.Files;
    // The settings are written under the temporary home before the form is created.
    WriteSettingsFile(SettingsFilePath(home + QStringLiteral("/.config/")), settings);

    Print(QStringLiteral("load average at the start: %1").arg(LoadAverage()));
    Print(QStringLiteral("%1 files of 3 lines, script: %2, interpreter: %3, %4 at once")
              .arg(files)
              .arg(QStringLiteral("{ n++ } END { print FILENAME \": \" n }"), awk.Path)
              .arg(settings.Jobs));
    MainForm form;
    form.show();
    // Half a second of event loop lets the window show and settle before any timing.
    RunEventLoopFor(500);

    QList<double> direct;
    QList<double> series;
    QList<double> directCpu; // of the children, per file
    QList<double> seriesCpu; // of the children and of this process, per file
    QList<double> ownCpu;    // of this process alone, per file
    // Each round runs gawk directly and then the window's series, back to back. CPU is sampled
    // between them so each part gets its own share.
    for (int round = 0; round < rounds; ++round) {
        const CpuTimes before = CpuNow();
        QElapsedTimer clock;
        clock.start();
        for (const QString& input : inputs)
            RunToDevNull({awk.Path, QStringLiteral("-f"), script, input});
        direct.append(ElapsedMs(clock));
        const CpuTimes between = CpuNow();
        series.append(ApplyToAll(form, files));
        const CpuTimes after = CpuNow();
        // RUSAGE_CHILDREN counts only children that have been waited for; RunToDevNull waits for
        // each gawk it starts, so their time is in the difference.
        directCpu.append((between.childrenMs - before.childrenMs) / files);
        ownCpu.append((after.ownMs - between.ownMs) / files);
        // The series' CPU per file adds this process's own time to its children's, because the
        // window does its part in this process.
        seriesCpu.append((after.childrenMs - between.childrenMs) / files + ownCpu.last());
        Print(QStringLiteral("round %1: gawk directly %2 ms, apply to all %3 ms; CPU per file: "
                             "gawk directly %4 ms, apply to all %5 ms (this process %6 ms)")
                  .arg(round + 1)
                  .arg(direct.last(), 0, 'f', 0)
                  .arg(series.last(), 0, 'f', 0)
                  .arg(directCpu.last(), 0, 'f', 2)
                  .arg(seriesCpu.last(), 0, 'f', 2)
                  .arg(ownCpu.last(), 0, 'f', 2));
    }
    if (rounds > 0) {
        // Medians over the rounds, divided by the files. With 1000 files and medians of 2500 ms
        // and 4000 ms, that gives 2.50 ms and 4.00 ms per file and an overhead of 1.50 ms.
        const double a = Median(direct) / files;
        const double b = Median(series) / files;
        Print(QStringLiteral("per file (medians): gawk directly %1 ms, apply to all %2 ms, "
                             "overhead %3 ms")
                  .arg(a, 0, 'f', 2)
                  .arg(b, 0, 'f', 2)
                  .arg(b - a, 0, 'f', 2));
        Print(QStringLiteral("CPU per file (medians): gawk directly %1 ms, apply to all %2 ms, "
                             "overhead %3 ms; this process alone %4 ms, %5 times gawk directly")
                  .arg(Median(directCpu), 0, 'f', 2)
                  .arg(Median(seriesCpu), 0, 'f', 2)
                  .arg(Median(seriesCpu) - Median(directCpu), 0, 'f', 2)
                  .arg(Median(ownCpu), 0, 'f', 2)
                  .arg(Median(ownCpu) / Median(directCpu), 0, 'f', 2));
    }
    // The window is closed before the table is measured on its own.
    form.close();
    if (tableRows > 0)
        MeasureTable(tableRows, settings.DocRoot);
    Print(QStringLiteral("load average at the end: %1").arg(LoadAverage()));
    return 0;
}
