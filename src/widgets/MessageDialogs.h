// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMessageBox>
#include <QPoint>
#include <QSize>
#include <QString>

class QWidget;

namespace korvex {

/// The position that asks for a centred box.
inline const QPoint CenterPos{-1, -1};

/// Kind of a message box: chooses its icon and, without a title, its caption.
enum class MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

/// The screen on which a centred box appears.
enum class DefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

/// Shows a message box with its top-left corner at pos (fitted into the work area), or
/// centred when both coordinates are negative; an empty title keeps the caption of the type.
/// With seconds > 0 the box is not modal and closes itself after that time, answering Ok.
/// Returns the button that closed the box, NoButton when none did.
QMessageBox::StandardButton MessageDialogAt(const QString& title, const QString& text,
                                            MsgDlgType type, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton, QPoint pos,
                                            int seconds, DefaultMonitor monitor);

/// Like the above; the default button is Ok if present, else Yes if present, else Retry.
QMessageBox::StandardButton MessageDialogAt(const QString& title, const QString& text,
                                            MsgDlgType type, QMessageBox::StandardButtons buttons,
                                            QPoint pos, int seconds, DefaultMonitor monitor);

/// Yes/No question at pos; true when answered Yes.
bool ConfirmDialog(const QString& title, const QString& text, QPoint pos);
/// Centred Yes/No question; true when answered Yes.
bool ConfirmDialog(const QString& title, const QString& text);
/// Yes/No question at pos with the caption of the type; true when answered Yes.
bool ConfirmDialog(QPoint pos, const QString& text,
                   QMessageBox::StandardButton defaultButton = QMessageBox::Yes,
                   DefaultMonitor monitor = DefaultMonitor::dmActiveForm);

/// Centred question with two answers named by the caller, the first the default: Yes for the
/// first, No for the second, NoButton when the box closed unanswered (the program was ended
/// from outside). Neither Escape nor the close button answers it.
QMessageBox::StandardButton ChoiceDialog(const QString& text, const QString& first,
                                         const QString& second);

/// Information with an OK button at pos.
void InfoDialog(const QString& title, const QString& text, QPoint pos);
/// Information with an OK button at pos, with the caption of the type.
void InfoDialog(QPoint pos, const QString& text);
/// Centred information with an OK button.
void InfoDialog(const QString& text);

/// Error message with an OK button at pos.
void ErrorDialog(const QString& title, const QString& text, QPoint pos);
/// Error message with an OK button at pos, with the caption of the type.
void ErrorDialog(QPoint pos, const QString& text);
/// Error message at pos with OK and a button captioned action (object name "ActionBtn"), which
/// leads to where the error is mended; true when that button closed the box.
bool ErrorDialogWithAction(QPoint pos, const QString& text, const QString& action);
/// Centred error message with an OK button.
void ErrorDialog(const QString& title, const QString& text);
/// Centred error message with an OK button, with the caption of the type.
void ErrorDialog(const QString& text);

/// The top-left corner moved so that a window of the given size lies inside the work area
/// of the screen nearest to topLeft (margins 20 px left, right and top, 30 px at the bottom).
QPoint FitToWorkArea(QPoint topLeft, QSize size);

/// The top-left corner that centres a window of the given size in the work area of the active
/// window's screen.
QPoint CenteredPos(QSize size);

/// Where a dialog of the given size goes: at topLeft, kept in the work area, or centred as
/// CenteredPos when a coordinate of topLeft is negative.
QPoint PlacedPos(QPoint topLeft, QSize size);

/// Moves the top-level form so that its frame lies inside the nearest work area.
void FitFormToWorkArea(QWidget* form);

/// The mouse position in screen coordinates.
QPoint CursorPos();

/// Screen point of the button's bottom-left corner plus offset.
QPoint BottomLeftPos(const QWidget* button, QPoint offset = {});
/// Screen point of the button's top-right corner plus offset.
QPoint TopRightPos(const QWidget* button, QPoint offset = {});
/// Screen point of the button's bottom-right corner plus offset.
QPoint BottomRightPos(const QWidget* button, QPoint offset = {});

} // namespace korvex
