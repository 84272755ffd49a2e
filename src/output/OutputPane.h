#pragma once

#include "exec/OutputStream.h"

#include <QStringEncoder>
#include <QTimer>

// QScintilla's headers use the Qt keywords that this build switches off.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qsciscintilla.h>
#undef slots
#undef signals

namespace korvex {

/// The capacity, in bytes, that the pane's buffers grow to when needed bytes do not fit in
/// current: a sixteenth more, and always room for needed and 1 MiB more.
long OutputCapacity(long current, long needed);

/// The read-only pane that shows a script's output: fixed-pitch blue text, error output in
/// red, appends that stay fast for output of any size.
class OutputPane : public QsciScintilla {
    Q_OBJECT
public:
    explicit OutputPane(QWidget* parent = nullptr);
    ~OutputPane() override;

    /// Empties the pane.
    void clearOutput();

    /// Adds text at the end, in the error style for the error stream; scrolls to the end
    /// when the end was in view.
    void appendOutput(const QString& text, OutputStream stream);

    /// Adds line as a new last line (after a line break unless the pane is empty or already
    /// ends with one); when asked, drops the selection and scrolls to the end.
    void appendReport(const QString& line, bool scrollToEnd);

private:
    void setUpDocument();
    void append(const char* bytes, long length, int style);
    void reserve(long needed);
    void prepareGrowth();
    void endGrowth();
    void holdPaint();
    template <typename Change> void modify(Change change);
    bool endVisible() const;
    void scrollToEnd();

    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_utf8;
    long m_reserved = 0;
    QTimer m_paintHold;
    QTimer m_prepare;
};

} // namespace korvex
