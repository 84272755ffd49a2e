// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/ScriptEditor.h"

#include "widgets/Highlighters.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cctype>
#include <functional>

namespace korvex {

namespace {

constexpr int MinMarginDigits = 3;
// The marker that shows the line an error named.
constexpr int LineMark = 0;

int DigitCount(int n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

} // namespace

ScriptEditor::ScriptEditor(QWidget* parent)
    : QsciScintilla(parent), m_fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    setUtf8(true);
    setFont(m_fixed);
    setMarginsFont(m_fixed);
    // The horizontal scroll bar follows the longest line shown instead of a fixed width.
    SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
    setScrollWidthTracking(true);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 0);
    // Half a letter of blank between the right-aligned line numbers and the text.
    SendScintilla(SCI_SETMARGINLEFT, 0UL,
                  long(QFontMetrics(m_fixed).horizontalAdvance(QLatin1Char('9')) / 2));
    setEolMode(EolUnix);
    setCaretLineVisible(false);
    markerDefine(Background, LineMark);
    applyColours();
    connect(this, &QsciScintilla::linesChanged, this, &ScriptEditor::updateMarginWidth);
    updateMarginWidth();
}

void ScriptEditor::leaveKeys(const QList<QKeySequence>& keys)
{
    for (const QKeySequence& sequence : keys) {
        const int key = sequence[0].toCombined();
        if (QsciCommand* command = standardCommands()->boundTo(key)) {
            if (command->key() == key)
                command->setKey(0);
            else
                command->setAlternateKey(0);
        }
    }
}

void ScriptEditor::updateMarginWidth()
{
    const int digits = std::max(MinMarginDigits, DigitCount(lines()));
    if (digits == m_marginDigits)
        return;
    m_marginDigits = digits;
    setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

void ScriptEditor::applyColours()
{
    m_colours = TextColoursFor(palette());
    colourPlainText();
    setCaretForegroundColor(m_colours.text);
    setCaretLineBackgroundColor(m_colours.caretLine);
    setSelectionBackgroundColor(m_colours.selection);
    setSelectionForegroundColor(m_colours.selectedText);
    setMarginsBackgroundColor(m_colours.margin);
    setMarginsForegroundColor(m_colours.lineNumber);
    setMatchedBraceBackgroundColor(m_colours.paper);
    setMatchedBraceForegroundColor(m_colours.accent);
    setUnmatchedBraceBackgroundColor(m_colours.paper);
    setUnmatchedBraceForegroundColor(m_colours.error);
    setMarkerBackgroundColor(m_colours.markedLine, LineMark);
    if (QsciLexer* highlighter = lexer())
        ColourHighlighter(*highlighter, m_colours);
}

// Paper and text colour take effect without a lexer only, so setLexer sets them again; the
// default style's text colour is left to lexers and reset without one.
void ScriptEditor::colourPlainText()
{
    setPaper(m_colours.paper);
    setColor(m_colours.text);
    SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(STYLE_DEFAULT), m_colours.text);
}

void ScriptEditor::changeEvent(QEvent* event)
{
    QsciScintilla::changeEvent(event);
    // A change of the application's palette arrives as a change of the editor's own.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void ScriptEditor::setLexer(QsciLexer* lexer)
{
    if (lexer)
        ColourHighlighter(*lexer, m_colours);
    QsciScintilla::setLexer(lexer);
    if (!lexer) {
        setFont(m_fixed);
        colourPlainText();
    }
    setMarginsFont(m_fixed);
    m_marginDigits = 0;
    updateMarginWidth();
}

void ScriptEditor::setScriptText(const QByteArray& utf8, LineEnd lineEnd)
{
    markLine(-1);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    setEolMode(lineEnd == LineEnd::CrLf ? EolWindows : lineEnd == LineEnd::Cr ? EolMac : EolUnix);
    SendScintilla(SCI_GOTOPOS, 0UL);
    setModified(false);
}

void ScriptEditor::markModified()
{
    // Scintilla knows a save point, not a flag: the save point is set on a step that is then
    // undone and replaced, which leaves it where no undo or redo reaches. Each step changes
    // nothing, so the one left on the undo list changes nothing either.
    const auto unchangingStep = [this] {
        SendScintilla(SCI_BEGINUNDOACTION);
        SendScintilla(SCI_INSERTTEXT, 0UL, " ");
        SendScintilla(SCI_DELETERANGE, 0UL, 1L);
        SendScintilla(SCI_ENDUNDOACTION);
    };
    unchangingStep();
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_UNDO);
    unchangingStep();
}

