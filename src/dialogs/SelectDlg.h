// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/MessageDialogs.h"

#include <QDialog>
#include <QFlags>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class QPushButton;

namespace Ui {
class SelectDialog;
}

namespace korvex {

/// Styles of the question text.
enum class FontStyle { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
Q_DECLARE_FLAGS(FontStyles, FontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(FontStyles)

/// Added to a choice's index when the option check box was checked.
inline constexpr int ChoiceOptionBit = 256;

/// A question answered by one of a grid of equal buttons, three to a row, the last of which
/// closes the dialog without an answer.
class SelectDialog : public QDialog {
    Q_OBJECT
public:
    explicit SelectDialog(QWidget* parent = nullptr);
    ~SelectDialog() override;

    /// Shows the question modally with its top-left at pos (fitted into the work area), or
    /// centred when both coordinates are negative. buttonWidth 0 means 105; preSelection is
    /// the index of the focused button (the closing one when negative or too large), and its
    /// bit 256, when positive, checks the option at start; an empty defaultButton is "Cancel".
    /// Returns the index of the pressed answer, plus 256 when the option is shown and checked,
    /// or -1 for the closing button and any other way out.
    int Execute(QPoint pos, const QString& aTitle, const QString& aCaption, MsgDlgType dlgType,
                FontStyles aCaptionFormat, const QStringList& aButtons, const QString& aOption,
                int buttonWidth, int preSelection, const QString& defaultButton);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Lays out the caption and the option from y on; returns the top of the button grid.
    int placeTexts(const QString& aCaption, FontStyles aCaptionFormat, const QString& aOption,
                   int preSelection, int& width);
    void showIcon(MsgDlgType dlgType);
    // Creates the buttons row by row from y; returns the bottom of the grid.
    int createButtons(const QStringList& aButtons, const QString& closeText, int width, int y);
    int buttonHeight() const;

    std::unique_ptr<Ui::SelectDialog> ui;
    QList<QPushButton*> Buttons;
    int Selection = -1;
    int m_buttonWidth = 105;
    QPoint m_pos;
};

/// Asks the question of SelectDialog::Execute in a fresh dialog centred on the screen.
int ChoiceDialog(const QString& aTitle, const QString& aCaption, MsgDlgType dlgType,
                 FontStyles aCaptionFormat, const QStringList& aButtons, const QString& aOption,
                 int buttonWidth, int preSelection, const QString& defaultButton);

} // namespace korvex
