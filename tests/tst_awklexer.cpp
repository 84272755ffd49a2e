// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testutil.h"
#include "widgets/AwkLexer.h"
#include "widgets/ScriptEditor.h"

using namespace korvex;

namespace {

using Runs = std::vector<std::pair<int, int>>;

// The style runs written as "text:style" pieces, for readable tables.
QStringList Pieces(const QByteArray& line)
{
    QStringList pieces;
    int at = 0;
    // Each run is a (length, style) pair, and the runs follow one another, so `at` steps through
    // the line and each run's bytes are cut at `at` with its length.
    for (const auto& [length, style] : AwkLexer::styleLine(line.constData(), int(line.size()))) {
        const QString text = QString::fromUtf8(line.mid(at, length));
        at += length;
        // Default runs that hold only blanks are dropped and every text is trimmed, so a table
        // lists tokens only; a Default run that spans blanks between words, as in "BEGINx nr
        // Length", stays one piece.
        if (style != AwkLexer::Default || !text.trimmed().isEmpty())
            pieces.append(text.trimmed() + u':' + QString::number(style));
    }
    return pieces;
}

// Builds one expected piece in the same "text:style" form that Pieces makes, with the style
// written as its number.
QString P(const char* text, AwkLexer::Style style)
{
    return QString::fromUtf8(text) + u':' + QString::number(style);
}

} // namespace