void ScriptEditor::markLine(int line)
{
    markerDeleteAll(LineMark);
    if (line >= 0)
        markerAdd(line, LineMark);
}

int ScriptEditor::markedLine() const { return markerFindNext(0, 1U << LineMark); }

QByteArray ScriptEditor::scriptText() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return QByteArray(text, length);
}

void ScriptEditor::setColumnMode(bool on) { m_columnMode = on; }

void ScriptEditor::setTabOptions(int width, bool smartTabs, bool autoIndent, bool spaces)
{
    setTabWidth(width);
    setIndentationWidth(0);
    setTabIndents(smartTabs);
    setBackspaceUnindents(smartTabs);
    setAutoIndent(autoIndent);
    setIndentationsUseTabs(!spaces);
}

ScriptEditor::Range ScriptEditor::searchScope(SynSearchOptions options) const
{
    const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
    const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
    // Without a selection "selected text only" means the whole text.
    if (options.testFlag(SynSearchOption::ssoSelectedOnly) && selStart < selEnd)
        return {selStart, selEnd};
    return {0, SendScintilla(SCI_GETLENGTH)};
}

qint64 ScriptEditor::find(const QByteArray& what, qint64 from, qint64 to, int flags)
{
    // Scintilla compares letter case character by character through Unicode folding, some
    // ten megabytes a second; a text of plain ASCII is searched here, a hundred times faster.
    const bool ascii = std::all_of(what.cbegin(), what.cend(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return findAscii(what, from, to, flags);
    SendScintilla(SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), static_cast<long>(to));
    return SendScintilla(SCI_SEARCHINTARGET, static_cast<unsigned long>(what.size()),
                         what.constData());
}

qint64 ScriptEditor::findAscii(const QByteArray& what, qint64 from, qint64 to, int flags)
{
    const bool backwards = from > to;
    const qint64 low = std::min(from, to);
    const qint64 high = std::max(from, to);
    if (high - low < what.size())
        return -1;
    const auto* text = reinterpret_cast<const char*>(SendScintilla(
        SCI_GETRANGEPOINTER, static_cast<unsigned long>(low), static_cast<long>(high - low)));
    const qint64 length = SendScintilla(SCI_GETLENGTH);
    const auto byteAt = [&](qint64 pos) {
        return static_cast<unsigned char>(
            SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(pos)));
    };
    // The character classes Scintilla tells words by: blanks, word characters, the rest.
    const auto charClass = [](unsigned char c) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            return 0;
        return (std::isalnum(c) || c == '_' || c >= 0x80) ? 1 : 2;
    };
    const auto wholeWord = [&](qint64 start, qint64 end) {
        const bool startOk = start == 0 || charClass(byteAt(start - 1)) != charClass(byteAt(start));
        const bool endOk = end >= length || charClass(byteAt(end)) != charClass(byteAt(end - 1));
        return startOk && endOk;
    };
    const bool matchCase = flags & SCFIND_MATCHCASE;
    const auto folded = [matchCase](char c) {
        return matchCase ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    const std::boyer_moore_horspool_searcher searcher(
        what.cbegin(), what.cend(), [&folded](char c) { return std::hash<char>()(folded(c)); },
        [&folded](char a, char b) { return folded(a) == folded(b); });
    const char* const end = text + (high - low);
    qint64 result = -1;
    for (const char* at = text; at < end;) {
        const char* hit = std::search(at, end, searcher);
        if (hit == end)
            break;
        const qint64 start = low + (hit - text);
        if (!(flags & SCFIND_WHOLEWORD) || wholeWord(start, start + what.size())) {
            result = start;
            if (!backwards)
                break;
        }
        at = hit + 1;
    }
    if (result >= 0)
        SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(result),
                      static_cast<long>(result + what.size()));
    return result;
}

