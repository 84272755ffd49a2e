// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TextEditorDiscovery.h"

#include "platform/DesktopEntry.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>

namespace korvex {

namespace {

const QString TextMimeType = QStringLiteral("text/plain");

// A desktop id such as "editor.desktop" maps to the first matching file in the applications
// folders; an empty id or no match gives an empty string.
QString LocateDesktopFile(const QString& id)
{
    return id.isEmpty() ? QString()
                        : QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
}

constexpr int XdgMimeTimeoutMs = 5000;

// The desktop file xdg-mime named, once it has ended; empty when it failed.
QString DesktopFileFromXdgMime(QProcess& xdgMime)
{
    // Only a normal exit with code 0 counts; the output's trailing newline is trimmed before the
    // id is located.
    if (xdgMime.state() != QProcess::NotRunning || xdgMime.exitStatus() != QProcess::NormalExit ||
        xdgMime.exitCode() != 0)
        return {};
    return LocateDesktopFile(QString::fromUtf8(xdgMime.readAllStandardOutput()).trimmed());
}

// The lookup order of the freedesktop MIME applications associations.
QStringList MimeAppsFiles()
{
    QStringList names;
    // XDG_CURRENT_DESKTOP "A:B" gives a-mimeapps.list, b-mimeapps.list, then mimeapps.list; in
    // each folder the desktop-specific names come before the generic one.
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':'))
        if (!desktop.isEmpty())
            names.append(desktop.toLower() + QStringLiteral("-mimeapps.list"));
    names.append(QStringLiteral("mimeapps.list"));

    QStringList files;
    const QStringList dirs =
        QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation) +
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& dir : dirs)
        for (const QString& name : names)
            files.append(dir + u'/' + name);
    return files;
}

