// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/AwkLexer.h"

#include "widgets/Qsci.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <string_view>

namespace korvex {

namespace {

using namespace std::string_view_literals;

// Lines above and below the screen styled with it, so that small scrolls find them ready.
constexpr int ScreenSlack = 50;

// Sorted, for binary search.
constexpr std::array Keywords = {
    "@include"sv, "@load"sv,  "@namespace"sv, "BEGIN"sv,    "BEGINFILE"sv, "END"sv,
    "ENDFILE"sv,  "break"sv,  "case"sv,       "continue"sv, "default"sv,   "delete"sv,
    "do"sv,       "else"sv,   "exit"sv,       "for"sv,      "func"sv,      "function"sv,
    "getline"sv,  "if"sv,     "in"sv,         "next"sv,     "nextfile"sv,  "print"sv,
    "printf"sv,   "return"sv, "switch"sv,     "while"sv,
};

// Functions and Variables must stay sorted in byte order, as Keywords is, or Holds misses words.
// In byte order '@' comes before upper case, and upper case before lower case.
constexpr std::array Functions = {
    "and"sv,    "asort"sv,   "asorti"sv,   "atan2"sv,     "bindtextdomain"sv,
    "close"sv,  "compl"sv,   "cos"sv,      "dcgettext"sv, "dcngettext"sv,
    "exp"sv,    "fflush"sv,  "gensub"sv,   "gsub"sv,      "index"sv,
    "int"sv,    "isarray"sv, "length"sv,   "log"sv,       "lshift"sv,
    "match"sv,  "mkbool"sv,  "mktime"sv,   "or"sv,        "patsplit"sv,
    "rand"sv,   "rshift"sv,  "sin"sv,      "split"sv,     "sprintf"sv,
    "sqrt"sv,   "srand"sv,   "strftime"sv, "strtonum"sv,  "sub"sv,
    "substr"sv, "system"sv,  "systime"sv,  "tolower"sv,   "toupper"sv,
    "typeof"sv, "xor"sv,
};

constexpr std::array Variables = {
    "ARGC"sv,    "ARGIND"sv,      "ARGV"sv,     "BINMODE"sv,  "CONVFMT"sv, "ENVIRON"sv,
    "ERRNO"sv,   "FIELDWIDTHS"sv, "FILENAME"sv, "FNR"sv,      "FPAT"sv,    "FS"sv,
    "FUNCTAB"sv, "IGNORECASE"sv,  "LINT"sv,     "NF"sv,       "NR"sv,      "OFMT"sv,
    "OFS"sv,     "ORS"sv,         "PREC"sv,     "PROCINFO"sv, "RLENGTH"sv, "ROUNDMODE"sv,
    "RS"sv,      "RSTART"sv,      "RT"sv,       "SUBSEP"sv,   "SYMTAB"sv,  "TEXTDOMAIN"sv,
};

// Exact, case-sensitive lookup: "Print" is not found among the keywords.
template <std::size_t N>
bool Holds(const std::array<std::string_view, N>& words, std::string_view word)
{
    return std::binary_search(words.begin(), words.end(), word);
}

// Only ASCII letters count. Each byte of a non-ASCII character falls through to the operator style
// in styleLine.
bool IsWordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return IsWordStart(c) || IsDigit(c); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// End of a quoted run (string or regular expression) opened at from: the closing character,
// skipping escapes and, for a regular expression, bracket expressions; the line's end when
// it is not closed.
int QuotedEnd(const char* text, int length, int from, char close)
{
    bool inBracket = false;
    for (int i = from + 1; i < length; ++i) {
        const char c = text[i];
        // A backslash skips the next character, so an escaped quote or slash does not close the
        // run: "a\"b" closes only at its last quote.
        if (c == '\\') {
            ++i;
        } else if (close == '/' && c == '[' && !inBracket) {
            inBracket = true;
            // A ']' right after '[' or "[^" belongs to the bracket expression.
            if (i + 1 < length && text[i + 1] == '^')
                ++i;
            // In /[]/]/ the first ']' is taken inside the bracket, so the regular expression
            // closes at the last '/'.
            if (i + 1 < length && text[i + 1] == ']')
                ++i;
        } else if (c == ']' && inBracket) {
            inBracket = false;
        } else if (c == close && !inBracket) {
            // The returned end lies one past the closing character.
            return i + 1;
        }
    }
    return length;
}

// Hex digits follow 0x or 0X. Otherwise digits and dots are taken together, so 1.2.3 stays one
// run. An exponent is taken only when a digit follows it: 2e-5 is whole, while 2e stops before the
// e.
int NumberEnd(const char* text, int length, int i)
{
    if (text[i] == '0' && i + 1 < length && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
        while (i < length && IsHexDigit(text[i]))
            ++i;
        return i;
    }
    while (i < length && (IsDigit(text[i]) || text[i] == '.'))
        ++i;
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        int j = i + 1;
        if (j < length && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < length && IsDigit(text[j])) {
            i = j;
            while (i < length && IsDigit(text[i]))
                ++i;
        }
    }
    return i;
}

} // namespace

