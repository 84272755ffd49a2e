// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures what long lists cost: start-up and closing of the program with many files and
// scripts in its settings file against the same start with empty lists, the memory per entry,
// and adding many dropped files to the running window. Prints figures, no verdicts.

#include "BenchUtil.h"

#include "mainwin/FileListView.h"
#include "mainwin/MainForm.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <unistd.h>

using namespace korvex;
using namespace korvex::bench;

namespace {

// Ten minutes. It bounds the wait for the first paint, the wait for the end after SIGTERM and the
// wait for dropped files to be listed, so a very long list is not cut off too early.
constexpr int TimeoutMs = 600000;
// MakeFiles puts this many files into each numbered subfolder, so 100000 files go to d000 through
// d099 rather than into one folder with 100000 entries.
constexpr int FilesPerFolder = 1000;

// Qt logs the first flush of a top-level window's backing store to the screen with this text.
const QByteArray FlushMark = "Flushing top level";

// Command-line settings, with the same defaults that ParseOptions offers; program defaults to the
// path that the KORVEX_BINARY macro gives.
struct Options {
    int files = 100000;
    int scripts = 1000;
    int dropped = 10000;
    int runs = 3;
    QString program = QStringLiteral(KORVEX_BINARY);
};

// What one launch gave; negative times when the step never came.
struct Launch {
    // Milliseconds from start until the flush mark showed on standard error. It stays -1 when the
    // mark never came within TimeoutMs, and such launches still go into the medians with that
    // value.
    double shownMs = -1;
    double cpuMs = 0;      // CPU time of the program until its window was shown
    qint64 residentKb = 0; // resident memory when the window was shown
    double closedMs = -1;  // from SIGTERM until the program had saved and ended
};

// Opening for writing creates an empty file, or empties one that exists; QFile closes it when it
// leaves scope, so the file stays at zero bytes.
void Touch(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        Print(QStringLiteral("cannot create %1").arg(path));
}

// count empty files below folder, a thousand to a subfolder.
QStringList MakeFiles(const QString& folder, const QString& pattern, int count)
{
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString sub =
            folder + QStringLiteral("/d%1").arg(i / FilesPerFolder, 3, 10, QLatin1Char('0'));
        // A subfolder is made only at the first file of each thousand. i / FilesPerFolder names
        // it, so file 1500 lands in d001.
        if (i % FilesPerFolder == 0)
            QDir().mkpath(sub);
        // The index is padded to six digits inside the pattern, so "f%1.txt" with i = 42 gives
        // d000/f000042.txt.
        paths.append(sub + u'/' + pattern.arg(i, 6, 10, QLatin1Char('0')));
        Touch(paths.last());
    }
    return paths;
}

// Settings key for entry n, zero-padded to the given width: Numbered(7, 3) is "File007", and
// Numbered(1234, 3) grows to "File1234".
QString Numbered(int n, int digits)
{
    return QStringLiteral("File%1").arg(n, digits, 10, QLatin1Char('0'));
}

void WriteSettings(const QString& home, const QString& docRoot, const QStringList& scripts,
                   const QStringList& files)
{
    // The INI text is built by hand, so lists of any length can be written at once. Each section
    // states its size in Count, and the script index starts at 0.
    QByteArray text = "[Config]\nDocRoot=" + QFile::encodeName(docRoot) +
                      "\n\n[Scripts]\nCount=" + QByteArray::number(scripts.size()) + "\nIndex=0\n";
    // Script keys start at File000 and file keys at File001 (i + 1), so the two sections number
    // their entries differently.
    for (int i = 0; i < scripts.size(); ++i)
        text += Numbered(i, 3).toLatin1() + '=' + QFile::encodeName(scripts[i]) + '\n';
    text += "\n[Files]\nCount=" + QByteArray::number(files.size()) + '\n';
    for (int i = 0; i < files.size(); ++i)
        text += Numbered(i + 1, 3).toLatin1() + '=' + QFile::encodeName(files[i]) + '\n';
    // The file goes to home/.config/korvex.ini, the same path StoredFiles reads back after the
    // program has saved.
    const QString config = home + QStringLiteral("/.config");
    QDir().mkpath(config);
    QFile file(config + QStringLiteral("/korvex.ini"));
    // A failed open or a short write only prints a line; the benchmark goes on with whatever file
    // is there.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        Print(QStringLiteral("cannot write the settings file"));
}

