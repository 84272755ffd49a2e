// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/InpNumber.h"

#include "i18n/Translate.h"
#include "text/StringUtils.h"
#include "ui_InpNumber.h"
#include "widgets/MessageDialogs.h"
#include "widgets/NumberEd.h"
#include "widgets/ThemeIcon.h"
#include "widgets/TranslateComponent.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>

namespace korvex {

namespace {

// Top used when the caller gives no vertical position.
constexpr int DesignedTop = 280;

} // namespace

// Prepares both fields alike once. The bound of 100 set here lasts only until showDialog calls
// setField with the caller's range. Range checking is done by accept() through checkRange.
InputNumberDialog::InputNumberDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::InputNumberDialog>())
{
    ui->setupUi(this);
    TranslateComponent(this, "dialogs");
    setIcons();
    for (RangeEdit* edit : {ui->NumEdit, ui->NumEdit2}) {
        edit->setGroupDigits(3);
        edit->setMaxValue(100);
        edit->setRangeCheck(false);
    }
    // Each up/down control steps the edit it is tied to, with its buttons on the left.
    ui->NumUpDown->setAssociate(ui->NumEdit);
    ui->NumUpDown->setAlignButton(NumUpDown::Align::udLeft);
    ui->NumUpDown2->setAssociate(ui->NumEdit2);
    ui->NumUpDown2->setAlignButton(NumUpDown::Align::udLeft);
    // OK runs the overridden accept(), so the dialog closes only after the range checks pass.
    // Cancel rejects without any check.
    connect(ui->OKBtn, &QPushButton::clicked, this, &InputNumberDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &InputNumberDialog::reject);
}

// Defined here, where Ui::InputNumberDialog is a complete type, because the unique_ptr member
// needs that to delete it.
InputNumberDialog::~InputNumberDialog() = default;

void InputNumberDialog::setIcons()
{
    ui->OKBtn->setIcon(ThemeIcon(QStringLiteral("dialog-ok")));
    ui->CancelBtn->setIcon(ThemeIcon(QStringLiteral("dialog-cancel")));
}

bool InputNumberDialog::showDialog(QPoint at, bool atBottom, bool dual, const QString& title,
                                   const QString& description1, const QString& description2,
                                   const QString& units1, const QString& units2,
                                   const QString& cancelText, qint32 increment, int digits,
                                   qint32 minimum, qint32 maximum, bool hex, qint32& value1,
                                   qint32& value2)
{
    // Kept for place(), which runs from showEvent once exec() shows the dialog, so these must be
    // set before exec().
    m_pos = at;
    m_bottomPos = atBottom;
    setWindowTitle(title);
    if (!cancelText.isEmpty())
        ui->CancelBtn->setText(cancelText);

    // The text area of a line edit is narrower than the edit by its frame and margins.
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 6;
    // Leaves room for digits + 2 zeros plus the frame. With digits 4 the sample is "000000", and
    // with a frame metric of 2 the width is the advance of six zeros plus 10.
    const int width = fontMetrics().horizontalAdvance(QString(digits + 2, u'0')) + frame;
    ui->Descriptor->setText(description1);
    // Both fields share width, notation, digit count and range; only their starting values differ.
    setField(ui->NumEdit, width, hex, digits, minimum, maximum, value1);
    ui->Units->setText(units1);
    ui->NumUpDown->setIncrement(increment);

    ui->Descriptor2->setText(description2);
    setField(ui->NumEdit2, width, hex, digits, minimum, maximum, value2);
    ui->Units2->setText(units2);
    ui->NumUpDown2->setIncrement(increment);
    // The second row is hidden rather than removed, so accept() can tell from its visibility
    // whether to check it.
    for (QWidget* w : {static_cast<QWidget*>(ui->Descriptor2), static_cast<QWidget*>(ui->NumEdit2),
                       static_cast<QWidget*>(ui->Units2), static_cast<QWidget*>(ui->NumUpDown2)})
        w->setVisible(dual);

    // The first field's text is selected so that typing replaces it.
    ui->NumEdit->setFocus();
    ui->NumEdit->selectAll();
    // On Cancel or a closed window, both values stay as the caller passed them.
    if (exec() != QDialog::Accepted)
        return false;
    value1 = static_cast<qint32>(ui->NumEdit->value());
    // value2 is written back even when the second field was hidden; AskNumber passes a scratch
    // variable for it.
    value2 = static_cast<qint32>(ui->NumEdit2->value());
    return true;
}

