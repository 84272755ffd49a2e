// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace korvex {

/// A place in a script that an interpreter's error message names.
struct ErrorLocation {
    QString file; // as written in the message; empty for program text given on the command line
    int line = 0; // counted from 1; 0 when the message names no place

    bool isValid() const { return line > 0; }
    bool operator==(const ErrorLocation&) const = default;
};

/// Characters of a message line that are looked at; the rest cannot change the result.
constexpr qsizetype ErrorLineLimit = 4096;

/// The place named by one line of error output, in the forms the interpreters write:
///   gawk, mawk    "gawk: prog.awk:3: …", "gawk: cmd. line:1: …", "mawk: prog.awk: line 3: …",
///                 "mawk: line 1: …"
///   Perl          "… at prog.pl line 3." (also "…, near …", "…, <STDIN> line 5.")
///   Python        "  File "/path/prog.py", line 3, in <module>"
///   any other     "prog.py:3: …" at the start of the line, the file named with a folder or
///                 an extension.
/// Anything else, such as times, addresses, drive-letter paths and numbers out of range, gives
/// an invalid location.
ErrorLocation ParseErrorLocation(QStringView line);

/// The file to open for a place named in the output of a run in workingDir (empty: the current
/// folder) of script: the named file when it exists, a relative name taken from workingDir;
/// else, as for program text on the command line, the script itself.
QString ErrorLocationFile(const ErrorLocation& location, const QString& workingDir,
                          const QString& script);

/// Of a run's error output (its lines, in order), the line that says what went wrong:
///   Python        the exception line of the last traceback, or of a syntax error's report
///   Perl          the first error of a failed compilation, else for a failed run its last line
///   gawk, mawk    the first line that starts with the interpreter's name, its message line
///                 ("^ syntax error") when that line only shows the script's text
///   any other     the first line that is not blank.
/// program is the interpreter that ran; failed says whether the run ended in failure.
QString ErrorSummaryLine(const QStringList& lines, const QString& program, bool failed);

} // namespace korvex