// CPU time (user and system) of a running process, in milliseconds.
double ProcessCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command name in parentheses: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The split starts after the last ')', since the command name can hold spaces or parentheses.
    // Index 0 is then the state (field 3), index 11 is utime (field 14) and index 12 is stime
    // (field 15); missing fields read as 0.
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    // Clock ticks become milliseconds through the tick rate: 250 ticks at 100 ticks per second
    // give 2500 ms. The result is 0 when the process's stat file cannot be opened.
    return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

qint64 ProcessResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

Launch LaunchAndClose(const QString& program, const QString& home)
{
    Launch launch;
    QProcess process;
    process.setProcessEnvironment(ProgramEnvironment(home, {}));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray log;
    // Standard error is read as it comes. When waitForReadyRead gives up, the loop only checks the
    // elapsed time and the process state again, so a timeout or an exited program ends the loop.
    while (clock.elapsed() < TimeoutMs && process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(TimeoutMs))
            continue;
        log += process.readAllStandardError();
        if (log.contains(FlushMark)) {
            launch.shownMs = ElapsedMs(clock);
            // CPU time and memory are sampled at the moment of the paint, while the program still
            // runs; nothing more is read after the break.
            launch.cpuMs = ProcessCpuMs(process.processId());
            launch.residentKb = ProcessResidentKb(process.processId());
            break;
        }
    }
    // Only a window that was shown gets SIGTERM. The clock restarts so closedMs counts from the
    // signal alone, and closedMs stays -1 if the program does not end within TimeoutMs.
    if (launch.shownMs >= 0) {
        clock.start();
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (process.waitForFinished(TimeoutMs))
            launch.closedMs = ElapsedMs(clock);
    }
    // Anything still running, whether it hung before painting or after SIGTERM, is killed and
    // reaped, so the next launch does not meet it.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return launch;
}

QList<Launch> Launches(const QString& program, const QString& home, int runs)
{
    // Its figures are thrown away; only the runs after it count.
    LaunchAndClose(program, home); // warms the file cache
    QList<Launch> launches;
    for (int i = 0; i < runs; ++i)
        launches.append(LaunchAndClose(program, home));
    return launches;
}

// Takes one double member from every launch in order, e.g. Field(big, &Launch::closedMs), for the
// medians and for the bracketed lists of single runs.
QList<double> Field(const QList<Launch>& launches, double Launch::*field)
{
    QList<double> values;
    for (const Launch& l : launches)
        values.append(l.*field);
    return values;
}

// Kept apart from Field because residentKb is a qint64 and Field takes only double members.
double MedianResidentKb(const QList<Launch>& launches)
{
    QList<double> values;
    for (const Launch& l : launches)
        values.append(double(l.residentKb));
    return Median(values);
}

// Whole milliseconds joined with commas, such as "812, 790, 805".
QString Joined(const QList<double>& values)
{
    QStringList texts;
    for (double v : values)
        texts.append(QString::number(v, 'f', 0));
    return texts.join(QStringLiteral(", "));
}

