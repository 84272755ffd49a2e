// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures what running a script over every listed file costs beyond the interpreter: the
// same gawk run once per file straight from this process against "Apply to all" in a main
// window of this process. Prints figures, no verdicts.

#include "BenchUtil.h"

#include "core/ScriptApp.h"
#include "core/Settings.h"
#include "mainwin/MainForm.h"
#include "mainwin/RunResults.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace korvex;
using namespace korvex::bench;

namespace {

constexpr int TimeoutMs = 600000;

// Milliseconds for the whole series through the window; -1 when it did not end in time.
double ApplyToAll(MainForm& form, int files)
{
    auto* button = form.findChild<QPushButton*>(QStringLiteral("bbApplyAll"));
    auto* progress = form.findChild<QLabel*>(QStringLiteral("laProgress"));
    auto* results = form.findChild<RunResults*>(QStringLiteral("lvResults"));
    const QString done = QStringLiteral("%1 of %1 files").arg(files);
    QElapsedTimer clock;
    clock.start();
    button->click();
    if (!WaitInEventLoop(
            [&] {
                return progress->text().startsWith(done) && results->topLevelItemCount() == files;
            },
            TimeoutMs))
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Apply-to-all benchmark of Korvex."));
    parser.addHelpOption();
    const QCommandLineOption filesOption(QStringLiteral("files"),
                                         QStringLiteral("Files in the list."), QStringLiteral("n"),
                                         QStringLiteral("1000"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds."),
                                          QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({filesOption, roundsOption});
    parser.process(app);
    const int files = std::max(parser.value(filesOption).toInt(), 1);
    const int rounds = std::max(parser.value(roundsOption).toInt(), 1);

    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    for (const char* name : {"home/.config", "home/.cache", "home/scripts", "files"})
        QDir().mkpath(root.filePath(QLatin1String(name)));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));

    const QString script = home + QStringLiteral("/scripts/count.awk");
    WriteFile(script, "{ n++ } END { print FILENAME \": \" n }\n");
    Settings settings;
    ScriptApp awk = DefaultApp();
    awk.ScriptDir = home + QStringLiteral("/scripts");
    settings.ScriptApps = {awk};
    settings.Editor = QStringLiteral("/bin/true");
    settings.DocRoot = root.filePath(QStringLiteral("files"));
    settings.Scripts = {script};
    settings.ScriptIndex = 0;
    for (int i = 0; i < files; ++i) {
        settings.Files.append(settings.DocRoot +
                              QStringLiteral("/f%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        WriteFile(settings.Files.last(), "one\ntwo\nthree\n");
    }
    const QStringList inputs = settings.Files;
    WriteSettingsFile(SettingsFilePath(home + QStringLiteral("/.config/")), settings);

    Print(QStringLiteral("load average at the start: %1").arg(LoadAverage()));
    Print(QStringLiteral("%1 files of 3 lines, script: %2, interpreter: %3")
              .arg(files)
              .arg(QStringLiteral("{ n++ } END { print FILENAME \": \" n }"), awk.Path));
    MainForm form;
    form.show();
    RunEventLoopFor(500);

    QList<double> direct;
    QList<double> series;
    QList<double> directCpu; // of the children, per file
    QList<double> seriesCpu; // of the children and of this process, per file
    QList<double> ownCpu;    // of this process alone, per file
    for (int round = 0; round < rounds; ++round) {
        const CpuTimes before = CpuNow();
        QElapsedTimer clock;
        clock.start();
        for (const QString& input : inputs)
            RunToDevNull({awk.Path, QStringLiteral("-f"), script, input});
        direct.append(double(clock.nsecsElapsed()) / 1e6);
        const CpuTimes between = CpuNow();
        series.append(ApplyToAll(form, files));
        const CpuTimes after = CpuNow();
        directCpu.append((between.childrenMs - before.childrenMs) / files);
        ownCpu.append((after.ownMs - between.ownMs) / files);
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
    Print(QStringLiteral("load average at the end: %1").arg(LoadAverage()));
    form.close();
    return 0;
}
