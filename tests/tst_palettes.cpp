// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "mainwin/MainForm.h"
#include "output/OutputView.h"
#include "testutil.h"
#include "theme/TextColours.h"
#include "widgets/Highlighters.h"
#include "widgets/Qsci.h"
#include "widgets/ScriptEditor.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyleFactory>

#include <memory>

using namespace korvex;

namespace {

// Index of the editor page in the stacked widget "pcMain". editorStyles waits for currentIndex to
// reach it after Ctrl+E before it looks up the editor.
constexpr int EditorPageIndex = 1;
// The failed run counts as finished once the pane's text contains this. Its offset in that text
// also locates the report line whose colour is checked.
const QString ErrorReport = QStringLiteral("Error processing script");

// A text colour and the background it is drawn on.
struct Pair {
    // Label that opens the failure message for the pair, such as "error output on a match".
    QString what;
    QColor text;
    QColor background;
};

// The pairs below the least contrast, each with its colours and ratio.
QStringList ShortPairs(const QList<Pair>& pairs)
{
    // Gathers one description per short pair, so a single comparison with an empty string reports
    // every failing pair at once.
    QStringList shortPairs;
    for (const Pair& p : pairs) {
        const double ratio = ContrastRatio(p.text, p.background);
        // A pair whose ratio equals TextContrast passes. The ratio is printed with two decimals,
        // so 3.456 appears as "3.46:1".
        if (ratio < TextContrast)
            shortPairs.append(QStringLiteral("%1: %2 on %3 is %4:1")
                                  .arg(p.what, p.text.name(), p.background.name())
                                  .arg(ratio, 0, 'f', 2));
    }
    // Empty when every pair reaches the threshold; joined, that gives an empty QString.
    return shortPairs;
}

// The colour Scintilla keeps for a style (its fore- or background message).
QColor StyleColour(const ScriptEditor& editor, unsigned int message, int style)
{
    // Scintilla packs the colour with red in the low byte, green in the next and blue in the
    // third, so the shifts unpack it in that order. For example, 0x00FF8000 gives red 0x00, green
    // 0x80 and blue 0xFF.
    const long bgr = editor.SendScintilla(message, static_cast<unsigned long>(style));
    return {int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)};
}

// The colour the widget shows at a point, as painted.
QColor PaintedAt(QWidget* widget, const QPoint& point)
{
    // grab renders the widget into a pixmap, so the result is what painting produced rather than
    // what a palette or style holds. toRgb makes it comparable with colours kept as RGB.
    return QColor(widget->grab().toImage().pixel(point)).toRgb();
}

} // namespace

// Checks, for several palettes, that every text colour of the output pane and the script editor
// reads on its background, and that the widgets really paint with those colours. This also holds
// when the palette changes while the window is open.
class TestPalettes : public QObject {
    Q_OBJECT

private:
    // Resolves inside the folder that init creates for each row, so start and settings paths
    // depend on init having run.
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    // The execute page comes first, with an AWK script selected that writes a line of
    // standard output and one of error output and fails.
    std::unique_ptr<MainForm> start() const
    {
        // One line goes to standard output and one to /dev/stderr, and exit 2 makes the run fail,
        // so the pane also gets the error report.
        const QString script = path(QStringLiteral("fails.awk"));
        test::WriteFile(script, "BEGIN {\n  print \"standard output\"\n"
                                "  print \"error output\" > \"/dev/stderr\"\n  exit 2\n}\n");
        Settings s;
        ScriptApp awk;
        awk.Name = QStringLiteral("AWK");
        // Empty when gawk is absent, but initTestCase has already failed the whole test case in
        // that case.
        awk.Path = QStandardPaths::findExecutable(QStringLiteral("gawk"));
        awk.Extensions = awk.DefExt = QStringLiteral("awk");
        awk.ScriptDir = m_dir->path();
        awk.CmdLine = QStringLiteral("-f %scriptfile% %inputfile%");
        s.ScriptApps = {awk};
        // The editor setting names an executable file inside the temporary folder that holds only
        // a shebang line.
        s.Editor = path(QStringLiteral("bin/editor"));
        test::WriteFile(s.Editor, "#!/bin/sh\n");
        // Adds owner execute to whatever permissions WriteFile left, so the file counts as a
        // program.
        QFile::setPermissions(s.Editor, QFile::permissions(s.Editor) | QFileDevice::ExeOwner);
        s.DocRoot = m_dir->path();
        s.Scripts = {script};
        s.ScriptIndex = 0;
        return test::StartMainForm(s, {900, 700});
    }

    // Palette rows: the palette the window starts with, and the one it shows when looked at,
    // set while it is open when the two differ.
    static void paletteColumns()
    {
        // Each column names a scheme for test::SchemePalette. When both columns are equal, the
        // palette never changes while the window is open.
        QTest::addColumn<QString>("startScheme");
        QTest::addColumn<QString>("scheme");
    }

