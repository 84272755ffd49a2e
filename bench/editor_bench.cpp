// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures the script editor on a large AWK script: opening it, a key press styled and
// painted at the top, in the middle and at the end, Find next across it, and Replace all of
// many matches as one undo step. Prints figures, no verdicts.

#include "BenchUtil.h"

#include "core/Settings.h"
#include "mainwin/EditorPage.h"
#include "widgets/AwkLexer.h"
#include "widgets/ScriptEditor.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>

using namespace korvex;
using namespace korvex::bench;

namespace {

// Each place in the script gets this many timed presses; with 40 the sorted list gives its median
// at index 20 and its worst as the last entry.
constexpr int KeyPresses = 40;

// A script of about megabytes MB with every kind of AWK token on each few lines.
QByteArray BigScript(int megabytes)
{
    // The six lines are appended as one block, so the text always ends on a whole block and can
    // pass the target by less than one block; a size of 0 or less leaves the text empty.
    static const char* const lines[] = {
        "BEGIN { FS = \",\"; OFS = \"\\t\" }   # set up\n",
        "$1 ~ /^[A-Z][a-z]+$/ && NF > 2 {\n",
        "    total[$1] += $2 * 1.5e2 / count\n",
        "    printf \"%s %d\\n\", substr($3, 1, 10), NR\n",
        "}\n",
        "END { for (k in total) print k, total[k], gensub(/x/, \"y\", \"g\", k) }\n",
    };
    QByteArray text;
    // The cast to qsizetype comes before the multiplications, so 10 MB gives 10485760 without int
    // arithmetic.
    const qsizetype target = qsizetype(megabytes) * 1024 * 1024;
    text.reserve(target + 128);
    while (text.size() < target) {
        for (const char* line : lines)
            text += line;
    }
    return text;
}

struct Figures {
    double openMs = 0;
    QList<double> keyMs;
};

// sendEvent delivers press and release synchronously, so the editor has inserted the character
// before this returns; the forced repaint then puts the styling and painting inside the caller's
// timed span.
void PressKey(ScriptEditor* editor)
{
    // The event text "x" is what the editor inserts on each press.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(editor, &release);
    // Styling and painting happen in the paint that follows.
    editor->viewport()->repaint();
}

// Worst and median time of a key press at line, from the event to the end of its paint.
std::pair<double, double> KeyPressAt(ScriptEditor* editor, int line)
{
    // The cursor is placed, the line scrolled into view and the viewport painted once before
    // timing, so scrolling to a new place and styling it is not charged to the first press.
    editor->setCursorPosition(line, 0);
    editor->ensureLineVisible(line);
    editor->viewport()->repaint();
    QList<double> times;
    for (int i = 0; i < KeyPresses; ++i) {
        QElapsedTimer t;
        t.start();
        PressKey(editor);
        times.append(ElapsedMs(t));
        // Queued work runs after the timer has been read, so it falls between presses and outside
        // each measured span.
        QApplication::processEvents();
    }
    // Sorted ascending, the pair returned is (median, worst): with 40 times, index 20 and index
    // 39.
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.last()};
}

} // namespace