// Number of File keys in the [Files] section of the settings file, as the program wrote it.
int StoredFiles(const QString& home)
{
    QFile file(home + QStringLiteral("/.config/korvex.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    const qsizetype start = text.indexOf("[Files]");
    if (start < 0)
        return -1;
    // Counts lines that start with "File" from "[Files]" up to the next line that opens a section,
    // or to the end. The Count line does not match, and a missing file or section gives -1.
    const qsizetype end = text.indexOf("\n[", start);
    return int(text.mid(start, end < 0 ? -1 : end - start).count("\nFile"));
}

void ReportStartUp(const Options& options, const QString& root)
{
    const QString& program = options.program;
    const QString emptyHome = root + QStringLiteral("/empty");
    const QString bigHome = root + QStringLiteral("/big");
    const QString data = root + QStringLiteral("/data");
    // The empty home lists no scripts or files. The big home lists every file and script made
    // below, with DocRoot at data/files.
    WriteSettings(emptyHome, data, {}, {});
    const QStringList scripts =
        MakeFiles(data + QStringLiteral("/scripts"), QStringLiteral("s%1.awk"), options.scripts);
    const QStringList files =
        MakeFiles(data + QStringLiteral("/files"), QStringLiteral("f%1.txt"), options.files);
    WriteSettings(bigHome, data + QStringLiteral("/files"), scripts, files);

    // All empty-list launches run before the long-list ones, each series with its own discarded
    // first launch.
    const QList<Launch> empty = Launches(program, emptyHome, options.runs);
    const QList<Launch> big = Launches(program, bigHome, options.runs);
    const double shownEmpty = Median(Field(empty, &Launch::shownMs));
    const double shownBig = Median(Field(big, &Launch::shownMs));
    Print(QStringLiteral("start-up, window shown: empty lists %1 ms [%2]; %3 files and %4 "
                         "scripts %5 ms [%6]; difference %7 ms")
              .arg(shownEmpty, 0, 'f', 0)
              .arg(Joined(Field(empty, &Launch::shownMs)))
              .arg(options.files)
              .arg(options.scripts)
              .arg(shownBig, 0, 'f', 0)
              .arg(Joined(Field(big, &Launch::shownMs)))
              .arg(shownBig - shownEmpty, 0, 'f', 0));
    Print(QStringLiteral("CPU time until shown: empty %1 ms, long lists %2 ms")
              .arg(Median(Field(empty, &Launch::cpuMs)), 0, 'f', 0)
              .arg(Median(Field(big, &Launch::cpuMs)), 0, 'f', 0));
    // The memory difference is spread over files and scripts together: 110000 kB more for 101000
    // entries gives 110000 × 1024 / 101000, about 1115 bytes per entry.
    const double entries = double(options.files + options.scripts);
    const double extraKb = MedianResidentKb(big) - MedianResidentKb(empty);
    Print(QStringLiteral("resident memory when shown: empty %1 kB, long lists %2 kB; %3 bytes "
                         "per entry")
              .arg(MedianResidentKb(empty), 0, 'f', 0)
              .arg(MedianResidentKb(big), 0, 'f', 0)
              .arg(extraKb * 1024.0 / entries, 0, 'f', 0));
    // StoredFiles reads the big home after its last launch was closed, so the count shows how many
    // files the program wrote back when it ended.
    Print(QStringLiteral("closing (SIGTERM until ended, settings saved): empty %1 ms [%2]; long "
                         "lists %3 ms [%4]; %5 of %6 files in the saved file")
              .arg(Median(Field(empty, &Launch::closedMs)), 0, 'f', 0)
              .arg(Joined(Field(empty, &Launch::closedMs)))
              .arg(Median(Field(big, &Launch::closedMs)), 0, 'f', 0)
              .arg(Joined(Field(big, &Launch::closedMs)))
              .arg(StoredFiles(bigHome))
              .arg(options.files));
}

// Drops count files onto the list of a window in this process; time until they are listed
// and the longest wait of the event loop meanwhile.
void ReportDrop(const Options& options, const QString& root)
{
    const QString home = root + QStringLiteral("/dropping");
    WriteSettings(home, home, {}, {});
    // Points this process's config home at the folder just written, before the form is
    // constructed.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    const QStringList files =
        MakeFiles(root + QStringLiteral("/dropped"), QStringLiteral("g%1.csv"), options.dropped);
    QList<QUrl> urls;
    for (const QString& f : files)
        urls.append(QUrl::fromLocalFile(f));
    QMimeData mime;
    // Every file goes into one QMimeData as a local-file URL list, the form in which a drag from a
    // file manager carries files.
    mime.setUrls(urls);

    MainForm form;
    form.show();
    // The list is found by its object name. Half a second of event loop lets the shown window
    // settle before anything is timed.
    auto* list = form.findChild<FileListView*>(QStringLiteral("lvFiles"));
    RunEventLoopFor(500);

    // The gap meter runs from before the drop until 300 ms after the rows appeared, so slow work
    // in that span shows as its longest wait.
    GapMeter gaps;
    gaps.start();
    QElapsedTimer clock;
    double listedMs = -1;
    // The drop is posted with a zero timer, so it runs inside WaitInEventLoop's loop, where
    // GapMeter can see how long it blocks. An enter event precedes the drop, as in a real drag.
    QTimer::singleShot(0, &form, [&] {
        clock.start();
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
    });
    // The drop counts as done when the model holds dropped + 1 rows. clock.isValid() keeps the
    // check false until the posted drop has started the clock, and listedMs stays -1 on timeout.
    if (WaitInEventLoop(
            [&] { return clock.isValid() && list->model()->rowCount() == options.dropped + 1; },
            TimeoutMs))
        listedMs = ElapsedMs(clock);
    // A little longer, so that work the drop left for later shows in the gap.
    RunEventLoopFor(300);
    gaps.stop();
    Print(QStringLiteral("dropping %1 files onto the list: listed after %2 ms, longest wait of "
                         "the event loop %3 ms")
              .arg(options.dropped)
              .arg(listedMs, 0, 'f', 0)
              .arg(gaps.worstMs(), 0, 'f', 0));
    form.close();
}

Options ParseOptions(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Long-list benchmark of Korvex."));
    parser.addHelpOption();
    const QCommandLineOption files(QStringLiteral("files"),
                                   QStringLiteral("Files in the settings file."),
                                   QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption scripts(QStringLiteral("scripts"),
                                     QStringLiteral("Scripts in the settings file."),
                                     QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption dropped(QStringLiteral("dropped"),
                                     QStringLiteral("Files dropped at once (0 skips it)."),
                                     QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Launches per case."),
                                  QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption program(QStringLiteral("program"),
                                     QStringLiteral("The program to launch."),
                                     QStringLiteral("path"), QStringLiteral(KORVEX_BINARY));
    parser.addOptions({files, scripts, dropped, runs, program});
    parser.process(app);
    Options options;
    // Files, scripts and dropped are taken as given; text that is not a number gives 0. Only runs
    // is raised to at least 1.
    options.files = parser.value(files).toInt();
    options.scripts = parser.value(scripts).toInt();
    options.dropped = parser.value(dropped).toInt();
    options.runs = std::max(parser.value(runs).toInt(), 1);
    options.program = parser.value(program);
    return options;
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt picks its platform plugin when QApplication is constructed, so offscreen has to be set
    // before that; a platform the caller set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = ParseOptions(app);
    // Every generated home, file and script lies under this one folder, which is removed when root
    // leaves scope at the end of main.
    QTemporaryDir root;
    if (!root.isValid()) {
        Print(QStringLiteral("a temporary folder is needed"));
        return 1;
    }
    // Load averages are printed before and after, so a busy machine shows beside the figures.
    Print(QStringLiteral("Load average at the start: %1").arg(LoadAverage()));
    ReportStartUp(options, root.path());
    // A dropped count of 0 or below skips the drop figures.
    if (options.dropped > 0)
        ReportDrop(options, root.path());
    Print(QStringLiteral("Load average at the end: %1").arg(LoadAverage()));
    return 0;
}
