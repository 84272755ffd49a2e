#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

#include <memory>

namespace Ui {
class InputNumberDialog;
}

namespace korvex {

class RangeEdit;

/// Asks for one or two integers within a range, in decimal or hexadecimal notation.
class InputNumberDialog : public QDialog {
    Q_OBJECT
public:
    explicit InputNumberDialog(QWidget* parent = nullptr);
    ~InputNumberDialog() override;

    /// Shows the dialog modally. Pos.x() < 0 centres it; otherwise its left edge is at Pos.x()
    /// and its top at Pos.y() (its bottom with BottomPos), or at the designed top when
    /// Pos.y() < 0; it is kept inside the work area. Dual shows the second field. ACancel
    /// replaces the Cancel caption when not empty; AIncr is the up/down step; ADigits the minimal
    /// digit count, which also sizes the fields; AMin .. AMax the range of both fields (equal
    /// bounds: none). After OK, Val1 and Val2 hold the fields' values and the result is true;
    /// otherwise both stay unchanged.
    bool ShowDialog(QPoint Pos, bool BottomPos, bool Dual, const QString& Titel,
                    const QString& Desc1, const QString& Desc2, const QString& AUnits1,
                    const QString& AUnits2, const QString& ACancel, qint32 AIncr, int ADigits,
                    qint32 AMin, qint32 AMax, bool AHex, qint32& Val1, qint32& Val2);

public Q_SLOTS:
    /// Closes with OK only when every visible field lies in its range.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setIcons();
    // Sets up one field with its description, buttons and unit label.
    void setField(RangeEdit* edit, int width, bool hex, int digits, qint32 min, qint32 max,
                  qint32 value);
    // Reports a field out of range and focuses it; true when the field is in range.
    bool checkRange(RangeEdit* edit);
    void place();

    std::unique_ptr<Ui::InputNumberDialog> ui;
    QPoint m_pos;
    bool m_bottomPos = false;
};

/// Asks for one integer in a fresh InputNumberDialog; the arguments are those of
/// InputNumberDialog::ShowDialog for the first field. True, with Value set, after OK.
bool AskNumber(QPoint Pos, bool BottomPos, const QString& Titel, const QString& Desc,
               const QString& Units, const QString& ACancel, qint32 AIncr, int ADigits, qint32 AMin,
               qint32 AMax, bool AHex, qint32& Value);

} // namespace korvex