AwkLexer::AwkLexer(QObject* parent) : QsciLexerCustom(parent) {}

const char* AwkLexer::language() const { return "AWK"; }

// Style numbers without a case here get an empty name.
QString AwkLexer::description(int style) const
{
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Comment:
        return QStringLiteral("Comment");
    case Keyword:
        return QStringLiteral("Keyword");
    case BuiltinFunction:
        return QStringLiteral("Built-in function");
    case BuiltinVariable:
        return QStringLiteral("Built-in variable");
    case Field:
        return QStringLiteral("Field");
    case String:
        return QStringLiteral("String");
    case Regex:
        return QStringLiteral("Regular expression");
    case Number:
        return QStringLiteral("Number");
    case Operator:
        return QStringLiteral("Operator");
    default:
        return {};
    }
}

// Styles without a case here, Default and Operator among them, take the base class's colour.
QColor AwkLexer::defaultColor(int style) const
{
    switch (style) {
    case Comment:
        return QColor(0x00, 0x7F, 0x00);
    case Keyword:
        return QColor(0x00, 0x00, 0x9F);
    case BuiltinFunction:
        return QColor(0x00, 0x60, 0xA0);
    case BuiltinVariable:
        return QColor(0x8F, 0x00, 0x8F);
    case Field:
        return QColor(0xB0, 0x40, 0x00);
    case String:
        return QColor(0xA0, 0x10, 0x10);
    case Regex:
        return QColor(0x80, 0x40, 0x80);
    case Number:
        return QColor(0x00, 0x7F, 0x7F);
    default:
        return QsciLexerCustom::defaultColor(style);
    }
}

QFont AwkLexer::defaultFont(int style) const
{
    // Every style uses the system's fixed-pitch font; only bold and italic differ.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setBold(style == Keyword);
    font.setItalic(style == Comment);
    return font;
}

