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
    virtual bool AcceptChar(QChar ch);
    /// Adds delta to the value; the base does nothing.
    virtual void IncrementValue(qint32 delta);

Q_SIGNALS:
    /// The control refused input or could not read its text (it beeps as well).
    void errorBeep();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void ErrorBeep();
};

/// An edit holding a 64-bit integer shown in decimal, zero-padded decimal, hexadecimal, octal or
/// binary, optionally with the notation prefix, grouped digits or split into bytes.
class NumberEdit : public CustomNumEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget* parent = nullptr);

    qint64 Value() const { return m_value; }
    /// Stores v and shows it in the control's notation with the caret at the end.
    virtual void SetValue(qint64 v);
    void IncrementValue(qint32 delta) override;
    bool AcceptChar(QChar ch) override;

    quint16 Bits() const { return m_bits; }
    /// Width of the value in bits; 0 stands for 32.
    void SetBits(quint16 bits);
    quint16 Digits() const { return m_digits; }
    /// Minimal digit count; in decimal the field width.
    void SetDigits(quint16 digits);
    quint16 GroupDigits() const { return m_groupDigits; }
    /// Digits per blank-separated group; 0 for none.
    void SetGroupDigits(quint16 size);
    bool Prefix() const { return m_prefix; }
    void SetPrefix(bool on);
    bool Bytes() const { return m_bytes; }
    /// Shows each byte of the value on its own, joined by "_".
    void SetBytes(bool on);
    NumMode GetNumMode() const { return m_numMode; }
    void SetNumMode(NumMode mode);
    /// The notation of the text being typed.
    NumMode InputMode() const { return m_inputMode; }
    /// True when the last reading of a non-empty text met an unreadable part.
    bool ConversionError() const { return m_convError; }
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool on) { m_autoSelect = on; }

    /// The value of the text: "_" separates parts taken as bytes, from the most significant;
    /// an unreadable part counts as 0 and beeps.
    qint64 ReadText();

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

/// A number edit that keeps its value within MinValue .. MaxValue (equal bounds: no range).
class RangeEdit : public NumberEdit {
    Q_OBJECT
public:
    explicit RangeEdit(QWidget* parent = nullptr);

    void SetValue(qint64 v) override;
    qint64 MinValue() const { return m_min; }
    void SetMinValue(qint64 v);
    qint64 MaxValue() const { return m_max; }
    void SetMaxValue(qint64 v);
    /// Whether leaving the field with a value out of range is refused.
    bool RangeCheck() const { return m_rangeCheck; }
    void SetRangeCheck(bool on) { m_rangeCheck = on; }
    /// Result of the last range check: true when it failed.
    bool RangeError() const { return m_rangeError; }
    /// True when v lies in the range or there is no range.
    bool InRange(qint64 v) const;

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

    CustomNumEdit* Associate() const { return m_associate; }
    /// Attaches the edit and puts the buttons beside it; an edit with another parent leaves the
    /// buttons unattached. Throws std::logic_error when other buttons drive the edit already.
    void SetAssociate(CustomNumEdit* edit);
    qint32 Increment() const { return m_increment; }
    void SetIncrement(qint32 step) { m_increment = step; }
    Align AlignButton() const { return m_align; }
    void SetAlignButton(Align align);

    QSize sizeHint() const override { return {16, 21}; }
    QRect UpRect() const;
    QRect DownRect() const;
    bool UpPressed() const { return m_upPressed; }
    bool DownPressed() const { return m_downPressed; }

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
