// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/SelectDlg.h"

#include "i18n/Translate.h"
#include "ui_SelectDlg.h"
#include "widgets/TranslateComponent.h"

#include <QApplication>
#include <QFontInfo>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace korvex {

namespace {

// Used when Execute gets a buttonWidth of 0.
constexpr int DefaultButtonWidth = 105;
// Buttons per row of the grid.
constexpr int ColumnCount = 3;
// Space between neighbouring buttons and at the grid's right edge.
constexpr int Gap = 5;
// Left edge of the caption and the option, leaving the strip on the left for the icon.
constexpr int TextLeft = 50;

// Scales and rounds to the nearest integer; for example (13, 24, 10) gives lround(31.2) = 31.
int RoundedScale(int value, int numerator, int denominator)
{
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

// Confirmation and custom both fall back to the question picture, although showIcon hides the
// picture for custom.
QStyle::StandardPixmap PictureOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case MsgDlgType::mtError:
        return QStyle::SP_MessageBoxCritical;
    case MsgDlgType::mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case MsgDlgType::mtConfirmation:
    case MsgDlgType::mtCustom:
        break;
    }
    return QStyle::SP_MessageBoxQuestion;
}

// The width the widest of the words needs, which word wrapping cannot break.
int WidestWord(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    // Splits on runs of white space and drops empty parts, so leading or trailing space adds
    // nothing and an empty text gives 0.
    const auto words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& word : words)
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

} // namespace

// The window flags ask for the dialog to stay above other windows.
SelectDialog::SelectDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::SelectDialog>())
{
    ui->setupUi(this);
    TranslateComponent(this, "dialogs");
}

SelectDialog::~SelectDialog() = default;

int SelectDialog::Execute(QPoint pos, const QString& aTitle, const QString& aCaption,
                          MsgDlgType dlgType, FontStyles aCaptionFormat,
                          const QStringList& aButtons, const QString& aOption, int buttonWidth,
                          int preSelection, const QString& defaultButton)
{
    // Read by showEvent when exec() shows the dialog.
    m_pos = pos;
    setWindowTitle(aTitle);
    const QString closeText =
        defaultButton.isEmpty() ? dgettext("dialogs", "Cancel") : defaultButton;
    // Buttons are as wide as asked, but never narrower than their longest text.
    m_buttonWidth = buttonWidth == 0 ? DefaultButtonWidth : buttonWidth;
    // Each label, the closing one included, is measured with a temporary push button.
    for (const QString& text : aButtons + QStringList{closeText})
        m_buttonWidth = std::max(m_buttonWidth, QPushButton(text).sizeHint().width());
    // Three buttons plus 70 for margins, e.g. 3 × 105 + 70 = 385; placeTexts may widen it further
    // for a long word.
    int width = ColumnCount * m_buttonWidth + 70;
    // placeTexts gets preSelection before bit 256 is stripped below, because the option's initial
    // check comes from that bit.
    int y = placeTexts(aCaption, aCaptionFormat, aOption, preSelection, width);
    showIcon(dlgType);
    const int bottom = createButtons(aButtons, closeText, width, y);
    setFixedSize(width, bottom);

    // Reset first, so leaving by Escape or the window frame, which runs no button handler, returns
    // -1.
    Selection = -1;
    // For example, 258 becomes 2. An index equal to aButtons.size() stays and lands on the closing
    // button, the last of size + 1 buttons. Larger values fall back to the closing button as well.
    if (preSelection > 0)
        preSelection &= ~ChoiceOptionBit;
    if (preSelection > aButtons.size())
        preSelection = -1;
    Buttons[preSelection < 0 ? Buttons.size() - 1 : preSelection]->setFocus();

    exec();
    int result = Selection;
    // The option bit is added only to a real answer, never to -1.
    if (result >= 0 && !ui->cbOption->isHidden() && ui->cbOption->isChecked())
        result += ChoiceOptionBit;
    // The buttons are built anew on each Execute, so none from an earlier run remain.
    qDeleteAll(Buttons);
    Buttons.clear();
    return result;
}

int SelectDialog::placeTexts(const QString& aCaption, FontStyles aCaptionFormat,
                             const QString& aOption, int preSelection, int& width)
{
    QLabel* label = ui->lbCaption;
    QFont captionFont = font();
    captionFont.setBold(aCaptionFormat.testFlag(FontStyle::Bold));
    captionFont.setItalic(aCaptionFormat.testFlag(FontStyle::Italic));
    captionFont.setUnderline(aCaptionFormat.testFlag(FontStyle::Underline));
    captionFont.setStrikeOut(aCaptionFormat.testFlag(FontStyle::StrikeOut));
    label->setFont(captionFont);
    label->setText(aCaption);
    // 60 is the 50 to the left of the text plus 10 to its right, so the widest word fits on a line
    // without being broken.
    width = std::max(width, WidestWord(QFontMetrics(captionFont), aCaption) + 60);
    const int textWidth = width - 60;
    // The label gets the height its text needs at that width, in the caption font set above.
    label->setGeometry(TextLeft, label->y(), textWidth, label->heightForWidth(textWidth));
    int y = label->y() + label->height() + 15;

    QCheckBox* option = ui->cbOption;
    option->setVisible(!aOption.isEmpty());
    // Without an option, the grid starts 15 below the caption, and Execute adds no option bit
    // because the box is hidden.
    if (aOption.isEmpty())
        return y;
    option->setText(aOption);
    option->setChecked(preSelection > 0 && (preSelection & ChoiceOptionBit) != 0);
    // Drawn 5 up into the 15 gap left below the caption.
    option->setGeometry(TextLeft, y - 5, textWidth, option->sizeHint().height());
    return y + option->height();
}

