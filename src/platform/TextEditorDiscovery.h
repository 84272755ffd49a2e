#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QProcess;

namespace korvex {

/// The Exec line of the desktop's default application for plain text (as xdg-mime tells it,
/// else as the mimeapps.list files say), with the desktop file's string escapes undone; empty
/// when there is none or its program cannot be found.
QString FindTextEditor();

/// The arguments, program first, of a desktop entry's Exec line that opens file: split by its
/// quoting rules; %f and %F become the local path, %u and %U its file:// URL (the path is
/// appended when none of the four is present); %% is a percent sign; other field codes are
/// dropped, and an argument that held only such a code goes with it. Never run by a shell.
QStringList ExpandDesktopExec(const QString& exec, const QString& file);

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

Q_SIGNALS:
    void done(const QString& program);

private:
    void finish();

    QProcess* m_xdgMime = nullptr;
    std::optional<QString> m_result;
};

} // namespace korvex