// Returns (length, style) runs that cover the line exactly. afterOperand starts false on each
// line, so a '/' at a line's start opens a regular expression.
std::vector<std::pair<int, int>> AwkLexer::styleLine(const char* text, int length)
{
    std::vector<std::pair<int, int>> runs;
    // Adjacent pieces of one style join: "a  b" gives one Default run of 4.
    auto add = [&runs](int count, int style) {
        if (!runs.empty() && runs.back().second == style)
            runs.back().first += count;
        else
            runs.emplace_back(count, style);
    };
    // A '/' opens a regular expression unless it follows an operand, where it divides.
    bool afterOperand = false;
    int i = 0;
    while (i < length) {
        const char c = text[i];
        int end = i + 1;
        int style = Default;
        // Blanks keep the previous choice, so "x / 2" still divides.
        bool operand = afterOperand;
        if (c == ' ' || c == '\t') {
            while (end < length && (text[end] == ' ' || text[end] == '\t'))
                ++end;
        } else if (c == '#') {
            // A '#' outside a string or regular expression makes the rest of the line a comment.
            end = length;
            style = Comment;
        } else if (c == '"') {
            end = QuotedEnd(text, length, i, '"');
            style = String;
            operand = true;
        } else if (c == '/' && !afterOperand) {
            end = QuotedEnd(text, length, i, '/');
            style = Regex;
            operand = true;
        } else if (IsDigit(c) || (c == '.' && i + 1 < length && IsDigit(text[i + 1]))) {
            end = NumberEnd(text, length, i);
            style = Number;
            operand = true;
        } else if (c == '$') {
            while (end < length && IsWordChar(text[end]))
                ++end;
            style = Field;
            // A lone '$' is no operand, so in $/x/ the slash opens a regular expression.
            operand = end > i + 1;
        } else if (IsWordStart(c) || (c == '@' && i + 1 < length && IsWordStart(text[i + 1]))) {
            while (end < length && IsWordChar(text[end]))
                ++end;
            const std::string_view word(text + i, static_cast<std::size_t>(end - i));
            // After a keyword a '/' opens a regular expression, as in print /x/. After a function
            // name or any other word it divides.
            if (Holds(Keywords, word)) {
                style = Keyword;
                operand = false;
            } else if (Holds(Functions, word)) {
                style = BuiltinFunction;
                operand = true;
            } else {
                style = Holds(Variables, word) ? BuiltinVariable : Default;
                operand = true;
            }
        } else {
            style = Operator;
            // Among operators only ')' and ']' end an operand: (a) / 2 divides, while = /x/ opens
            // a regular expression.
            operand = c == ')' || c == ']';
            // "x++ / 2" divides; "++" before an operand leaves the choice as it was.
            if ((c == '+' || c == '-') && end < length && text[end] == c) {
                ++end;
                operand = afterOperand;
            }
        }
        add(end - i, style);
        afterOperand = operand;
        i = end;
    }
    return runs;
}

// Styling restarts at the beginning of the line holding start, because styleLine needs the whole
// line to make its division choice.
void AwkLexer::styleRange(qint64 start, qint64 end)
{
    QsciScintilla* ed = editor();
    const long line =
        ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    start =
        ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    if (end <= start)
        return;
    const auto* text = reinterpret_cast<const char*>(
        ed->SendScintilla(QsciScintilla::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start),
                          static_cast<long>(end - start)));
    const int length = static_cast<int>(end - start);
    // Each setStyling call continues from where the last one stopped, so every byte from start to
    // end must get exactly one run, line ends included.
    startStyling(static_cast<int>(start));
    int at = 0;
    while (at < length) {
        int lineEnd = at;
        while (lineEnd < length && text[lineEnd] != '\n' && text[lineEnd] != '\r')
            ++lineEnd;
        for (const auto& [count, style] : styleLine(text + at, lineEnd - at))
            setStyling(count, style);
        // A stretch of CR and LF characters, blank lines among them, is styled Default as one
        // piece.
        int next = lineEnd;
        while (next < length && (text[next] == '\n' || text[next] == '\r'))
            ++next;
        if (next > lineEnd)
            setStyling(next - lineEnd, Default);
        at = next;
    }
}

// Byte positions of the lines on screen, widened by extraLines on each side. Display lines are
// turned into document lines first, so folded or wrapped text counts right. The end is the start
// of the line after the last one, or the document length when that line lies beyond.
std::pair<qint64, qint64> AwkLexer::visibleRange(int extraLines) const
{
    QsciScintilla* ed = editor();
    const long firstShown = ed->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    const long shown = ed->SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
    const long lines = ed->SendScintilla(QsciScintilla::SCI_GETLINECOUNT);
    const long first = ed->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE,
                                         static_cast<unsigned long>(firstShown));
    const long last = ed->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE,
                                        static_cast<unsigned long>(firstShown + shown));
    const long from = std::max(0L, first - extraLines);
    const long to = last + extraLines + 1;
    const qint64 fromPos =
        ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(from));
    const qint64 toPos = to >= lines ? ed->SendScintilla(QsciScintilla::SCI_GETLENGTH)
                                     : ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE,
                                                         static_cast<unsigned long>(to));
    return {fromPos, toPos};
}