    // Recreated in init for every row, so each row starts with an empty folder under
    // test::HomePath.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The palette captured after Fusion was set. cleanup restores it so that one row's scheme does
    // not carry into the next.
    QPalette m_original;

private Q_SLOTS:
    void initTestCase()
    {
        test::HideSystemDefaults();
        // The style is set before m_original is captured, so the palette restored between rows is
        // Fusion's.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        m_original = QApplication::palette();
        // start configures gawk as the AWK interpreter, so without it no row can run.
        if (QStandardPaths::findExecutable(QStringLiteral("gawk")).isEmpty())
            QFAIL("gawk");
    }

    void init()
    {
        // QTemporaryDir replaces the trailing X's with random characters, giving each row its own
        // folder.
        m_dir = std::make_unique<QTemporaryDir>(test::HomePath() + QStringLiteral("/t-XXXXXX"));
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        test::SetAppPalette(m_original);
        // Polls while processing events until no top-level window is left, so a window from one
        // row never sees the next row's palette.
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void executePageAfterAnError_data()
    {
        paletteColumns();
        QTest::newRow("light") << "light"
                               << "light";
        QTest::newRow("qt6ct darker") << "darker"
                                      << "darker";
        QTest::newRow("Breeze Dark") << "breeze dark"
                                     << "breeze dark";
        // In these rows the window is built under the first scheme, and the second is applied only
        // after the run has written its output.
        QTest::newRow("light, then darker while open") << "light"
                                                       << "darker";
        QTest::newRow("darker, then light while open") << "darker"
                                                       << "light";
    }

    // After a run that failed, every colour the pane draws text in reads on every background
    // it is drawn on, and the pane paints with them.
    void executePageAfterAnError()
    {
        QFETCH(QString, startScheme);
        QFETCH(QString, scheme);
        test::SetAppPalette(test::SchemePalette(startScheme));
        auto form = start();
        auto* pane = form->findChild<OutputView*>(QStringLiteral("DosWindow"));
        form->findChild<QPushButton*>(QStringLiteral("bbApply"))->setFocus();
        test::Press(*form, Qt::Key_F9);
        // The run is a separate gawk process, so this waits up to 20 seconds for the report.
        QTRY_VERIFY_WITH_TIMEOUT(pane->text().contains(ErrorReport), 20000);
        const QPalette palette = test::SchemePalette(scheme);
        // Set after the output exists, so the pane must recolour text it already shows, not only
        // text written later.
        test::SetAppPalette(palette);

        const TextColours& c = pane->colours();
        QCOMPARE(c.paper, palette.color(QPalette::Base));
        // dark must be true for "darker" and "breeze dark", and false only for "light".
        QCOMPARE(c.dark, scheme != u"light");
        QList<Pair> pairs;
        // Each of the three kinds is paired with both the paper and the match colour, giving six
        // pairs, plus the two selection pairs added below.
        for (const auto& [kind, name] : {std::pair{OutputKind::Standard, "standard output"},
                                         std::pair{OutputKind::Error, "error output"},
                                         std::pair{OutputKind::Report, "report line"}}) {
            const QString what = QString::fromLatin1(name);
            pairs.append({what + QStringLiteral(" on paper"), pane->textColour(kind), c.paper});
            pairs.append({what + QStringLiteral(" on a match"), pane->textColour(kind), c.match});
        }
        pairs.append({QStringLiteral("selected text"), c.selectedText, c.selection});
        pairs.append({QStringLiteral("selected text out of focus"), c.inactiveSelectedText,
                      c.inactiveSelection});
        QCOMPARE(ShortPairs(pairs).join(u','), QString());

        const QString text = pane->text();
        const qint64 standard = text.indexOf(QStringLiteral("standard"));
        const qint64 error = text.indexOf(QStringLiteral("error output"));
        const qint64 report = text.indexOf(ErrorReport);
        // Retried because repainting after the palette change may come later. The error line must
        // be drawn in the Error colour, and the report line in the Failure colour rather than
        // Report.
        QTRY_VERIFY(test::HasColour(test::CellColours(*pane, standard),
                                    pane->textColour(OutputKind::Standard)));
        QVERIFY(
            test::HasColour(test::CellColours(*pane, error), pane->textColour(OutputKind::Error)));
        QVERIFY(test::HasColour(test::CellColours(*pane, report),
                                pane->textColour(OutputKind::Failure)));
        // Nothing but paper should be painted at the viewport's bottom-right corner, which lies
        // below the few output lines.
        QCOMPARE(PaintedAt(pane->viewport(), pane->viewport()->rect().bottomRight()), c.paper);

        // The pane takes focus first, so the selection shown is the active one, checked against
        // selection rather than inactiveSelection.
        pane->setFocus();
        pane->showLine(pane->document()->store().lineOf(error));
        // rgb() & 0xFFFFFF drops the alpha byte of the QRgb, so only red, green and blue are
        // compared.
        QTRY_VERIFY(test::CellColours(*pane, error).contains(c.selection.rgb() & 0xFFFFFF));
        QVERIFY(test::HasColour(test::CellColours(*pane, error), c.selectedText));
    }

    void editorStyles_data()
    {
        QTest::addColumn<QString>("extension");
        paletteColumns();
        // An empty extension means no lexer, labelled "plain text". Seven extensions times three
        // schemes give 21 rows, and two rows below change the palette while the window is open.
        for (const char* extension : {"awk", "pl", "vbs", "js", "py", "bat", ""}) {
            const QString name =
                *extension ? QString::fromLatin1(extension) : QStringLiteral("plain text");
            for (const char* scheme : {"light", "darker", "breeze dark"})
                QTest::addRow("%s, %s", qPrintable(name), scheme)
                    << QString::fromLatin1(extension) << scheme << scheme;
        }
        QTest::newRow("awk, light, then darker while open") << "awk"
                                                            << "light"
                                                            << "darker";
        QTest::newRow("py, darker, then light while open") << "py"
                                                           << "darker"
                                                           << "light";
    }

    // Every style of each highlighter reads on its own paper and on the marked line; paper and
    // plain text are the palette's, and line numbers, braces and selection read too.
    void editorStyles()
    {
        QFETCH(QString, extension);
        QFETCH(QString, startScheme);
        QFETCH(QString, scheme);
        test::SetAppPalette(test::SchemePalette(startScheme));
        auto form = start();
        test::Press(*form, Qt::Key_E, Qt::ControlModifier);
        QTRY_COMPARE(form->findChild<QStackedWidget*>(QStringLiteral("pcMain"))->currentIndex(),
                     EditorPageIndex);
        auto* editor = form->findChild<ScriptEditor*>(QStringLiteral("syScript"));
        // nullptr removes any lexer, leaving the editor's default styling.
        editor->setLexer(extension.isEmpty() ? nullptr : CreateHighlighter(extension, editor));
        const QPalette palette = test::SchemePalette(scheme);
        test::SetAppPalette(palette);

        const TextColours& c = editor->colours();
        QCOMPARE(c.paper, palette.color(QPalette::Base));
        // The default style's background must be the palette's Base colour, and its foreground the
        // editor's plain text colour.
        QCOMPARE(StyleColour(*editor, QsciScintillaBase::SCI_STYLEGETBACK,
                             QsciScintillaBase::STYLE_DEFAULT),
                 c.paper);
        QCOMPARE(StyleColour(*editor, QsciScintillaBase::SCI_STYLEGETFORE,
                             QsciScintillaBase::STYLE_DEFAULT),
                 c.text);
        QList<int> styles = {QsciScintillaBase::STYLE_DEFAULT};
        // Of styles 0 to 127, a style is kept when the lexer gives it a non-empty description.
        // Without a lexer only style 0 is kept.
        for (int style = 0; style < 128; ++style) {
            if (editor->lexer() ? !editor->lexer()->description(style).isEmpty() : style == 0)
                styles.append(style);
        }
        QList<Pair> pairs;
        for (const int style : std::as_const(styles)) {
            const QString what = editor->lexer() ? editor->lexer()->description(style)
                                                 : QStringLiteral("plain text");
            const QColor fore = StyleColour(*editor, QsciScintillaBase::SCI_STYLEGETFORE, style);
            pairs.append(
                {what, fore, StyleColour(*editor, QsciScintillaBase::SCI_STYLEGETBACK, style)});
            // Every style's foreground must also read on markedLine, the tint behind a marked
            // line.
            pairs.append({what + QStringLiteral(" on the marked line"), fore, c.markedLine});
        }
        // These fixed styles are checked only against their own background, not against the marked
        // line.
        for (const auto& [style, name] :
             {std::pair{int(QsciScintillaBase::STYLE_LINENUMBER), "line numbers"},
              std::pair{int(QsciScintillaBase::STYLE_BRACELIGHT), "matched brace"},
              std::pair{int(QsciScintillaBase::STYLE_BRACEBAD), "unmatched brace"}})
            pairs.append({QString::fromLatin1(name),
                          StyleColour(*editor, QsciScintillaBase::SCI_STYLEGETFORE, style),
                          StyleColour(*editor, QsciScintillaBase::SCI_STYLEGETBACK, style)});
        pairs.append({QStringLiteral("selected text"), c.selectedText, c.selection});
        QCOMPARE(ShortPairs(pairs).join(u','), QString());

        // The line an error named shows its tint, as painted.
        editor->setScriptText("BEGIN { x = 1 }\n", LineEnd::Lf);
        editor->markLine(0);
        const QRect area = editor->viewport()->rect();
        QTRY_COMPARE(PaintedAt(editor->viewport(), QPoint(area.right() - 2, 2)), c.markedLine);
        QCOMPARE(PaintedAt(editor->viewport(), area.bottomRight() - QPoint(2, 2)), c.paper);
    }
};

KORVEX_TEST_MAIN(TestPalettes)
#include "tst_palettes.moc"
