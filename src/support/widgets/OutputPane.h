#pragma once

#include "exec/ScriptRunner.h"

#include <Qsci/qsciscintilla.h>

namespace korvex {

/// The read-only pane that shows a script's output: fixed-pitch blue text, error output in
/// red, appends that stay fast for output of any size.
class OutputPane : public QsciScintilla {
    Q_OBJECT
public:
    explicit OutputPane(QWidget* parent = nullptr);

    /// Empties the pane.
    void clearOutput();

    /// Adds text at the end, in the error style for the error stream; scrolls to the end
    /// when the end was in view.
    void appendOutput(const QString& text, OutputStream stream);

    /// Adds line as a new last line (after a line break unless the pane is empty or already
    /// ends with one) and scrolls to the end when asked.
    void appendReport(const QString& line, bool scrollToEnd);
};

} // namespace korvex