// The desktop files associated with plain text, most wanted first: the defaults of every
// list, then the added associations, then what the installed applications declare.
QStringList DesktopFilesFromMimeApps()
{
    QStringList ids;
    const QStringList lists = MimeAppsFiles();
    // Every list's defaults are collected before any list's added associations, so a default
    // anywhere outranks an added one; duplicates are kept here and removed below.
    for (const QString& group :
         {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")})
        for (const QString& list : lists)
            ids += ReadDesktopEntry(list, group, TextMimeType).split(u';', Qt::SkipEmptyParts);
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        ids += ReadDesktopEntry(dir + QStringLiteral("/mimeinfo.cache"),
                                QStringLiteral("MIME Cache"), TextMimeType)
                   .split(u';', Qt::SkipEmptyParts);
    QStringList files;
    // Deduplication is by the located file, keeping the first occurrence; ids that locate no file
    // are dropped.
    for (const QString& id : ids) {
        const QString file = LocateDesktopFile(id.trimmed());
        if (!file.isEmpty() && !files.contains(file))
            files.append(file);
    }
    return files;
}

QString ExecLine(const QString& desktopFile)
{
    // Returns the Exec value with desktop-entry escapes undone, ready for SplitExec.
    return UnescapeDesktopValue(
        ReadDesktopEntry(desktopFile, QStringLiteral("Desktop Entry"), QStringLiteral("Exec")));
}

bool RunsInTerminal(const QString& desktopFile)
{
    return ReadDesktopEntry(desktopFile, QStringLiteral("Desktop Entry"),
                            QStringLiteral("Terminal")) == u"true";
}

// How well-known terminal emulators take the command they run: the arguments that come
// before it. All of them take it as the remaining arguments, not as one string.
struct TerminalConvention {
    QLatin1StringView program;
    QLatin1StringView flag;
};

// The order is also the fallback search order of TerminalCommandLine; an empty flag means the
// command follows the program directly.
constexpr TerminalConvention Terminals[] = {
    {QLatin1StringView("x-terminal-emulator"), QLatin1StringView("-e")},
    {QLatin1StringView("gnome-terminal"), QLatin1StringView("--")},
    {QLatin1StringView("konsole"), QLatin1StringView("-e")},
    {QLatin1StringView("xfce4-terminal"), QLatin1StringView("-x")},
    {QLatin1StringView("mate-terminal"), QLatin1StringView("-x")},
    {QLatin1StringView("xterm"), QLatin1StringView("-e")},
    {QLatin1StringView("alacritty"), QLatin1StringView("-e")},
    {QLatin1StringView("kitty"), QLatin1StringView()},
    {QLatin1StringView("foot"), QLatin1StringView()},
};

// The flag of a terminal emulator; one not known takes -e, as most do.
QLatin1StringView TerminalFlag(const QString& program)
{
    const QString name = QFileInfo(program).fileName();
    for (const TerminalConvention& terminal : Terminals)
        if (name == terminal.program)
            return terminal.flag;
    return QLatin1StringView("-e");
}

// An argument for an Exec line, quoted by its rules when it needs it.
QString QuoteExecArgument(const QString& argument)
{
    static const QString Reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // The argument is returned unchanged when it is non-empty and free of reserved characters; an
    // empty argument becomes "" so it survives splitting.
    if (!argument.isEmpty() && std::none_of(argument.begin(), argument.end(),
                                            [](QChar c) { return Reserved.contains(c); }))
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

struct ExecArgument {
    QString text;
    bool quoted = false;
};

// The arguments of an Exec line: blanks separate, double quotes group, and inside them a
// backslash takes the next character literally.
QList<ExecArgument> SplitExec(const QString& exec)
{
    QList<ExecArgument> arguments;
    ExecArgument current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // Quotes may join mid-word: a"b c"d gives one argument, ab cd, marked quoted; a backslash
        // outside quotes is kept literally, and an unclosed quote runs to the end.
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < exec.size())
                current.text += exec[++i];
            else
                current.text += c;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                arguments.append(std::exchange(current, ExecArgument()));
            inArgument = false;
        } else {
            inArgument = true;
            // Setting inArgument before the quote test lets "" yield an empty argument instead of
            // none.
            if (c == u'"')
                quoted = current.quoted = true;
            else
                current.text += c;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

// Field codes as ExpandArgument finds them: '%' and the character after it, "%%" excepted.
bool HasFieldCode(const QString& argument)
{
    // Pairs are consumed together: "100%%" has no code, "%f" has one, and a lone trailing '%' is
    // none.
    for (qsizetype i = 0; i + 1 < argument.size(); ++i) {
        if (argument[i] != u'%')
            continue;
        if (argument[++i] != u'%')
            return true;
    }
    return false;
}

bool IsFileCode(QChar code) { return code == u'f' || code == u'F' || code == u'u' || code == u'U'; }

bool HasFileCode(const QList<ExecArgument>& arguments)
{
    for (const ExecArgument& argument : arguments) {
        const QString& text = argument.text;
        // The search resumes two past each '%', so "%%f" is a literal "%f" and not a file code.
        for (qsizetype i = text.indexOf(u'%'); i >= 0 && i + 1 < text.size();
             i = text.indexOf(u'%', i + 2))
            if (IsFileCode(text[i + 1]))
                return true;
    }
    return false;
}

// The argument with its field codes expanded; nullopt when it held only codes that stand
// for nothing here (%i, %c, %k and the deprecated ones).
std::optional<QString> ExpandArgument(const QString& argument, const QString& path,
                                      const QString& url)
{
    QString result;
    bool dropped = false;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != u'%' || i + 1 == argument.size()) {
            result += argument[i];
            continue;
        }
        const QChar code = argument[++i];
        // An unknown code is dropped: "--icon=%i" keeps "--icon=", while "%i" alone becomes
        // nullopt and the whole argument disappears. A path with blanks stays one argument.
        if (code == u'%')
            result += u'%';
        else if (code == u'f' || code == u'F')
            result += path;
        else if (code == u'u' || code == u'U')
            result += url;
        else
            dropped = true;
    }
    if (dropped && result.isEmpty())
        return std::nullopt;
    return result;
}

QString ResolvedProgram(const QString& program)
{
    // An empty name gives empty. A name with '/' must be an executable regular file (a relative
    // one is taken from the working folder); any other name is looked up on PATH.
    if (program.isEmpty())
        return {};
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

} // namespace

bool HasQuotedFieldCode(const QString& exec)
{
    // The desktop-entry rules forbid field codes inside quotes, and ExpandDesktopExec refuses such
    // a line outright.
    const QList<ExecArgument> arguments = SplitExec(exec);
    return std::any_of(arguments.begin(), arguments.end(), [](const ExecArgument& argument) {
        return argument.quoted && HasFieldCode(argument.text);
    });
}

QStringList ExpandDesktopExec(const QString& exec, const QString& file)
{
    if (HasQuotedFieldCode(exec))
        return {};
    const QList<ExecArgument> arguments = SplitExec(exec);
    const QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    QStringList result;
    for (const ExecArgument& argument : arguments)
        if (const std::optional<QString> expanded = ExpandArgument(argument.text, file, url))
            result.append(*expanded);
    // Without any %f, %F, %u or %U, the file is appended as the last argument, so "editor --new"
    // gives "editor --new /tmp/x". An empty exec gives an empty list.
    if (!result.isEmpty() && !HasFileCode(arguments))
        result.append(file);
    return result;
}

QStringList EditorCommand(const QString& editor, const QString& file)
{
    if (editor.isEmpty())
        return {};
    // An existing file named by path is run as it is, with the file as its only argument; anything
    // else is read as an Exec line.
    if (editor.contains(u'/') && QFileInfo(editor).isFile())
        return {editor, file};
    return ExpandDesktopExec(editor, file);
}

QString EditorProgram(const QString& editor)
{
    // Expanding with an empty file only serves to reach the first word: "edit %U" resolves edit on
    // PATH. The result is empty when the program is not found or not executable.
    const QStringList command = EditorCommand(editor, QString());
    return command.isEmpty() ? QString() : ResolvedProgram(command.first());
}

QString TerminalCommandLine()
{
    QStringList candidates;
    // $TERMINAL is tried before the table, and the first candidate that resolves wins, giving for
    // example "gnome-terminal --" or a bare "kitty".
    const QString chosen = qEnvironmentVariable("TERMINAL").trimmed();
    if (!chosen.isEmpty())
        candidates.append(chosen);
    for (const TerminalConvention& terminal : Terminals)
        candidates.append(terminal.program);
    for (const QString& candidate : candidates) {
        if (ResolvedProgram(candidate).isEmpty())
            continue;
        const QLatin1StringView flag = TerminalFlag(candidate);
        return flag.isEmpty() ? QuoteExecArgument(candidate)
                              : QuoteExecArgument(candidate) + u' ' + flag;
    }
    return {};
}

// This blocks: the search object lives on the stack, and result() waits up to the timeout for
// xdg-mime.
QString FindTextEditor() { return TextEditorSearch().result(); }

TextEditorSearch::TextEditorSearch(QObject* parent) : QObject(parent)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty()) {
        // The call is queued so done() is emitted after the caller has had a chance to connect to
        // it.
        QMetaObject::invokeMethod(this, &TextEditorSearch::finish, Qt::QueuedConnection);
        return;
    }
    m_xdgMime = new QProcess(this);
    m_xdgMime->setStandardErrorFile(QProcess::nullDevice());
    connect(m_xdgMime, &QProcess::finished, this, &TextEditorSearch::finish);
    // Only a start failure ends the search here; other errors are left to finished or the timer.
    connect(m_xdgMime, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish();
    });
    // The timer has m_xdgMime as its context, so it never fires after the process object is gone;
    // if it fires after finish has run, finish returns at once.
    QTimer::singleShot(XdgMimeTimeoutMs, m_xdgMime, [this] {
        m_xdgMime->kill();
        finish();
    });
    m_xdgMime->start(program, {QStringLiteral("query"), QStringLiteral("default"), TextMimeType});
}