void SelectDialog::showIcon(MsgDlgType dlgType)
{
    ui->imgIcon->clear();
    // mtCustom shows no picture at all.
    ui->imgIcon->setVisible(dlgType != MsgDlgType::mtCustom);
    if (dlgType != MsgDlgType::mtCustom)
        ui->imgIcon->setPixmap(style()->standardIcon(PictureOf(dlgType)).pixmap(32, 32));
}

int SelectDialog::buttonHeight() const
{
    // Buttons grow with the caption font, at 2.4 times its pixel height, but never below a push
    // button's own preferred height.
    const int fontHeight = std::abs(QFontInfo(ui->lbCaption->font()).pixelSize());
    return std::max(RoundedScale(fontHeight, 24, 10), QPushButton().sizeHint().height());
}

int SelectDialog::createButtons(const QStringList& aButtons, const QString& closeText, int width,
                                int y)
{
    // Example: 4 answers give n = 5, fullRows = 1 and lastRow = 2, so k = 3 and 4 fall in row 1 at
    // columns 1 and 2. A short last row is thus right-aligned, and the closing button always ends
    // at the bottom right.
    const int n = static_cast<int>(aButtons.size()) + 1;
    const int fullRows = (n - 1) / ColumnCount;
    const int lastRow = n - ColumnCount * fullRows;
    const int height = buttonHeight();
    // Rows are spaced at 30/26 of the button height; a height of 26 gives a step of 30.
    const int rowStep = RoundedScale(height, 30, 26);
    // The third column's right edge is x0 + 3 × m_buttonWidth + 2 × Gap, which equals the dialog's
    // width − 2 × Gap.
    const int x0 = width - ColumnCount * (m_buttonWidth + Gap) - Gap;
    QWidget* previous = nullptr;
    for (int k = 0; k < n; ++k) {
        const int row = k / ColumnCount;
        const bool inLastRow = row == fullRows;
        const int column = inLastRow ? ColumnCount - lastRow + k % ColumnCount : k % ColumnCount;
        const bool closing = k == n - 1;
        auto* button = new QPushButton(closing ? closeText : aButtons[k], this);
        button->setObjectName(closing ? QStringLiteral("btnClose")
                                      : QStringLiteral("btnChoice%1").arg(k));
        button->setGeometry(x0 + column * (m_buttonWidth + Gap), y + row * rowStep, m_buttonWidth,
                            height);
        button->setFocusPolicy(Qt::StrongFocus);
        // The closing button reports -1, the same value as leaving without pressing a button.
        const int tag = closing ? -1 : k;
        connect(button, &QPushButton::clicked, this, [this, tag] {
            Selection = tag;
            accept();
        });
        // Tab order follows creation order, row by row.
        if (previous)
            setTabOrder(previous, button);
        previous = button;
        button->show();
        Buttons.append(button);
    }
    // Grid top plus one row step per row plus a margin of 5: with one full row and a step of 30,
    // that is y + 65.
    return y + fullRows * rowStep + rowStep + 5;
}

void SelectDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QSize size = frameGeometry().size();
    // One non-negative coordinate is enough to use pos; the dialog is centred only when both
    // coordinates are negative.
    if (m_pos.x() >= 0 || m_pos.y() >= 0) {
        move(FitToWorkArea(m_pos, size));
        return;
    }
    move(CenteredPos(size));
}

int ChoiceDialog(const QString& aTitle, const QString& aCaption, MsgDlgType dlgType,
                 FontStyles aCaptionFormat, const QStringList& aButtons, const QString& aOption,
                 int buttonWidth, int preSelection, const QString& defaultButton)
{
    // Owned by the active window, which may be destroyed while the dialog runs.
    const QPointer<SelectDialog> dialog(new SelectDialog(QApplication::activeWindow()));
    const int result = dialog->Execute(CenterPos, aTitle, aCaption, dlgType, aCaptionFormat,
                                       aButtons, aOption, buttonWidth, preSelection, defaultButton);
    // Deleting a null pointer does nothing, so a dialog already destroyed along with its parent is
    // not deleted twice.
    delete dialog.data();
    return result;
}

} // namespace korvex