int main(int argc, char* argv[])
{
    // The platform is chosen when QApplication is constructed, so this has to come first; an unset
    // variable counts as empty here too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Script editor benchmark"));
    parser.addHelpOption();
    QCommandLineOption sizeOption(QStringLiteral("size-mb"),
                                  QStringLiteral("Size of the script (default 10)."),
                                  QStringLiteral("MB"), QStringLiteral("10"));
    QCommandLineOption matchesOption(QStringLiteral("matches"),
                                     QStringLiteral("Matches for Replace all (default 100000)."),
                                     QStringLiteral("n"), QStringLiteral("100000"));
    QCommandLineOption plainOption(QStringLiteral("plain"),
                                   QStringLiteral("Edit without highlighting, for comparison."));
    parser.addOption(plainOption);
    parser.addOption(sizeOption);
    parser.addOption(matchesOption);
    parser.process(app);
    // toInt gives 0 for text that is not a number, which makes an empty script.
    const int megabytes = parser.value(sizeOption).toInt();
    const int matches = parser.value(matchesOption).toInt();

    Print(QStringLiteral("load average at start: ") + LoadAverage());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.awk"));
    const QByteArray script = BigScript(megabytes);
    {
        QFile f(path);
        // The benchmark stops with exit code 1 unless every byte of the script reached the file.
        if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size())
            return 1;
    }

    Settings settings;
    settings.ScriptApps = {DefaultApp()};
    // The help text ties --plain to editing without highlighting, and this is what the option
    // changes: the DefExt of the single app is cleared.
    if (parser.isSet(plainOption))
        settings.ScriptApps[0].DefExt.clear();
    EditorPage page(settings, {});
    page.resize(1000, 700);
    // Showing the page and processing events before the clock starts keeps window setup out of the
    // open figure.
    page.show();
    QApplication::processEvents();
    ScriptEditor* editor = page.editor();

    // The open figure covers editScript and one forced paint.
    QElapsedTimer open;
    open.start();
    page.editScript(path);
    editor->viewport()->repaint();
    const double openMs = ElapsedMs(open);
    // qobject_cast yields null when the editor's lexer is not an AwkLexer, and then the
    // unstyled-bytes line is skipped.
    const auto* lexer = qobject_cast<const AwkLexer*>(editor->lexer());
    Print(QStringLiteral("open %1 MB AWK script, first paint included: %2 ms (%3 lines)")
              .arg(double(script.size()) / 1048576.0, 0, 'f', 1)
              .arg(openMs, 0, 'f', 0)
              .arg(editor->lines()));

    // The places are visited in the order top, middle, end, each 10 lines from its edge where it
    // has one.
    const int lines = editor->lines();
    for (const auto& [name, line] :
         {std::pair{"top", 10}, std::pair{"middle", lines / 2}, std::pair{"end", lines - 10}}) {
        const auto [median, worst] = KeyPressAt(editor, line);
        Print(QStringLiteral("key press styled and painted at the %1: median %2 ms, worst %3 ms")
                  .arg(QString::fromLatin1(name))
                  .arg(median, 0, 'f', 2)
                  .arg(worst, 0, 'f', 2));
    }
    if (lexer) {
        Print(QStringLiteral("bytes left unstyled after jumping to the end and back: %1 of %2")
                  .arg(lexer->unstyledBytes())
                  .arg(script.size()));
    }

    // Find next from the top for a text that is only at the very end.
    editor->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    editor->insert(QStringLiteral("needle"));
    editor->SendScintilla(QsciScintilla::SCI_DOCUMENTSTART);
    QElapsedTimer find;
    find.start();
    const int found = editor->searchReplace(QStringLiteral("needle"), QString(), {});
    editor->viewport()->repaint();
    Print(QStringLiteral("find next across the script, paint included: %1 ms (found %2)")
              .arg(ElapsedMs(find), 0, 'f', 1)
              .arg(found));
    // The timer starts before the move to the start, so this figure includes it; without
    // ssoMatchCase, "NEEDLE" matches the inserted "needle".
    QElapsedTimer findWord;
    findWord.start();
    editor->SendScintilla(QsciScintilla::SCI_DOCUMENTSTART);
    editor->searchReplace(QStringLiteral("NEEDLE"), QString(),
                          SynSearchOption::ssoWholeWord | SynSearchOption::ssoEntireScope);
    Print(QStringLiteral("the same, whole word and letter case ignored: %1 ms")
              .arg(ElapsedMs(findWord), 0, 'f', 1));

    // Replace all: a script with the given number of matches.
    QByteArray many;
    // Each line is 29 bytes with one "count" in it: 100000 matches make 2900000 bytes, printed as
    // 2.8 MB.
    for (int i = 0; i < matches; ++i)
        many += "    count[$1] += $2  # tally\n";
    // Lf line ends keep the text byte for byte equal to many, which the undo check compares
    // against.
    editor->setScriptText(many, LineEnd::Lf);
    editor->viewport()->repaint();
    QElapsedTimer replace;
    replace.start();
    // ssoMatchCase limits matches to lowercase "count", and ssoEntireScope covers the whole text,
    // so each line gives exactly one replacement.
    const int replaced =
        editor->searchReplace(QStringLiteral("count"), QStringLiteral("total"),
                              SynSearchOption::ssoReplace | SynSearchOption::ssoReplaceAll |
                                  SynSearchOption::ssoEntireScope | SynSearchOption::ssoMatchCase);
    editor->viewport()->repaint();
    const double replaceMs = ElapsedMs(replace);
    // A single undo is taken; oneStep is true only if that one step brings back the exact text
    // from before Replace all.
    editor->undo();
    const bool oneStep = editor->scriptText() == many;
    Print(QStringLiteral("replace all of %1 matches in %2 MB, paint included: %3 ms (%4 "
                         "replaced; one undo step restores the text: %5)")
              .arg(matches)
              .arg(double(many.size()) / 1048576.0, 0, 'f', 1)
              .arg(replaceMs, 0, 'f', 0)
              .arg(replaced)
              .arg(oneStep ? QStringLiteral("yes") : QStringLiteral("no")));
    Print(QStringLiteral("load average at end: ") + LoadAverage());
    return 0;
}
