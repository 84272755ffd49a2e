// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures the editor's live preview with the real gawk: from the last key to the new output
// painted on a 1 MB sample, against the script's own time; how long ending a stale run takes;
// key presses in a 2,000-line script while it previews; and whether many preview runs leave
// processes, file descriptors or memory behind. Prints figures and the load, no verdicts.

#include "BenchUtil.h"

#include "core/Settings.h"
#include "mainwin/EditorPage.h"
#include "output/OutputDocument.h"
#include "output/OutputView.h"
#include "widgets/ScriptEditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <unistd.h>

using namespace korvex;
using namespace korvex::bench;

namespace {

// A sample of about a megabyte of comma-separated records.
QByteArray Sample()
{
    QByteArray text;
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += "name" + QByteArray::number(i % 977) + ',' + QByteArray::number(i * 7 % 1000) +
                ",some words of text to make the line as long as a real one\n";
    return text;
}

void Type(ScriptEditor* editor, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &release);
}

// Waits until the preview shows the output of a run after the one shown before; false when
// none came within the time.
bool AwaitPreview(OutputView* view, const OutputDocument* before, int milliseconds)
{
    const bool shown = WaitInEventLoop(
        [&] { return view->document() != before && view->document()->isComplete(); }, milliseconds);
    if (shown)
        view->viewport()->repaint();
    return shown;
}

int Descendants()
{
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == ::getpid())
            ++count;
    }
    return count;
}

int OpenFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Live preview benchmark"));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Preview runs for the leak check."),
                                        QStringLiteral("n"), QStringLiteral("1000"));
    parser.addOption(runsOption);
    parser.process(app);
    const int runs = parser.value(runsOption).toInt();
    const QString gawk = QStandardPaths::findExecutable(QStringLiteral("gawk"));
    if (gawk.isEmpty()) {
        Print(QStringLiteral("no gawk here"));
        return 1;
    }
    Print(QStringLiteral("load: %1").arg(LoadAverage()));

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("sample.csv"));
    WriteFile(input, Sample());
    // A linear script: one pass, a sum per name.
    const QByteArray linear = "BEGIN { FS = \",\" }\n{ sum[$1] += $2 }\n"
                              "END { for (k in sum) n++; print n }\n";
    const QString script = dir.filePath(QStringLiteral("linear.awk"));
    WriteFile(script, linear);

    QList<double> own;
    for (int i = 0; i < 20; ++i)
        own.append(RunToDevNull({gawk, QStringLiteral("-f"), script, input}).wallMs);
    Print(QStringLiteral("the script's own time on the sample: %1").arg(Figures(own)));

    Settings settings;
    ScriptApp awk = DefaultApp();
    awk.Path = gawk;
    settings.ScriptApps = {awk};
    EditorPage page(settings, [input] { return input; });
    page.resize(1200, 700);
    page.show();
    page.editScript(script);
    ScriptEditor* editor = page.editor();
    auto* view = page.findChild<OutputView*>(QStringLiteral("PreviewOutput"));
    page.findChild<QAbstractButton*>(QStringLiteral("sbPreview"))->setChecked(true);
    AwaitPreview(view, nullptr, 5000);

    // From the last key to the output painted.
    QList<double> latency;
    editor->setCursorPosition(0, 0);
    for (int i = 0; i < 40; ++i) {
        const OutputDocument* before = view->document();
        QElapsedTimer t;
        t.start();
        Type(editor, Qt::Key_Space, QStringLiteral(" "));
        if (!AwaitPreview(view, before, 5000))
            Print(QStringLiteral("no preview within 5 s"));
        latency.append(ElapsedMs(t));
    }
    const double ownP95 = Percentile(own, 95);
    Print(QStringLiteral("last key to preview painted: %1; p95 minus the script's p95: %2 ms, "
                         "ratio to the script's median %3")
              .arg(Figures(latency))
              .arg(Percentile(latency, 95) - ownP95, 0, 'f', 1)
              .arg(Percentile(latency, 95) / Median(own), 0, 'f', 2));

    // A stale run: the key that follows ends it with its processes, before it returns.
    editor->selectAll();
    editor->replaceSelectedText(QStringLiteral("BEGIN { while (1) ; }"));
    QList<double> stale;
    for (int i = 0; i < 20; ++i) {
        WaitInEventLoop([] { return Descendants() > 0; }, 5000);
        QElapsedTimer t;
        t.start();
        Type(editor, Qt::Key_Space, QStringLiteral(" "));
        stale.append(ElapsedMs(t));
        if (Descendants() != 0)
            Print(QStringLiteral("a stale run outlived the key"));
    }
    Print(QStringLiteral("stale run ended (key press included): %1").arg(Figures(stale)));

    // Key presses in a 2,000-line script while the preview runs it.
    QByteArray longScript = linear;
    for (int i = 0; longScript.count('\n') < 2000; ++i)
        longScript += "# note " + QByteArray::number(i) + " about the sums above\n";
    editor->selectAll();
    editor->replaceSelectedText(QString::fromUtf8(longScript));
    AwaitPreview(view, view->document(), 5000);
    editor->setCursorPosition(1000, 0);
    QList<double> keys;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        Type(editor, Qt::Key_X, QStringLiteral("x"));
        editor->viewport()->repaint();
        keys.append(ElapsedMs(t));
        // Now and then the pause that lets a preview run start and finish.
        RunEventLoopFor(i % 10 == 9 ? 200 : 30);
    }
    Print(QStringLiteral("key press in a %1-line script, preview on: %2")
              .arg(editor->lines())
              .arg(Figures(keys)));

    // Many runs: nothing may pile up.
    editor->selectAll();
    editor->replaceSelectedText(QString::fromUtf8(linear));
    AwaitPreview(view, view->document(), 5000);
    const int filesBefore = OpenFiles();
    ResetPeakMemory();
    const qint64 memoryBefore = ResidentBytes();
    int missed = 0;
    for (int i = 1; i <= runs; ++i) {
        const OutputDocument* before = view->document();
        Type(editor, Qt::Key_Space, QStringLiteral(" "));
        if (!AwaitPreview(view, before, 5000))
            ++missed;
        if (i % (std::max(runs / 5, 1)) == 0)
            Print(QStringLiteral("after %1 runs: %2 processes left, %3 open files (%4 before), "
                                 "%5 MB resident (%6 before)")
                      .arg(i)
                      .arg(Descendants())
                      .arg(OpenFiles())
                      .arg(filesBefore)
                      .arg(double(ResidentBytes()) / 1048576.0, 0, 'f', 1)
                      .arg(double(memoryBefore) / 1048576.0, 0, 'f', 1));
    }
    Print(QStringLiteral("runs without a preview within 5 s: %1; load: %2")
              .arg(missed)
              .arg(LoadAverage()));
    return 0;
}
