// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/OutputStream.h"
#include "output/OutputStore.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

namespace korvex {

/// The output of one run: the stored text, the lines of error output that the line test marks,
/// and signals for the views that show it. Runs write to a document; a view observes one. Used
/// on one thread.
class OutputDocument : public QObject {
    Q_OBJECT
public:
    /// Decides which lines of error output are marked: it sees each line that holds error output
    /// once the line is complete (at most its first MarkTestBytes bytes). Standard output is
    /// never tested.
    using LineTest = std::function<bool(QStringView line)>;
    static constexpr qint64 MarkTestBytes = 4096;

    /// All output stays in memory.
    explicit OutputDocument(QObject* parent = nullptr);
    /// The output shares the memory limit and the spill file of the pool with the other
    /// documents on it.
    explicit OutputDocument(std::shared_ptr<OutputPool> pool, QObject* parent = nullptr);
    ~OutputDocument() override;

    /// An empty document on the same pool, with the same line test.
    std::unique_ptr<OutputDocument> sibling() const;

    const OutputStore& store() const { return m_store; }
    const std::shared_ptr<OutputPool>& pool() const { return m_store.pool(); }

    /// Adds UTF-8 text at the end, as error output for the error stream.
    void append(const QByteArray& text, korvex::OutputStream stream);

    /// Keeps standard output as the script wrote it (see OutputStore::appendVerbatim).
    void appendVerbatim(const QByteArray& bytes);

    /// Adds line as a new last line (after a line break unless the output is empty or already
    /// ends with one). With showEnd, views drop their selection and show the end.
    void appendReport(const QString& line, bool showEnd, OutputKind kind = OutputKind::Report);

    /// Forgets all output and its marks.
    void clear();

    /// No more output comes: the last block shrinks to its size (see OutputStore::squeeze), and
    /// views show the output from its start. Until it is cleared.
    void complete();
    bool isComplete() const { return m_complete; }

    /// Takes effect for the output that comes from now on.
    void setLineTest(LineTest test);
    /// The marked lines, in ascending order.
    const std::vector<qint64>& markedLines() const { return m_marked; }
    bool isMarked(qint64 line) const;
    /// The text of a line as the line test sees it: at most its first MarkTestBytes bytes.
    QString testedText(qint64 line) const;

Q_SIGNALS:
    /// Output was added from the offset on; the marks are up to date.
    void appended(qint64 from);
    /// A report line was added, after appended(); see appendReport for showEnd.
    void reported(bool showEnd);
    void cleared();

private:
    void markLines(qint64 from, bool error);
    void testLines(qint64 line, qint64 from, qint64 to);

    OutputStore m_store;
    bool m_complete = false;
    LineTest m_lineTest;
    QString m_testText; // one buffer for every line tested
    std::vector<qint64> m_marked;
    qint64 m_testedLines = 0; // lines before it were tested, or hold no error output
    qint64 m_openMark = -1;   // the last line, still open, holds error output
};

} // namespace korvex