int ScriptEditor::searchReplace(const QString& search, const QString& replace,
                                SynSearchOptions options, const ReplaceConfirm& confirm)
{
    if (search.isEmpty())
        return 0;
    const QByteArray what = search.toUtf8();
    const QByteArray with = replace.toUtf8();
    const int flags = (options.testFlag(SynSearchOption::ssoMatchCase) ? SCFIND_MATCHCASE : 0) |
                      (options.testFlag(SynSearchOption::ssoWholeWord) ? SCFIND_WHOLEWORD : 0);
    const bool backwards = options.testFlag(SynSearchOption::ssoBackwards);
    const ReplaceConfirm ask =
        options.testFlag(SynSearchOption::ssoPrompt) ? confirm : ReplaceConfirm();

    Range range = searchScope(options);
    // A selection searched as a whole is searched from its edge, wherever the caret is in it.
    if (!options.testFlag(SynSearchOption::ssoEntireScope) &&
        !options.testFlag(SynSearchOption::ssoSelectedOnly)) {
        const long caret = SendScintilla(SCI_GETCURRENTPOS);
        (backwards ? range.to : range.from) = caret;
    }
    if (options.testFlag(SynSearchOption::ssoReplaceAll))
        return replaceAll(what, with, range, flags, backwards, ask);

    const qint64 start =
        find(what, backwards ? range.to : range.from, backwards ? range.from : range.to, flags);
    if (start < 0)
        return 0;
    qint64 end = SendScintilla(SCI_GETTARGETEND);
    if (options.testFlag(SynSearchOption::ssoReplace)) {
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(end));
        if (!ask || ask() != ReplaceAnswer::No) {
            SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(start),
                          static_cast<long>(end));
            end = start + SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(with.size()),
                                        with.constData());
        }
    }
    // Selected with the caret at the far side in the search direction.
    if (backwards)
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(end), static_cast<long>(start));
    else
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(end));
    return 1;
}

int ScriptEditor::replaceAll(const QByteArray& what, const QByteArray& with, Range range, int flags,
                             bool backwards, const ReplaceConfirm& confirm)
{
    if (confirm)
        return replaceEach(what, with, range, flags, backwards, confirm);
    // The matches are collected first and the stretch from the first to the end of the last
    // is replaced at once: one change for the editor to take in, one undo step.
    QList<Range> found;
    for (qint64 from = range.from; from < range.to;) {
        const qint64 start = find(what, from, range.to, flags);
        if (start < 0)
            break;
        const qint64 end = SendScintilla(SCI_GETTARGETEND);
        found.append({start, end});
        from = end;
    }
    if (found.isEmpty())
        return 0;
    const qint64 first = found.first().from;
    const qint64 last = found.last().to;
    const auto* old = reinterpret_cast<const char*>(SendScintilla(
        SCI_GETRANGEPOINTER, static_cast<unsigned long>(first), static_cast<long>(last - first)));
    QByteArray text;
    text.reserve(last - first + found.size() * (with.size() - what.size()));
    qint64 at = first;
    for (const Range& r : std::as_const(found)) {
        text.append(old + (at - first), r.from - at);
        text.append(with);
        at = r.to;
    }
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(first), static_cast<long>(last));
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), text.constData());
    const qint64 caret = backwards ? first : first + text.size();
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(caret), static_cast<long>(caret));
    return int(found.size());
}

int ScriptEditor::replaceEach(const QByteArray& what, const QByteArray& with, Range range,
                              int flags, bool backwards, const ReplaceConfirm& confirm)
{
    int count = 0;
    bool askEach = true;
    qint64 lastStart = -1;
    qint64 lastEnd = -1;
    SendScintilla(SCI_BEGINUNDOACTION);
    while (range.from < range.to) {
        const qint64 start =
            find(what, backwards ? range.to : range.from, backwards ? range.from : range.to, flags);
        if (start < 0)
            break;
        const qint64 end = SendScintilla(SCI_GETTARGETEND);
        if (askEach) {
            SendScintilla(SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(end));
            const ReplaceAnswer answer = confirm();
            if (answer == ReplaceAnswer::Cancel)
                break;
            if (answer == ReplaceAnswer::No) {
                (backwards ? range.to : range.from) = backwards ? start : end;
                continue;
            }
            askEach = answer != ReplaceAnswer::All;
        }
        SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(start),
                      static_cast<long>(end));
        const qint64 length = SendScintilla(
            SCI_REPLACETARGET, static_cast<unsigned long>(with.size()), with.constData());
        ++count;
        lastStart = start;
        lastEnd = start + length;
        if (backwards) {
            range.to = start;
        } else {
            range.to += length - (end - start);
            range.from = start + length;
        }
    }
    SendScintilla(SCI_ENDUNDOACTION);
    if (lastStart >= 0) {
        const qint64 caret = backwards ? lastStart : lastEnd;
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(caret), static_cast<long>(caret));
    }
    return count;
}

