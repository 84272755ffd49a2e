// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/Qsci.h"

#include <vector>

namespace korvex {

/// Highlighting of AWK scripts, POSIX and gawk: keywords, built-in functions and variables,
/// fields, strings, regular expressions, numbers and comments. It styles the lines on screen
/// and those that change; lines scrolled past unseen are styled when they come into view.
class AwkLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    enum Style {
        Default = 0,
        Comment,
        Keyword,
        BuiltinFunction,
        BuiltinVariable,
        Field,
        String,
        Regex,
        Number,
        Operator,
    };

    explicit AwkLexer(QObject* parent = nullptr);

    const char* language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;
    void setEditor(QsciScintilla* editor) override;

    /// Style runs of one line of AWK: pairs of (length in bytes, style) covering the line.
    static std::vector<std::pair<int, int>> styleLine(const char* text, int length);

    /// Bytes of the text that are waiting to be styled until they come into view.
    qint64 unstyledBytes() const;

private:
    struct Gap {
        qint64 from;
        qint64 to;
    };
    void styleRange(qint64 start, qint64 end);
    void styleVisibleGaps();
    void textModified(int position, int type, int length);
    std::pair<qint64, qint64> visibleRange(int extraLines) const;

    std::vector<Gap> m_gaps;
};

} // namespace korvex
