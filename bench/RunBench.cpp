// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What "korvex --run" adds to the interpreter: the start-up cost, and the cost per byte of
// output that goes to a pipe. Each case runs gawk directly and through korvex, one after the
// other and each first in turn, so a slow phase of the machine touches both alike. Start-up
// also runs gawk through the Qt Core floor, a program that maps Qt Core and does nothing else.

#include "BenchUtil.h"

#include "core/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

using namespace korvex;
using namespace korvex::bench;

namespace {

// Defaults match those of ParseOptions; program is filled from the command line.
struct Options {
    int runs = 51;
    int sizeMb = 100;
    int rounds = 5;
    QString program;
};

QString Ms(double ms) { return QString::number(ms, 'f', 2); }

// The value below which share of the sorted values lie.
double Quantile(QList<double> values, double share)
{
    // Sorts its own copy, leaving the caller's list as it was, and truncates the index: with 51
    // values, 0.1 picks index 5 and 0.9 picks index 45. An empty list gives 0.
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[qsizetype(share * double(values.size() - 1))];
}

// Wall and CPU times in the order added; the i-th entries of two series come from the same round.
struct Series {
    QList<double> wall;
    QList<double> cpu;
    void add(const ChildTimes& t)
    {
        wall.append(t.wallMs);
        cpu.append(t.cpuMs);
    }
    QString describe() const
    {
        return QStringLiteral("median %1 ms (10 %: %2, 90 %: %3), CPU %4 ms")
            .arg(Ms(Median(wall)), Ms(Quantile(wall, 0.1)), Ms(Quantile(wall, 0.9)),
                 Ms(Median(cpu)));
    }
};

void StartUp(const Options& options, const QString& gawk, const QString& script)
{
    Print(QStringLiteral("\nStart-up: gawk -f empty.awk (BEGIN {}), %1 runs each, output on "
                         "/dev/null")
              .arg(options.runs));
    const QStringList direct{gawk, QStringLiteral("-f"), script};
    // The floor gets the whole direct command line as its arguments, so it spawns exactly the gawk
    // command that direct runs.
    const QStringList floor = QStringList{QStringLiteral(CORE_FLOOR_BINARY)} + direct;
    // korvex gets only the script; its interpreter comes from the settings file that main writes.
    const QStringList through{options.program, QStringLiteral("--run"), script};
    // One of each first, to fill the file cache.
    for (const QStringList* argv : {&direct, &floor, &through})
        RunToDevNull(*argv);
    Series a;
    Series f;
    Series b;
    for (int i = 0; i < options.runs; ++i) {
        // Each goes first in turn.
        const std::pair<Series*, const QStringList*> order[] = {
            {&a, &direct}, {&f, &floor}, {&b, &through}};
        // The order rotates: round 0 runs a, f, b; round 1 runs f, b, a; round 2 runs b, a, f.
        for (int k = 0; k < 3; ++k) {
            const auto& [series, argv] = order[(i + k) % 3];
            series->add(RunToDevNull(*argv));
        }
    }
    // Gives the difference of the medians, and also the median of the per-round differences, which
    // pairs runs from the same round.
    const auto addedTo = [](const Series& more, const Series& less) {
        QList<double> differences;
        for (qsizetype i = 0; i < less.wall.size(); ++i)
            differences.append(more.wall[i] - less.wall[i]);
        return QStringLiteral("%1 ms, CPU %2 ms (median of the wall times' difference %3 ms)")
            .arg(Ms(Median(more.wall) - Median(less.wall)), Ms(Median(more.cpu) - Median(less.cpu)),
                 Ms(Median(differences)));
    };
    Print(QStringLiteral("  gawk directly:      ") + a.describe());
    Print(QStringLiteral("  Qt Core floor:      ") + f.describe());
    Print(QStringLiteral("  korvex --run:       ") + b.describe());
    Print(QStringLiteral("  added by Qt Core:   ") + addedTo(f, a));
    Print(QStringLiteral("  added by korvex:    ") + addedTo(b, a));
    Print(QStringLiteral("  beyond the floor:   ") + addedTo(b, f));
}

void Output(const Options& options, const QString& gawk, const QString& script)
{
    Print(QStringLiteral("\nOutput: %1 MB of 80-byte lines to a pipe that the bench reads, %2 "
                         "rounds")
              .arg(options.sizeMb)
              .arg(options.rounds));
    const QStringList direct{gawk, QStringLiteral("-f"), script};
    const QStringList through{options.program, QStringLiteral("--run"), script};
    Series a;
    Series b;
    QStringList aRuns;
    QStringList bRuns;
    // Holds the byte counts of the last round only, direct and then korvex, so a short read shows
    // next to the ratio.
    qint64 bytes[2] = {0, 0};
    for (int i = 0; i < options.rounds; ++i) {
        // Who goes first alternates, so that neither always follows the other.
        const bool directFirst = i % 2 == 0;
        const ChildTimes first = RunToPipe(directFirst ? direct : through);
        const ChildTimes second = RunToPipe(directFirst ? through : direct);
        // Whichever went first, x is always the direct run and y the korvex run.
        const ChildTimes& x = directFirst ? first : second;
        const ChildTimes& y = directFirst ? second : first;
        a.add(x);
        b.add(y);
        aRuns.append(Ms(x.wallMs));
        bRuns.append(Ms(y.wallMs));
        bytes[0] = x.bytes;
        bytes[1] = y.bytes;
    }
    Print(QStringLiteral("  gawk directly:      ") + a.describe() + QStringLiteral(" [") +
          aRuns.join(QStringLiteral(", ")) + QStringLiteral("]"));
    Print(QStringLiteral("  korvex --run:       ") + b.describe() + QStringLiteral(" [") +
          bRuns.join(QStringLiteral(", ")) + QStringLiteral("]"));
    // The ratio of median wall times, korvex over direct; above 1 means korvex took longer.
    Print(QStringLiteral("  ratio:              %1 (bytes read %2 and %3)")
              .arg(QString::number(Median(b.wall) / Median(a.wall), 'f', 3))
              .arg(bytes[0])
              .arg(bytes[1]));
}

Options ParseOptions(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("What korvex --run adds to gawk."));
    parser.addHelpOption();
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Start-up runs."),
                                  QStringLiteral("n"), QStringLiteral("51"));
    const QCommandLineOption size(QStringLiteral("size-mb"),
                                  QStringLiteral("Output of the pipe runs, in MB."),
                                  QStringLiteral("n"), QStringLiteral("100"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Pipe runs."),
                                    QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption program(QStringLiteral("program"),
                                     QStringLiteral("The program to run."), QStringLiteral("path"),
                                     QStringLiteral(KORVEX_BINARY));
    parser.addOptions({runs, size, rounds, program});
    parser.process(app);
    Options options;
    // All three counts are raised to at least 1; text that is not a number gives 0 and so becomes
    // 1.
    options.runs = std::max(parser.value(runs).toInt(), 1);
    options.sizeMb = std::max(parser.value(size).toInt(), 1);
    options.rounds = std::max(parser.value(rounds).toInt(), 1);
    options.program = parser.value(program);
    return options;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const Options options = ParseOptions(app);
    const QString gawk = QStandardPaths::findExecutable(QStringLiteral("gawk"));
    if (gawk.isEmpty()) {
        Print(QStringLiteral("gawk is needed"));
        return 1;
    }
    QTemporaryDir dir;
    const QString scripts = dir.filePath(QStringLiteral("scripts"));
    QDir().mkpath(scripts);
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    // One script app, based on the default but with gawk as its path and the temporary scripts
    // folder as its folder.
    Settings settings;
    ScriptApp awk = DefaultApp();
    awk.Path = gawk;
    awk.ScriptDir = scripts;
    settings.ScriptApps = {awk};
    WriteSettingsFile(dir.filePath(QStringLiteral("config/korvex.ini")), settings);
    const QString empty = scripts + QStringLiteral("/empty.awk");
    const QString output = scripts + QStringLiteral("/output.awk");
    // output.awk prints sizeMb × 1000000 / 80 lines, worked out in qint64 so that sizes above 2147
    // MB do not overflow an int. With 100, that is 1250000 lines of 80 bytes, 100000000 bytes in
    // all, which is decimal megabytes.
    WriteFile(empty, "BEGIN {}\n");
    // 10 digits, a blank, 68 letters and the line end: 80 bytes.
    WriteFile(output, "BEGIN { for (i = 0; i < " +
                          QByteArray::number(qint64(options.sizeMb) * 1000000 / 80) +
                          "; i++) printf \"%010d %s\\n\", i, \"" + QByteArray(68, 'x') + "\" }\n");
    // korvex finds its settings here and runs as it would with no display at all.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    // Removing these variables from this process means every child it starts inherits none of
    // them.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        qunsetenv(name);

    Print(QStringLiteral("korvex --run benchmark; load average %1").arg(LoadAverage()));
    StartUp(options, gawk, empty);
    Output(options, gawk, output);
    Print(QStringLiteral("\nload average at the end %1").arg(LoadAverage()));
    return 0;
}
