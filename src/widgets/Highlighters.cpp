// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/Highlighters.h"

#include "text/StringUtils.h"
#include "theme/TextColours.h"
#include "widgets/AwkLexer.h"
#include "widgets/Qsci.h"

#include <QFontDatabase>

#include <array>

namespace korvex {

namespace {

// The lexers' styles are numbered below this.
constexpr int StyleCount = 128;

// Scintilla's own VBScript lexer, which QScintilla has no class for.
class VBScriptLexer : public QsciLexer {
public:
    using QsciLexer::QsciLexer;

    const char* language() const override { return "VBScript"; }
    const char* lexer() const override { return "vbscript"; }
    bool caseSensitive() const override { return false; }

    const char* keywords(int set) const override
    {
        if (set != 1)
            return nullptr;
        return "and as byref byval call case class const dim do each else elseif empty end "
               "eqv erase error exit explicit false for function get goto if imp in is let "
               "loop me mod new next not nothing null on option or preserve private property "
               "public randomize redim rem resume select set step sub then to true until wend "
               "while with xor";
    }

    QString description(int style) const override
    {
        static const char* const names[] = {"Default", "Comment",        "Number",   "Keyword",
                                            "String",  "Preprocessor",   "Operator", "Identifier",
                                            "Date",    "Unclosed string"};
        return style >= 0 && style < int(std::size(names)) ? QString::fromLatin1(names[style])
                                                           : QString();
    }

    QColor defaultColor(int style) const override
    {
        switch (style) {
        case Comment:
            return QColor(0x00, 0x7F, 0x00);
        case Number:
            return QColor(0x00, 0x7F, 0x7F);
        case Keyword:
            return QColor(0x00, 0x00, 0x9F);
        case String:
        case UnclosedString:
            return QColor(0xA0, 0x10, 0x10);
        case Preprocessor:
            return QColor(0x7F, 0x7F, 0x00);
        default:
            return QsciLexer::defaultColor(style);
        }
    }

private:
    // Style numbers of Scintilla's VB lexers.
    enum { Comment = 1, Number = 2, Keyword = 3, String = 4, Preprocessor = 5, UnclosedString = 9 };
};

enum class Kind { Awk, Perl, VBScript, JavaScript, Python, Batch };

struct Row {
    const char* extensions;
    Kind kind;
};

constexpr std::array<Row, 6> HighlighterTable = {{
    {"awk", Kind::Awk},
    {"pl,pm,cgi", Kind::Perl},
    {"vbs", Kind::VBScript},
    {"js", Kind::JavaScript},
    {"py", Kind::Python},
    {"bat,cmd", Kind::Batch},
}};

// Reds and pinks: the editor marks the line an error names with a light red.
bool LooksLikeErrorMark(const QColor& paper)
{
    const int hue = paper.hslHue();
    return hue >= 0 && (hue < 30 || hue > 330) && paper.hslSaturation() > 40;
}

QsciLexer* NewLexer(Kind kind, QObject* parent)
{
    switch (kind) {
    case Kind::Awk:
        return new AwkLexer(parent);
    case Kind::Perl:
        return new QsciLexerPerl(parent);
    case Kind::VBScript:
        return new VBScriptLexer(parent);
    case Kind::JavaScript:
        return new QsciLexerJavaScript(parent);
    case Kind::Python:
        return new QsciLexerPython(parent);
    case Kind::Batch:
        return new QsciLexerBatch(parent);
    }
    return nullptr;
}

} // namespace

int HighlighterRow(const QString& defExt)
{
    for (int row = 0; row < int(HighlighterTable.size()); ++row) {
        QString list = QString::fromLatin1(HighlighterTable[std::size_t(row)].extensions);
        while (!list.isEmpty()) {
            if (CutToken(list, QLatin1Char(',')).compare(defExt, Qt::CaseInsensitive) == 0)
                return row;
        }
    }
    return -1;
}

QsciLexer* CreateHighlighter(const QString& defExt, QObject* parent)
{
    const int row = HighlighterRow(defExt);
    if (row < 0)
        return nullptr;
    QsciLexer* lexer = NewLexer(HighlighterTable[std::size_t(row)].kind, parent);
    // The lexers' own fonts are proportional in places; every style keeps the editor's pitch
    // and only the lexer's weight and slant.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lexer->setDefaultFont(fixed);
    for (int style = 0; style < StyleCount; ++style) {
        if (lexer->description(style).isEmpty())
            continue;
        QFont font = fixed;
        font.setBold(lexer->defaultFont(style).bold());
        font.setItalic(lexer->defaultFont(style).italic());
        lexer->setFont(font, style);
    }
    return lexer;
}

void ColourHighlighter(QsciLexer& lexer, const TextColours& colours)
{
    // The lexers' own colours are drawn for white paper; plain text and paper, which they
    // take from the palette they were made under, take those of the colours.
    const QColor plain = lexer.defaultColor();
    const QColor plainPaper = lexer.defaultPaper();
    for (int style = 0; style < StyleCount; ++style) {
        if (lexer.description(style).isEmpty() && style != QsciScintillaBase::STYLE_DEFAULT)
            continue;
        QColor stockPaper = lexer.defaultPaper(style);
        QColor stockInk = lexer.defaultColor(style);
        // A token's background must not pass for the mark of an error's line. Light text
        // written on such a background takes the background's colour instead.
        if (LooksLikeErrorMark(stockPaper)) {
            if (qGray(stockInk.rgb()) > 160)
                stockInk = stockPaper;
            stockPaper = plainPaper;
        }
        const QColor paper = stockPaper == plainPaper ? colours.paper : colours.tint(stockPaper);
        const QColor ink =
            stockInk == plain
                ? Readable(colours.text, {paper, colours.markedLine, colours.caretLine})
                : colours.token(stockInk, paper);
        lexer.setColor(ink, style);
        // The ink also reads on the marked line, which a mid-grey paper of its own can rule
        // out: such a paper gives way.
        lexer.setPaper(Readable(paper, {ink}), style);
    }
}

} // namespace korvex
