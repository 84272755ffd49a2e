// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/ErrorLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace korvex {

namespace {

// More digits than this are no line number of any script.
constexpr qsizetype MaxLineDigits = 9;

qsizetype DigitsAt(QStringView text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    return end - at;
}

// The line number of count digits at at, or 0 when it is none.
int NumberAt(QStringView text, qsizetype at, qsizetype count)
{
    if (count == 0 || count > MaxLineDigits)
        return 0;
    return text.mid(at, count).toInt();
}

bool HasSpace(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Where a message names a file in free text, the name has to look like one: a folder or an
// extension, not a time, an address or a path of another system.
bool LooksLikeFile(QStringView name)
{
    if (name.isEmpty() || name.contains(u"://"))
        return false;
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
        return false;
    if (name.contains(u'/'))
        return true;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QStringView extension = name.mid(dot + 1);
    return std::any_of(extension.begin(), extension.end(), [](QChar c) { return c.isLetter(); }) &&
           std::all_of(extension.begin(), extension.end(),
                       [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

// Every form holds a colon or the word "line": most other lines go at once, with searches for
// single characters, which are the fastest.
bool MayNamePlace(QStringView line)
{
    if (line.contains(u':'))
        return true;
    for (qsizetype l = line.indexOf(u'l'); l >= 0; l = line.indexOf(u'l', l + 1)) {
        if (line.mid(l).startsWith(u"line"))
            return true;
    }
    return false;
}

// "name:N:" with the first colon that a line number and a colon follow.
ErrorLocation FileColonLine(QStringView text)
{
    for (qsizetype colon = text.indexOf(u':'); colon > 0; colon = text.indexOf(u':', colon + 1)) {
        const qsizetype digits = DigitsAt(text, colon + 1);
        const qsizetype end = colon + 1 + digits;
        if (digits > 0 && end < text.size() && text[end] == u':')
            return {text.left(colon).toString(), NumberAt(text, colon + 1, digits)};
    }
    return {};
}

// "  File "/path/prog.py", line 3, in <module>"; names in angle brackets are no files.
ErrorLocation PythonForm(QStringView line)
{
    const QStringView rest = line.trimmed();
    const QStringView head = u"File \"";
    const QStringView tail = u"\", line ";
    if (!rest.startsWith(head))
        return {};
    const qsizetype close = rest.indexOf(tail, head.size());
    if (close <= head.size())
        return {};
    const QStringView file = rest.mid(head.size(), close - head.size());
    if (file.startsWith(u'<') && file.endsWith(u'>'))
        return {};
    const qsizetype at = close + tail.size();
    const qsizetype digits = DigitsAt(rest, at);
    if (at + digits < rest.size() && rest[at + digits] != u',')
        return {};
    return {file.toString(), NumberAt(rest, at, digits)};
}

// "gawk: prog.awk:3: …", "gawk: cmd. line:1: …", "gawk: In file included from main.awk:1:",
// "mawk: prog.awk: line 3: …", "mawk: line 1: …"; the program may be called by any name
// ending in awk.
ErrorLocation AwkForm(QStringView line)
{
    const qsizetype colon = line.indexOf(u": ");
    if (colon <= 0)
        return {};
    const QStringView program = line.left(colon);
    if (HasSpace(program) || !program.endsWith(u"awk", Qt::CaseInsensitive))
        return {};
    QStringView rest = line.mid(colon + 2);
    const QStringView included = u"In file included from ";
    if (rest.startsWith(included))
        rest = rest.mid(included.size());
    const auto numberThenColon = [&rest](qsizetype at) {
        const qsizetype digits = DigitsAt(rest, at);
        return at + digits < rest.size() && rest[at + digits] == u':' ? NumberAt(rest, at, digits)
                                                                      : 0;
    };
    const QStringView commandLine = u"cmd. line:";
    if (rest.startsWith(commandLine))
        return {QString(), numberThenColon(commandLine.size())};
    if (ErrorLocation found = FileColonLine(rest); found.isValid())
        return found;
    const QStringView lineWord = u"line ";
    if (rest.startsWith(lineWord))
        return {QString(), numberThenColon(lineWord.size())};
    const QStringView fileLine = u": line ";
    const qsizetype named = rest.indexOf(fileLine);
    if (named <= 0)
        return {};
    return {rest.left(named).toString(), numberThenColon(named + fileLine.size())};
}

// "… at prog.pl line 3.", "… at prog.pl line 3, near "x"", "… at -e line 1."
ErrorLocation PerlForm(QStringView line)
{
    const QStringView lineWord = u" line ";
    const QStringView atWord = u" at ";
    for (qsizetype word = line.indexOf(lineWord); word >= 0;
         word = line.indexOf(lineWord, word + 1)) {
        const qsizetype digits = DigitsAt(line, word + lineWord.size());
        const qsizetype end = word + lineWord.size() + digits;
        if (digits == 0 || (end < line.size() && line[end] != u'.' && line[end] != u','))
            continue;
        // The file name takes at least one character between " at " and " line".
        if (word < atWord.size() + 1)
            continue;
        const qsizetype at = line.lastIndexOf(atWord, word - atWord.size() - 1);
        if (at < 0)
            continue;
        const QStringView file = line.mid(at + atWord.size(), word - at - atWord.size());
        const int number = NumberAt(line, word + lineWord.size(), digits);
        if (file == u"-e")
            return {QString(), number};
        if (LooksLikeFile(file))
            return {file.toString(), number};
    }
    return {};
}

// "prog.py:3: SyntaxWarning: …" from the start of the line.
ErrorLocation PlainForm(QStringView line)
{
    ErrorLocation found = FileColonLine(line);
    if (!found.isValid() || HasSpace(found.file) || !LooksLikeFile(found.file))
        return {};
    return found;
}

} // namespace

ErrorLocation ParseErrorLocation(QStringView line)
{
    line = line.left(ErrorLineLimit);
    if (!MayNamePlace(line))
        return {};
    for (const auto form : {PythonForm, AwkForm, PerlForm, PlainForm}) {
        if (ErrorLocation found = form(line); found.isValid())
            return found;
    }
    return {};
}

QString ErrorLocationFile(const ErrorLocation& location, const QString& workingDir,
                          const QString& script)
{
    if (location.file.isEmpty())
        return script;
    const QDir base(workingDir.isEmpty() ? QDir::currentPath() : workingDir);
    const QFileInfo named(base.filePath(location.file));
    return named.isFile() ? QDir::cleanPath(named.absoluteFilePath()) : script;
}

namespace {

bool IsIndented(const QString& line) { return line.startsWith(u' ') || line.startsWith(u'\t'); }

bool IsBlank(const QString& line) { return line.trimmed().isEmpty(); }

// The first line from index on that is neither blank nor indented; empty when there is none.
QString NextUnindented(const QStringList& lines, qsizetype index)
{
    for (; index < lines.size(); ++index)
        if (!IsBlank(lines[index]) && !IsIndented(lines[index]))
            return lines[index];
    return {};
}

// The exception line of the last traceback, or of a syntax error's report (which starts with
// its "  File" line and has no traceback header); empty when the output has neither.
QString PythonException(const QStringList& lines)
{
    static const QString header = QStringLiteral("Traceback (most recent call last):");
    const qsizetype last = lines.lastIndexOf(header);
    if (last >= 0)
        return NextUnindented(lines, last + 1);
    const auto first = std::find_if_not(lines.begin(), lines.end(), IsBlank);
    if (first != lines.end() && first->startsWith(QStringLiteral("  File \"")))
        return NextUnindented(lines, first - lines.begin() + 1);
    return {};
}

// gawk shows the script's text on one line and, on the next, a caret under the place followed
// by the message: "gawk: x.awk:1:        ^ syntax error".
QString AwkMessage(const QStringList& lines, const QString& name)
{
    const QString prefix = name + QStringLiteral(": ");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(prefix))
            continue;
        if (i + 1 < lines.size()) {
            static const QRegularExpression caret(QStringLiteral("^(.*?:\\d+:)\\s+\\^\\s*(.*)$"));
            const QRegularExpressionMatch match = caret.match(lines[i + 1]);
            if (match.hasMatch() && lines[i + 1].startsWith(prefix))
                return match.captured(1) + QStringLiteral(" ^ ") + match.captured(2);
        }
        return lines[i];
    }
    return {};
}

} // namespace

QString ErrorSummaryLine(const QStringList& lines, const QString& program, bool failed)
{
    const auto firstLine = [&lines] {
        const auto it = std::find_if_not(lines.begin(), lines.end(), IsBlank);
        return it == lines.end() ? QString() : *it;
    };
    // A script that dies writes why as its last words, after any warnings.
    const auto lastLine = [&lines] {
        const auto it = std::find_if_not(lines.rbegin(), lines.rend(), IsBlank);
        return it == lines.rend() ? QString() : *it;
    };
    static const QRegularExpression perlCompileFailed(
        QStringLiteral("(aborted due to compilation errors|had compilation errors)\\.$"));
    const QString name = QFileInfo(program).fileName();
    QString found = PythonException(lines);
    if (found.isEmpty() && name.startsWith(QStringLiteral("perl"))) {
        const auto compileFailed = [](const QString& line) {
            return line.contains(perlCompileFailed);
        };
        if (std::any_of(lines.begin(), lines.end(), compileFailed))
            found = firstLine();
        else if (failed)
            found = lastLine();
    }
    if (found.isEmpty() && !name.isEmpty())
        found = AwkMessage(lines, name);
    if (found.isEmpty() && failed && name.startsWith(QStringLiteral("python")))
        found = lastLine();
    if (found.isEmpty())
        found = firstLine();
    return found.trimmed();
}

} // namespace korvex
