// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "text/ScriptText.h"
#include "theme/TextColours.h"

#include "widgets/Qsci.h"

#include <QKeySequence>

#include <functional>

namespace korvex {

/// Search options, as the find dialog sets them (bit numbers are fixed).
enum class SynSearchOption : quint8 {
    ssoMatchCase = 0x01,
    ssoWholeWord = 0x02,
    ssoBackwards = 0x04,
    ssoEntireScope = 0x08,
    ssoSelectedOnly = 0x10,
    ssoReplace = 0x20,
    ssoReplaceAll = 0x40,
    ssoPrompt = 0x80,
};
Q_DECLARE_FLAGS(SynSearchOptions, SynSearchOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(SynSearchOptions)

/// The answer to "replace this occurrence?", asked while the occurrence is selected.
enum class ReplaceAnswer { Yes, No, All, Cancel };
using ReplaceConfirm = std::function<ReplaceAnswer()>;

/// The script editor control: a fixed-pitch UTF-8 editor with line numbers that takes the Tab
/// key (Ctrl+Tab and Ctrl+Shift+Tab move the focus on), loads and gives back its text as bytes,
/// searches and replaces, and selects in columns. Its colours, the highlighter's among them,
/// follow its palette.
class ScriptEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit ScriptEditor(QWidget* parent = nullptr);

    /// Replaces the text without an undo step; the text keeps its own line ends, new lines get
    /// lineEnd. Clears the modified flag.
    void setScriptText(const QByteArray& utf8, LineEnd lineEnd);

    /// The text as UTF-8, line ends as they are.
    QByteArray scriptText() const;

    /// Sets the modified flag without changing the text; no undo clears it, only a save.
    void markModified();

    /// Searches from the caret (or the whole scope with ssoEntireScope) for search, in the
    /// selection only with ssoSelectedOnly; selects the occurrence found and puts the caret
    /// past it in the search direction. With ssoReplace the occurrence is replaced by replace,
    /// with ssoReplaceAll every occurrence to the scope's end, as one undo step. With
    /// ssoPrompt, confirm is asked before each replacement. Returns the number found or
    /// replaced, 0 for none.
    int searchReplace(const QString& search, const QString& replace, SynSearchOptions options,
                      const ReplaceConfirm& confirm = {});

    /// Gives the line (counted from 0) a red-tinted background, which follows it through edits,
    /// until another line is marked, -1 is given or the text is replaced.
    void markLine(int line);
    /// The marked line, or -1.
    int markedLine() const;

    /// Column selection: mouse drags and Shift with the cursor keys select a block.
    void setColumnMode(bool on);
    bool columnMode() const { return m_columnMode; }

    /// The lexer (none: plain text), in the editor's fixed-pitch font and colours; the
    /// line-number margin is sized anew.
    void setLexer(QsciLexer* lexer = nullptr) override;

    /// Tab width and the three tab options: smart tabs (Tab indents, Backspace unindents),
    /// automatic indentation, and blanks instead of tab characters.
    void setTabOptions(int width, bool smartTabs, bool autoIndent, bool spaces);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    /// Leaves keys to the window's shortcuts: the editor's own commands on them (Escape
    /// cancels, Ctrl+T transposes lines) are unbound, as the editor would keep them otherwise.
    void leaveKeys(const QList<QKeySequence>& keys);

    /// The colours chosen for the palette.
    const TextColours& colours() const { return m_colours; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Range {
        qint64 from = 0;
        qint64 to = 0;
    };
    Range searchScope(SynSearchOptions options) const;
    qint64 find(const QByteArray& what, qint64 from, qint64 to, int flags);
    qint64 findAscii(const QByteArray& what, qint64 from, qint64 to, int flags);
    int replaceAll(const QByteArray& what, const QByteArray& with, Range range, int flags,
                   bool backwards, const ReplaceConfirm& confirm);
    int replaceEach(const QByteArray& what, const QByteArray& with, Range range, int flags,
                    bool backwards, const ReplaceConfirm& confirm);
    void updateMarginWidth();
    void applyColours();
    void colourPlainText();

    QFont m_fixed;
    TextColours m_colours;
    bool m_columnMode = false;
    int m_marginDigits = 0;
};

} // namespace korvex
