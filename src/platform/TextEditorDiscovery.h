// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QProcess;

namespace korvex {

/// The Exec line of the desktop's application for plain text, with the desktop file's string
/// escapes undone: the first whose program is found of the default xdg-mime tells, the
/// defaults and added associations of the mimeapps.list files, and the applications' own
/// mimeinfo.cache. A graphical editor is preferred; an editor that runs in a terminal
/// (Terminal=true) comes behind TerminalCommandLine. Empty when there is none.
QString FindTextEditor();

/// The start of an Exec line that runs the rest in the user's terminal emulator: $TERMINAL,
/// else x-terminal-emulator, else the first of a few well-known ones found on PATH, each with
/// the flag after which it takes the command ("xterm -e", "gnome-terminal --", "kitty").
/// Empty when none is found.
QString TerminalCommandLine();

/// The arguments, program first, of a desktop entry's Exec line that opens file: split by its
/// quoting rules; %f and %F become the local path, %u and %U its file:// URL (the path is
/// appended when none of the four is present); %% is a percent sign; other field codes are
/// dropped, and an argument that held only such a code goes with it. Never run by a shell.
/// A line with a field code inside a quoted argument gives no arguments (HasQuotedFieldCode).
QStringList ExpandDesktopExec(const QString& exec, const QString& file);

/// True when a field code stands inside a quoted argument of the Exec line, which the
/// desktop-entry rules forbid: expanded there, a file name would become part of the quoted
/// text, and sh -c "echo %f" would run it as code. Such a line opens nothing.
bool HasQuotedFieldCode(const QString& exec);

/// How the editor setting opens file. A setting that names an existing file is that program
/// alone, blanks and all, and gets file as its one argument; any other setting is an Exec line
/// (ExpandDesktopExec), so "env VAR=1 editor --new %F" works as the desktop would run it.
/// Empty when the setting is empty.
QStringList EditorCommand(const QString& editor, const QString& file);

/// The executable that the editor setting starts, found on PATH when the command names it
/// without a folder; empty when there is none.
QString EditorProgram(const QString& editor);

/// The same search, running beside the event loop: xdg-mime is a shell script that takes a
/// good part of a second on some desktops, too long to hold up the window's first paint.
/// Starts on construction; done() comes once, from the event loop or from result().
class TextEditorSearch : public QObject {
    Q_OBJECT

public:
    explicit TextEditorSearch(QObject* parent = nullptr);

    /// The editor found, as FindTextEditor gives it, waiting for the search when it is still
    /// running.
    QString result();

    /// The Exec line of the editor that was passed over because it runs in a terminal and no
    /// terminal emulator was found; empty otherwise.
    const QString& needsTerminal() const { return m_needsTerminal; }

Q_SIGNALS:
    void done(const QString& program);

private:
    void finish();

    QProcess* m_xdgMime = nullptr;
    std::optional<QString> m_result;
    QString m_needsTerminal;
};

} // namespace korvex