QVariant ScriptEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Scintilla answers with the paragraph around the caret, which in a script without blank
    // lines is the whole text, read on every key: the caret's line is what input methods need.
    if (query != Qt::ImSurroundingText && query != Qt::ImCursorPosition &&
        query != Qt::ImAnchorPosition && query != Qt::ImTextBeforeCursor &&
        query != Qt::ImTextAfterCursor)
        return QsciScintilla::inputMethodQuery(query);
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long anchor = SendScintilla(SCI_GETANCHOR);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    const auto* text = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    const QByteArray bytes(text, end - start);
    const auto offset = [&](long pos) {
        return int(QString::fromUtf8(bytes.left(std::clamp(pos - start, 0L, end - start))).size());
    };
    switch (query) {
    case Qt::ImSurroundingText:
        return QString::fromUtf8(bytes);
    case Qt::ImCursorPosition:
        return offset(caret);
    case Qt::ImAnchorPosition:
        return offset(anchor);
    case Qt::ImTextBeforeCursor:
        return QString::fromUtf8(bytes.left(caret - start));
    default:
        return QString::fromUtf8(bytes.mid(caret - start));
    }
}

void ScriptEditor::keyPressEvent(QKeyEvent* event)
{
    static const struct {
        int key;
        unsigned int command;
    } blockKeys[] = {
        {Qt::Key_Up, SCI_LINEUPRECTEXTEND},     {Qt::Key_Down, SCI_LINEDOWNRECTEXTEND},
        {Qt::Key_Left, SCI_CHARLEFTRECTEXTEND}, {Qt::Key_Right, SCI_CHARRIGHTRECTEXTEND},
        {Qt::Key_Home, SCI_VCHOMERECTEXTEND},   {Qt::Key_End, SCI_LINEENDRECTEXTEND},
        {Qt::Key_PageUp, SCI_PAGEUPRECTEXTEND}, {Qt::Key_PageDown, SCI_PAGEDOWNRECTEXTEND},
    };
    // Tab is typed into the text; with Ctrl it moves on to the other controls, as the keyboard
    // has no other way out.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && event->modifiers().testFlag(Qt::ControlModifier)) {
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab &&
                                    !event->modifiers().testFlag(Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (m_columnMode && event->modifiers() == Qt::ShiftModifier) {
        for (const auto& k : blockKeys) {
            if (k.key == event->key()) {
                SendScintilla(k.command);
                event->accept();
                return;
            }
        }
    }
    // With Ctrl held a key is a command, never text. Desktops send such keys with a control
    // character as their text, which Scintilla ignores; other senders give the letter.
    if (event->modifiers().testFlag(Qt::ControlModifier) && !event->text().isEmpty()) {
        QKeyEvent command(event->type(), event->key(), event->modifiers(), QString(),
                          event->isAutoRepeat(), quint16(event->count()));
        QsciScintilla::keyPressEvent(&command);
        event->setAccepted(command.isAccepted());
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void ScriptEditor::mousePressEvent(QMouseEvent* event)
{
    // Scintilla selects a block while its block modifier is held: in column mode a plain
    // press counts as one.
    if (m_columnMode && event->button() == Qt::LeftButton &&
        !event->modifiers().testFlag(Qt::AltModifier)) {
        QMouseEvent block(event->type(), event->position(), event->scenePosition(),
                          event->globalPosition(), event->button(), event->buttons(),
                          event->modifiers() | Qt::AltModifier, event->pointingDevice());
        QsciScintilla::mousePressEvent(&block);
        event->setAccepted(block.isAccepted());
        return;
    }
    QsciScintilla::mousePressEvent(event);
}

} // namespace korvex
