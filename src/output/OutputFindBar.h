// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "output/OutputSearch.h"

#include <QFrame>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace korvex {

/// The bar that finds text in the output: the text, case, whole word, regular expression,
/// previous and next, and how many matches there are. Enter steps to the next match,
/// Shift+Enter to the previous one, Escape closes the bar.
class OutputFindBar : public QFrame {
    Q_OBJECT
public:
    explicit OutputFindBar(QWidget* parent = nullptr);

    SearchQuery query() const;

    /// Shows the bar with the focus in its text, which is selected; text replaces it unless
    /// empty.
    void open(const QString& text);

    /// Shows the state of the search: running, its count or that the expression is invalid.
    void showCount(const OutputSearch& search);

    /// Shows the row of options only when the bar with it is at most height pixels tall.
    void fitHeight(int height);
    /// Height of the bar without its row of options.
    int compactHeight() const;

Q_SIGNALS:
    void queryChanged();
    void stepRequested(bool forward);
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_text;
    QCheckBox* m_case;
    QCheckBox* m_word;
    QCheckBox* m_regex;
    QLabel* m_count;
    QBoxLayout* m_findRow;
};

} // namespace korvex
