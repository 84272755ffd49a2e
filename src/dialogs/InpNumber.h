// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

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

    /// Shows the dialog modally. at.x() < 0 centres it; otherwise its left edge is at at.x()
    /// and its top at at.y() (its bottom with atBottom), or at the designed top when
    /// at.y() < 0; it is kept inside the work area. dual shows the second field. cancelText
    /// replaces the Cancel caption when not empty; increment is the up/down step; digits the
    /// minimal digit count, which also sizes the fields; minimum .. maximum the range of both
    /// fields (equal bounds: none). After OK, value1 and value2 hold the fields' values and the
    /// result is true; otherwise both stay unchanged.
    bool showDialog(QPoint at, bool atBottom, bool dual, const QString& title,
                    const QString& description1, const QString& description2, const QString& units1,
                    const QString& units2, const QString& cancelText, qint32 increment, int digits,
                    qint32 minimum, qint32 maximum, bool hex, qint32& value1, qint32& value2);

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
/// InputNumberDialog::showDialog for the first field. True, with value set, after OK.
bool AskNumber(QPoint at, bool atBottom, const QString& title, const QString& description,
               const QString& units, const QString& cancelText, qint32 increment, int digits,
               qint32 minimum, qint32 maximum, bool hex, qint32& value);

} // namespace korvex