QString TextEditorSearch::result()
{
    // If the search is not yet done, wait for xdg-mime, kill it on timeout and compute the result
    // now; later calls return the cached value.
    if (!m_result) {
        if (m_xdgMime && !m_xdgMime->waitForFinished(XdgMimeTimeoutMs))
            m_xdgMime->kill();
        finish();
    }
    return *m_result;
}

void TextEditorSearch::finish()
{
    // This runs once: every later trigger, whether from the signals, the timer or result(),
    // returns here, so done() is emitted at most once.
    if (m_result)
        return;
    QStringList desktopFiles = DesktopFilesFromMimeApps();
    if (const QString answer = m_xdgMime ? DesktopFileFromXdgMime(*m_xdgMime) : QString();
        !answer.isEmpty()) {
        // The xdg-mime answer is moved to the front, ahead of the mimeapps order.
        desktopFiles.removeAll(answer);
        desktopFiles.prepend(answer);
    }
    // A graphical editor wins over a terminal one that comes before it.
    QString editor;
    QString inTerminal;
    for (const QString& desktopFile : desktopFiles) {
        const QString exec = ExecLine(desktopFile);
        if (EditorProgram(exec).isEmpty())
            continue;
        if (!RunsInTerminal(desktopFile)) {
            editor = exec;
            break;
        }
        if (inTerminal.isEmpty())
            inTerminal = exec;
    }
    // With only terminal editors, the first is wrapped in a terminal, so "xterm -e" and "vim %F"
    // give "xterm -e vim %F"; with no terminal found, m_needsTerminal keeps the line.
    if (editor.isEmpty() && !inTerminal.isEmpty()) {
        const QString terminal = TerminalCommandLine();
        if (terminal.isEmpty())
            m_needsTerminal = inTerminal;
        else
            editor = terminal + u' ' + inTerminal;
    }
    m_result = editor;
    Q_EMIT done(editor);
}

} // namespace korvex
