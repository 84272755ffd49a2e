// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures series of runs over many files, side by side in one run: one job against two,
// output written to files against output only read, and the command line's series against GNU
// parallel running the same interpreter command lines. Prints figures and ratios, no verdicts.

#include "BenchUtil.h"

#include "core/ScriptApp.h"
#include "core/Settings.h"
#include "exec/BatchRun.h"
#include "exec/OutputNames.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

using namespace korvex;
using namespace korvex::bench;

namespace {

// Wall-clock milliseconds of a series through BatchRun.
double Series(const Settings& settings, const QString& script, const QStringList& inputs, int jobs,
              const QStringList& outputPaths)
{
    // Each input is prepared separately, with the saved settings and the script, through
    // PrepareRun.
    BatchSetup setup;
    setup.inputs = inputs;
    setup.jobs = jobs;
    setup.prepare = [&](const QString& input) { return PrepareRun(settings, 0, script, input); };
    // An empty outputPaths keeps the output shown only. A list switches to writing into a folder,
    // one path per input.
    if (!outputPaths.isEmpty()) {
        setup.output = BatchOutput::Folder;
        setup.outputPaths = outputPaths;
    }
    BatchRun batch;
    QEventLoop loop;
    // Queued, so the quit reaches the loop even when finished is emitted before exec() runs; a
    // quit sent before exec() would otherwise be lost.
    QObject::connect(&batch, &BatchRun::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    // -1 when the series does not start; the loop is then never entered.
    if (!batch.start(setup))
        return -1;
    loop.exec();
    return ElapsedMs(clock);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Batch benchmark of Korvex."));
    parser.addHelpOption();
    const QCommandLineOption filesOption(QStringLiteral("files"), QStringLiteral("Files."),
                                         QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption kbOption(QStringLiteral("kb"), QStringLiteral("kB per file."),
                                      QStringLiteral("n"), QStringLiteral("50"));
    parser.addOptions({filesOption, kbOption});
    parser.process(app);
    // toInt gives 0 for text that is not a number, so both counts are clamped to at least 1.
    const int files = std::max(parser.value(filesOption).toInt(), 1);
    const int kb = std::max(parser.value(kbOption).toInt(), 1);

    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    for (const char* name : {"home/.config", "home/scripts", "files"})
        QDir().mkpath(root.filePath(QLatin1String(name)));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));

    // CPU-bound: every line is taken apart several times.
    const QByteArray code =
        "{ for (i = 0; i < 8; i++) { n += split($0, parts, \" \"); s += length(toupper($0)) } } "
        "END { print FILENAME, n, s }\n";
    const QString script = home + QStringLiteral("/scripts/work.awk");
    WriteFile(script, code);
    Settings settings;
    ScriptApp awk = DefaultApp();
    awk.ScriptDir = home + QStringLiteral("/scripts");
    settings.ScriptApps = {awk};
    settings.WaitSeconds = 60;
    // Exits with 1 when the settings cannot be saved, before any input file is written.
    if (!SaveSettings(SettingsFilePath(home + QStringLiteral("/.config/")), settings))
        return 1;
    QByteArray content;
    // Appends 44-character lines, each followed by a running number, until the content reaches kb
    // kB. The last line can overshoot a little. Every file gets the same content.
    while (content.size() < kb * 1024)
        content += "the quick brown fox jumps over the lazy dog " +
                   QByteArray::number(content.size()) + '\n';
    QStringList inputs;
    QByteArray list;
    for (int i = 0; i < files; ++i) {
        inputs.append(
            root.filePath(QStringLiteral("files/f%1.txt").arg(i, 5, 10, QLatin1Char('0'))));
        WriteFile(inputs.last(), content);
        // The list file holds one path per line, for xargs and parallel to read.
        list += QFile::encodeName(inputs.last()) + '\n';
    }
    const QString listFile = root.filePath(QStringLiteral("list"));
    WriteFile(listFile, list);

    Print(QStringLiteral("load average at the start: %1").arg(LoadAverage()));
    Print(QStringLiteral("%1 files of %2 kB, %3 processors, script: %4")
              .arg(files)
              .arg(kb)
              .arg(QThread::idealThreadCount())
              .arg(QString::fromUtf8(code).trimmed()));

    QElapsedTimer clock;
    clock.start();
    double gawkCpu = 0;
    // The baseline runs gawk directly, one file after another; cpuMs adds up each child's user and
    // system time.
    for (const QString& input : inputs)
        gawkCpu += RunToDevNull({awk.Path, QStringLiteral("-f"), script, input}).cpuMs;
    const double direct = ElapsedMs(clock);
    Print(QStringLiteral("gawk directly, one after another: %1 ms (%2 ms per file, CPU %3 ms)")
              .arg(direct, 0, 'f', 0)
              .arg(direct / files, 0, 'f', 2)
              .arg(gawkCpu / files, 0, 'f', 2));

    // jobs=1 runs once, before the alternating rounds.
    const double one = Series(settings, script, inputs, 1, {});
    // Shown and written alternate, each into a folder of its own, so that a drift of the
    // machine touches both alike; the fastest of each counts.
    double two = 0;
    double written = 0;
    for (int round = 0; round < 2; ++round) {
        const double shown = Series(settings, script, inputs, 2, {});
        // Each round writes into a folder of its own, out0 then out1, so the second round does not
        // find the first round's files.
        const QStringList outputs = *OutputPaths(root.filePath(QStringLiteral("out%1").arg(round)),
                                                 QStringLiteral("{stem}.out"), inputs);
        const double wrote = Series(settings, script, inputs, 2, outputs);
        Print(QStringLiteral("round %1: jobs=2 shown only %2 ms, written to a folder %3 ms")
                  .arg(round + 1)
                  .arg(shown, 0, 'f', 0)
                  .arg(wrote, 0, 'f', 0));
        // Keeps the faster of the two rounds for each way of running.
        two = round == 0 ? shown : std::min(two, shown);
        written = round == 0 ? wrote : std::min(written, wrote);
    }
    // What two at once give on this machine without us: its second core may not be all there.
    const ChildTimes xargs =
        RunToDevNull({QStringLiteral("xargs"), QStringLiteral("-d"), QStringLiteral("\n"),
                      QStringLiteral("-n1"), QStringLiteral("-P2"), QStringLiteral("-a"), listFile,
                      awk.Path, QStringLiteral("-f"), script});
    // Below 1 means two at once beat one after another. For example, 0.55 means the time nearly
    // halved.
    Print(QStringLiteral("xargs -P2 running gawk: %1 ms, %2 times gawk one after another")
              .arg(xargs.wallMs, 0, 'f', 0)
              .arg(xargs.wallMs / direct, 0, 'f', 2));
    Print(QStringLiteral("series, output shown only: jobs=1 %1 ms, jobs=2 %2 ms, ratio %3")
              .arg(one, 0, 'f', 0)
              .arg(two, 0, 'f', 0)
              .arg(two / one, 0, 'f', 2));
    // With one 6000 ms, direct 4000 ms and 2000 files, this prints 1.00 ms per file.
    Print(QStringLiteral("per file beyond the interpreter with jobs=1: %1 ms")
              .arg((one - direct) / files, 0, 'f', 2));
    Print(
        QStringLiteral("jobs=2, written to a folder: %1 ms, %2 times shown only (fastest of each)")
            .arg(written, 0, 'f', 0)
            .arg(written / two, 0, 'f', 2));

    // Each input becomes its own --input argument, so 2000 files make 4005 arguments.
    QStringList command{QStringLiteral(KORVEX_BINARY), QStringLiteral("--run"), script,
                        QStringLiteral("--jobs"), QStringLiteral("2")};
    for (const QString& input : inputs)
        command << QStringLiteral("--input") << input;
    const ChildTimes korvex = RunToDevNull(command);
    // parallel is looked up on PATH; without it only the command line's time is printed.
    const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
    if (parallel.isEmpty()) {
        Print(QStringLiteral("korvex --run --jobs 2: %1 ms; GNU parallel is not installed")
                  .arg(korvex.wallMs, 0, 'f', 0));
    } else {
        const ChildTimes gnu =
            RunToDevNull({parallel, QStringLiteral("--will-cite"), QStringLiteral("-j2"),
                          QStringLiteral("-a"), listFile, awk.Path, QStringLiteral("-f"), script});
        Print(QStringLiteral("korvex --run --jobs 2: %1 ms, GNU parallel -j2: %2 ms, ratio %3")
                  .arg(korvex.wallMs, 0, 'f', 0)
                  .arg(gnu.wallMs, 0, 'f', 0)
                  .arg(korvex.wallMs / gnu.wallMs, 0, 'f', 2));
    }
    Print(QStringLiteral("load average at the end: %1").arg(LoadAverage()));
    return 0;
}