// Styles only near the screen and records skipped parts in m_gaps, which stays sorted by from with
// no two gaps overlapping or touching.
void AwkLexer::styleText(int start, int end)
{
    if (!editor())
        return;
    const auto [shownFrom, shownTo] = visibleRange(ScreenSlack);
    // A jump far down asks for everything above the screen: that part waits until it is seen.
    if (start < shownFrom && end > shownFrom) {
        // Finds the first gap whose end reaches start. It and every later gap starting no later
        // than the new gap's end are merged into it. For example, gaps {0,100} and {300,400}, with
        // start 150 and shownFrom 350, become {0,100} and {150,400}.
        auto at = std::lower_bound(m_gaps.begin(), m_gaps.end(), qint64(start),
                                   [](const Gap& g, qint64 p) { return g.to < p; });
        Gap gap{start, shownFrom};
        while (at != m_gaps.end() && at->from <= gap.to) {
            gap.from = std::min(gap.from, at->from);
            gap.to = std::max(gap.to, at->to);
            at = m_gaps.erase(at);
        }
        m_gaps.insert(at, gap);
        start = static_cast<int>(shownFrom);
    }
    // A request for the whole text (a new highlighter recolours it) stops below the screen:
    // the rest is asked for again when it is scrolled to.
    if (start < shownTo && end > shownTo)
        end = static_cast<int>(shownTo);
    styleRange(start, end);
}

// Styles the parts of gaps that have come near the screen and keeps the rest. Each gap's pieces
// are pushed left to right, so the kept list stays sorted.
void AwkLexer::styleVisibleGaps()
{
    if (m_gaps.empty() || !editor())
        return;
    const auto [shownFrom, shownTo] = visibleRange(ScreenSlack);
    std::vector<Gap> rest;
    std::vector<Gap> now;
    for (const Gap& g : m_gaps) {
        // Gaps wholly outside the window stay as they are.
        if (g.to <= shownFrom || g.from >= shownTo) {
            rest.push_back(g);
            continue;
        }
        if (g.from < shownFrom)
            rest.push_back({g.from, shownFrom});
        now.push_back({std::max(g.from, shownFrom), std::min(g.to, shownTo)});
        if (g.to > shownTo)
            rest.push_back({shownTo, g.to});
    }
    m_gaps = std::move(rest);
    for (const Gap& g : now)
        styleRange(g.from, g.to);
}

// Keeps gap positions on the same text after an edit; nothing is done while there are no gaps.
void AwkLexer::textModified(int position, int type, int length)
{
    if (m_gaps.empty())
        return;
    if (type & QsciScintilla::SC_MOD_INSERTTEXT) {
        for (Gap& g : m_gaps) {
            // Text put in at a gap's start or end stays outside the gap; only text put in strictly
            // inside it widens it.
            if (g.from >= position)
                g.from += length;
            if (g.to > position)
                g.to += length;
        }
    } else if (type & QsciScintilla::SC_MOD_DELETETEXT) {
        const qint64 removedEnd = qint64(position) + length;
        // Positions inside the removed part fall to its start, and later ones move back. Deleting
        // 5 bytes at 10 maps 12 to 10 and 20 to 15. Gaps left empty are then dropped.
        auto shrink = [&](qint64 p) {
            return p <= position ? p : (p >= removedEnd ? p - length : qint64(position));
        };
        for (Gap& g : m_gaps) {
            g.from = shrink(g.from);
            g.to = shrink(g.to);
        }
        std::erase_if(m_gaps, [](const Gap& g) { return g.from >= g.to; });
    }
}

// Total bytes still waiting in gaps.
qint64 AwkLexer::unstyledBytes() const
{
    qint64 bytes = 0;
    for (const Gap& g : m_gaps)
        bytes += g.to - g.from;
    return bytes;
}

void AwkLexer::setEditor(QsciScintilla* newEditor)
{
    // The former editor's signals are cut and its gaps cleared, since their positions belong to
    // that editor's text.
    if (QsciScintilla* old = editor()) {
        disconnect(old, nullptr, this, nullptr);
        disconnect(old->verticalScrollBar(), nullptr, this, nullptr);
    }
    m_gaps.clear();
    QsciLexerCustom::setEditor(newEditor);
    if (!newEditor)
        return;
    // Edits move the gaps; scrolling and UI updates style any gap that has come into view.
    connect(newEditor, &QsciScintilla::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                textModified(position, type, length);
            });
    connect(newEditor->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &AwkLexer::styleVisibleGaps);
    connect(newEditor, &QsciScintilla::SCN_UPDATEUI, this, &AwkLexer::styleVisibleGaps);
}

} // namespace korvex
