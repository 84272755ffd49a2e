// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <stdexcept>

namespace korvex {

/// Notation of a number edit: "$" marks hexadecimal, "%" octal and "!" binary.
enum class NumMode { nmDecimal, nmHex, nmOctal, nmBin, nmZeroDec };

/// A range edit left with a value out of range; the message names the range in its notation.
class UserRangeError : public std::range_error {
public:
    UserRangeError(qint32 minValue, qint32 maxValue, NumMode mode);
    QString message() const { return QString::fromUtf8(what()); }
};

/// A single-line edit whose typed characters pass a filter and whose value can be stepped.
class CustomNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CustomNumEdit(QWidget* parent = nullptr);

    /// True when ch may be inserted; the base accepts everything.
    virtual bool acceptChar(QChar ch);
    /// Adds delta to the value; the base does nothing.
    virtual void incrementValue(qint32 delta);

Q_SIGNALS:
    /// The control refused input or could not read its text (it beeps as well).
    void errorBeep();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void refuseWithBeep();
};

/// An edit holding a 64-bit integer shown in decimal, zero-padded decimal, hexadecimal, octal or
/// binary, optionally with the notation prefix, grouped digits or split into bytes.
class NumberEdit : public CustomNumEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget* parent = nullptr);

    qint64 value() const { return m_value; }
    /// Stores v and shows it in the control's notation with the caret at the end.
    virtual void setValue(qint64 v);
    void incrementValue(qint32 delta) override;
    bool acceptChar(QChar ch) override;

    quint16 bits() const { return m_bits; }
    /// Width of the value in bits; 0 stands for 32.
    void setBits(quint16 bits);
    quint16 digits() const { return m_digits; }
    /// Minimal digit count; in decimal the field width.
    void setDigits(quint16 digits);
    quint16 groupDigits() const { return m_groupDigits; }
    /// Digits per blank-separated group; 0 for none.
    void setGroupDigits(quint16 size);
    bool prefix() const { return m_prefix; }
    void setPrefix(bool on);
    bool bytes() const { return m_bytes; }
    /// Shows each byte of the value on its own, joined by "_".
    void setBytes(bool on);
    NumMode getNumMode() const { return m_numMode; }
    void setNumMode(NumMode mode);
    /// The notation of the text being typed.
    NumMode inputMode() const { return m_inputMode; }
    /// True when the last reading of a non-empty text met an unreadable part.
    bool conversionError() const { return m_convError; }
    bool autoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on) { m_autoSelect = on; }

    /// The value of the text: "_" separates parts taken as bytes, from the most significant;
    /// an unreadable part counts as 0 and beeps.
    qint64 readText();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Reads the text when the focus moves on; true when the control keeps the focus.
    virtual bool leave();
    // Shows the value again after a change of the display options.
    void redisplay();

private:
    QString format(qint64 v, int digits) const;
    qint64 readPart(const QString& part, NumMode mode);

    qint64 m_value = 0;
    quint16 m_bits = 32;
    quint16 m_digits = 0;
    quint16 m_groupDigits = 0;
    bool m_convError = false;
    bool m_prefix = true;
    bool m_bytes = false;
    bool m_autoSelect = true;
    NumMode m_inputMode = NumMode::nmDecimal;
    NumMode m_numMode = NumMode::nmDecimal;
};

/// A number edit that keeps its value within MinValue .. maxValue (equal bounds: no range).
class RangeEdit : public NumberEdit {
    Q_OBJECT
public:
    explicit RangeEdit(QWidget* parent = nullptr);

    void setValue(qint64 v) override;
    qint64 minValue() const { return m_min; }
    void setMinValue(qint64 v);
    qint64 maxValue() const { return m_max; }
    void setMaxValue(qint64 v);
    /// Whether leaving the field with a value out of range is refused.
    bool rangeCheck() const { return m_rangeCheck; }
    void setRangeCheck(bool on) { m_rangeCheck = on; }
    /// Result of the last range check: true when it failed.
    bool rangeError() const { return m_rangeError; }
    /// True when v lies in the range or there is no range.
    bool inRange(qint64 v) const;

Q_SIGNALS:
    /// The field was left out of range with RangeCheck on; the focus went back to it and the
    /// error's message is shown in an error box.
    void rangeErrorRaised(const QString& message);

protected:
    bool leave() override;

private:
    qint64 m_min = 0;
    qint64 m_max = 100;
    bool m_rangeCheck = true;
    bool m_rangeError = false;
};

/// A pair of arrow buttons that steps the associated number edit by Increment; mouse clicks,
/// the plus and minus keys and the mouse wheel make the steps.
class NumUpDown : public QWidget {
    Q_OBJECT
public:
    enum class Align { udLeft, udRight };

    explicit NumUpDown(QWidget* parent = nullptr);

    CustomNumEdit* associate() const { return m_associate; }
    /// Attaches the edit and puts the buttons beside it; an edit with another parent leaves the
    /// buttons unattached. Throws std::logic_error when other buttons drive the edit already.
    void setAssociate(CustomNumEdit* edit);
    qint32 increment() const { return m_increment; }
    void setIncrement(qint32 step) { m_increment = step; }
    Align alignButton() const { return m_align; }
    void setAlignButton(Align align);

    QSize sizeHint() const override { return {16, 21}; }
    QRect upRect() const;
    QRect downRect() const;
    bool upPressed() const { return m_upPressed; }
    bool downPressed() const { return m_downPressed; }

Q_SIGNALS:
    void upClicked();
    void downClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeBesideAssociate();
    void step(bool up);

    QPointer<CustomNumEdit> m_associate;
    qint32 m_increment = 1;
    Align m_align = Align::udRight;
    bool m_upPressed = false;
    bool m_downPressed = false;
    int m_wheelDelta = 0;
};

} // namespace korvex