class TestAwkLexer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs one line of AWK with the pieces the lexer must give it, in order.
    void styleLine_data()
    {
        using S = AwkLexer;
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("pieces");
        QTest::addRow("pattern and action")
            << QByteArray("BEGIN { FS = \",\" }")
            << QStringList{P("BEGIN", S::Keyword),      P("{", S::Operator),
                           P("FS", S::BuiltinVariable), P("=", S::Operator),
                           P("\",\"", S::String),       P("}", S::Operator)};
        // The comment runs from "#" to the end of the line, so the quotes after it are comment
        // text and not a string.
        QTest::addRow("comment") << QByteArray("x # y \"z\"")
                                 << QStringList{P("x", S::Default), P("# y \"z\"", S::Comment)};
        // Only the "$" of "$(i)" is Field; the parenthesised expression after it is styled token
        // by token.
        QTest::addRow("fields") << QByteArray("$1 $NF $(i)")
                                << QStringList{P("$1", S::Field),  P("$NF", S::Field),
                                               P("$", S::Field),   P("(", S::Operator),
                                               P("i", S::Default), P(")", S::Operator)};
        // The escaped slash and the slash inside the bracket expression do not end the regex, so
        // it ends at the last "/" before the blank.
        QTest::addRow("regular expression")
            << QByteArray("/a\\/[/]b/ { next }")
            << QStringList{P("/a\\/[/]b/", S::Regex), P("{", S::Operator), P("next", S::Keyword),
                           P("}", S::Operator)};
        // After an operand such as a name or number, "/" is division, so "/ b /" must not be taken
        // as a regex.
        QTest::addRow("division") << QByteArray("x = a / b / 2")
                                  << QStringList{P("x", S::Default), P("=", S::Operator),
                                                 P("a", S::Default), P("/", S::Operator),
                                                 P("b", S::Default), P("/", S::Operator),
                                                 P("2", S::Number)};
        // After "~" an operand is expected, so here "/" opens a regex that runs to the closing
        // slash.
        QTest::addRow("match operand")
            << QByteArray("$0 ~ /^#/")
            << QStringList{P("$0", S::Field), P("~", S::Operator), P("/^#/", S::Regex)};
        QTest::addRow("numbers") << QByteArray("1.5e3 0x1F .5")
                                 << QStringList{P("1.5e3", S::Number), P("0x1F", S::Number),
                                                P(".5", S::Number)};
        // The escaped quote does not end the string; it closes at the quote before " c".
        QTest::addRow("string escapes")
            << QByteArray("\"a\\\"b\" c")
            << QStringList{P("\"a\\\"b\"", S::String), P("c", S::Default)};
        // A string with no closing quote is String up to the end of the line.
        QTest::addRow("unclosed string")
            << QByteArray("\"abc") << QStringList{P("\"abc", S::String)};
        QTest::addRow("gawk extensions")
            << QByteArray("@include \"x\"; BEGINFILE ENDFILE switch gensub strftime PROCINFO")
            << QStringList{P("@include", S::Keyword),
                           P("\"x\"", S::String),
                           P(";", S::Operator),
                           P("BEGINFILE", S::Keyword),
                           P("ENDFILE", S::Keyword),
                           P("switch", S::Keyword),
                           P("gensub", S::BuiltinFunction),
                           P("strftime", S::BuiltinFunction),
                           P("PROCINFO", S::BuiltinVariable)};
        QTest::addRow("POSIX set")
            << QByteArray("getline substr tolower NR RSTART SUBSEP function")
            << QStringList{P("getline", S::Keyword),         P("substr", S::BuiltinFunction),
                           P("tolower", S::BuiltinFunction), P("NR", S::BuiltinVariable),
                           P("RSTART", S::BuiltinVariable),  P("SUBSEP", S::BuiltinVariable),
                           P("function", S::Keyword)};
        // Words count as keywords or builtins only as whole, case-matching words: "BEGINx", "nr"
        // and "Length" stay Default.
        QTest::addRow("names that only look alike")
            << QByteArray("BEGINx nr Length") << QStringList{P("BEGINx nr Length", S::Default)};
    }

    void styleLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, pieces);
        QCOMPARE(Pieces(line), pieces);
        // The runs cover the line exactly.
        int total = 0;
        // Pieces drops blank Default runs, so it cannot see gaps or overlaps; the run lengths must
        // also add up to exactly the byte count of the line.
        for (const auto& run : AwkLexer::styleLine(line.constData(), int(line.size())))
            total += run.first;
        QCOMPARE(total, line.size());
    }

    // Lines scrolled past unseen wait until they are shown, also when text is inserted above.
    void stylesWhatIsShown()
    {
        ScriptEditor editor;
        editor.resize(600, 400);
        auto* lexer = new AwkLexer(&editor);
        editor.setLexer(lexer);
        QByteArray text;
        // Each line is 23 bytes, so the text is 460000 bytes; its "#" sits at offset 16 within the
        // line.
        for (int i = 0; i < 20000; ++i)
            text += "BEGIN { x = 1 } # line\n";
        editor.setScriptText(text, LineEnd::Lf);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        auto styleAt = [&editor](long pos) {
            return int(editor.SendScintilla(QsciScintilla::SCI_GETSTYLEAT,
                                            static_cast<unsigned long>(pos)));
        };
        // Styling happens after the window is exposed, so the check polls until the first visible
        // line is styled.
        QTRY_COMPARE(styleAt(0), int(AwkLexer::Keyword));

        editor.SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        // Position of the start of the last line, index 19999, which the jump to the end has made
        // visible.
        const long lastLine = editor.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, 19999UL);
        QTRY_COMPARE(styleAt(lastLine), int(AwkLexer::Keyword));
        // With only the top and the bottom shown, more than half of the 460000 bytes must still be
        // unstyled, which shows the middle was skipped.
        QVERIFY(lexer->unstyledBytes() > text.size() / 2);

        // Text inserted at the top while the end is shown moves what waits with it.
        editor.SendScintilla(QsciScintilla::SCI_INSERTTEXT, 0UL, "# new\n");
        editor.SendScintilla(QsciScintilla::SCI_DOCUMENTSTART);
        QTRY_COMPARE(styleAt(0), int(AwkLexer::Comment));
        const long middle = editor.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, 10001UL);
        editor.setFirstVisibleLine(10000);
        QTRY_COMPARE(styleAt(middle), int(AwkLexer::Keyword));
        // Offset 16 of the shifted line is its "#", so the styles landed on the new positions and
        // not on the old ones.
        QCOMPARE(styleAt(middle + 16), int(AwkLexer::Comment));
    }
};

KORVEX_TEST_MAIN(TestAwkLexer)
#include "tst_awklexer.moc"