void InputNumberDialog::setField(RangeEdit* edit, int width, bool hex, int digits, qint32 min,
                                 qint32 max, qint32 value)
{
    edit->setFixedWidth(width);
    edit->setNumMode(hex ? NumMode::nmHex : NumMode::nmDecimal);
    // A negative digits becomes 0 instead of wrapping in the unsigned cast.
    edit->setDigits(static_cast<quint16>(std::max(digits, 0)));
    edit->setMinValue(min);
    edit->setMaxValue(max);
    edit->setValue(value);
}

void InputNumberDialog::accept()
{
    // The first field is always checked. A failing check leaves the dialog open with that field
    // focused.
    if (!checkRange(ui->NumEdit))
        return;
    // isVisibleTo(this) reflects the setVisible(dual) choice made in showDialog, independent of
    // whether the dialog itself is shown.
    if (ui->NumEdit2->isVisibleTo(this) && !checkRange(ui->NumEdit2))
        return;
    QDialog::accept();
}

bool InputNumberDialog::checkRange(RangeEdit* edit)
{
    // The bounds are printed in decimal even in hexadecimal mode: minimum 0 and maximum 255 give
    // "0 .. 255".
    if (edit->inRange(edit->value()))
        return true;
    const QString range = QString::number(edit->minValue()) + QStringLiteral(" .. ") +
                          QString::number(edit->maxValue());
    // The error dialog is placed at the bottom right corner of the OK button.
    ErrorDialog(BottomRightPos(ui->OKBtn),
                FormatText(dgettext("dialogs", "Error: Out of range (%s)"), {range}));
    edit->setFocus();
    return false;
}

void InputNumberDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placement runs on every show, after the base class has handled the event, using what
    // showDialog stored.
    place();
}

// Examples: at (-1, any y) centres the frame. At (100, 500) with atBottom and a frame 200 high,
// the top-left is (100, 300). At (100, -1) the top-left is (100, 280), and atBottom is ignored.
void InputNumberDialog::place()
{
    const QSize frame = frameGeometry().size();
    if (m_pos.x() < 0) {
        move(CenteredPos(frame));
        return;
    }
    QPoint topLeft(m_pos.x(), m_pos.y() < 0 ? DesignedTop : m_pos.y());
    if (m_bottomPos && m_pos.y() >= 0)
        topLeft.ry() -= frame.height();
    move(FitToWorkArea(topLeft, frame));
}

bool AskNumber(QPoint at, bool atBottom, const QString& title, const QString& description,
               const QString& units, const QString& cancelText, qint32 increment, int digits,
               qint32 minimum, qint32 maximum, bool hex, qint32& value)
{
    // Owned by the active window, which may be destroyed while the dialog runs.
    const QPointer<InputNumberDialog> dialog(new InputNumberDialog(QApplication::activeWindow()));
    // Receives the hidden second field's value, which the caller never sees.
    qint32 scratch = 0;
    const bool accepted =
        dialog->showDialog(at, atBottom, false, title, description, {}, units, {}, cancelText,
                           increment, digits, minimum, maximum, hex, value, scratch);
    // If the parent window was destroyed during exec(), the QPointer is null and the dialog went
    // with it. Otherwise the dialog is deleted once control returns to the event loop.
    if (dialog)
        dialog->deleteLater();
    return accepted;
}

} // namespace korvex
