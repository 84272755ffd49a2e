// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/NumberEd.h"

#include "i18n/Translate.h"
#include "text/NumberFormat.h"
#include "text/StringUtils.h"
#include "widgets/MessageDialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <cmath>

namespace korvex {

namespace {

// Maps a notation to its radix; both decimal notations fall through to 10.
int Base(NumMode mode)
{
    switch (mode) {
    case NumMode::nmHex:
        return 16;
    case NumMode::nmOctal:
        return 8;
    case NumMode::nmBin:
        return 2;
    case NumMode::nmDecimal:
    case NumMode::nmZeroDec:
        break;
    }
    return 10;
}

// Digits one byte (0 to 255) needs in the notation: 2 in hex, 8 in binary, and 3 in decimal and
// octal, since 255 and octal 377 both have three digits.
int DigitsPerByte(NumMode mode)
{
    switch (mode) {
    case NumMode::nmHex:
        return 2;
    case NumMode::nmBin:
        return 8;
    case NumMode::nmDecimal:
    case NumMode::nmOctal:
    case NumMode::nmZeroDec:
        break;
    }
    return 3;
}

// Prefix written before hex, octal and binary text when prefixes are on. These are the same
// characters ModeOf reads back, so a prefixed text names its own notation. Decimal gets none.
QString PrefixOf(NumMode mode)
{
    switch (mode) {
    case NumMode::nmHex:
        return QStringLiteral("$");
    case NumMode::nmOctal:
        return QStringLiteral("%");
    case NumMode::nmBin:
        return QStringLiteral("!");
    case NumMode::nmDecimal:
    case NumMode::nmZeroDec:
        break;
    }
    return {};
}

// The notation a text starting with ch is written in.
NumMode ModeOf(QChar ch)
{
    if (ch == u'$')
        return NumMode::nmHex;
    if (ch == u'%')
        return NumMode::nmOctal;
    if (ch == u'!')
        return NumMode::nmBin;
    // Anything else, including a digit, sign or blank, means decimal, so this never yields
    // nmZeroDec.
    return NumMode::nmDecimal;
}

// Characters that may be typed in a notation. Each non-decimal notation also accepts its own
// prefix character so the prefix can be typed. Decimal accepts blanks, which separate digit
// groups, and both signs.
bool Allowed(NumMode mode, QChar ch)
{
    const char16_t c = ch.unicode();
    const auto between = [c](char16_t low, char16_t high) { return c >= low && c <= high; };
    switch (mode) {
    case NumMode::nmHex:
        return c == u'$' || between(u'0', u'9') || between(u'A', u'F') || between(u'a', u'f');
    case NumMode::nmOctal:
        return c == u'%' || between(u'0', u'7');
    case NumMode::nmBin:
        return c == u'!' || c == u'0' || c == u'1';
    case NumMode::nmDecimal:
    case NumMode::nmZeroDec:
        break;
    }
    return c == u' ' || c == u'+' || c == u'-' || between(u'0', u'9');
}

// Digits the largest number of that many bits needs in the base. Widths beyond 62 bits take
// the digits of 64 bits, which the formula cannot compute in 64-bit arithmetic.
int DigitsForBits(int bits, int base)
{
    if (bits >= 63) {
        switch (base) {
        case 16:
            return 16;
        case 8:
            return 22;
        case 2:
            return 64;
        default:
            return 20;
        }
    }
    // Half-way values round to the even integer; log2 keeps the powers of two exact.
    return static_cast<int>(std::nearbyint(bits / std::log2(base) + 0.5));
}

// The text without leading and trailing blanks and control characters.
QString TrimControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Code points up to 32 cover the space and the C0 controls. A text of only such characters
    // comes back empty; "  12\n" becomes "12".
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

QString RangeText(qint32 minValue, qint32 maxValue, NumMode mode)
{
    // Hex, octal and binary show the bounds as unsigned 32-bit patterns, so a bound of -1 appears
    // as all ones. Decimal keeps the signed values.
    const auto min = static_cast<quint32>(minValue);
    const auto max = static_cast<quint32>(maxValue);
    switch (mode) {
    case NumMode::nmHex:
        return u'$' + IntToHexStr(min, 1, 0) + QStringLiteral(" .. $") + IntToHexStr(max, 1, 0);
    case NumMode::nmOctal:
        return u'%' + IntToOctStr(min, 1, 0) + QStringLiteral(" .. %") + IntToOctStr(max, 1, 0);
    case NumMode::nmBin:
        return u'!' + IntToBinStr(min, 1, 0) + QStringLiteral(" .. !") + IntToBinStr(max, 1, 0);
    case NumMode::nmDecimal:
    case NumMode::nmZeroDec:
        break;
    }
    return QString::number(minValue) + QStringLiteral(" .. ") + QString::number(maxValue);
}

} // namespace

// The message is the resource string followed by the bounds in parentheses. With decimal bounds 0
// and 255 the parentheses hold "0 .. 255".
UserRangeError::UserRangeError(qint32 minValue, qint32 maxValue, NumMode mode)
    : std::range_error((ResourceString("Range check error") + QStringLiteral(" (") +
                        RangeText(minValue, maxValue, mode) + u')')
                           .toStdString())
{
}

CustomNumEdit::CustomNumEdit(QWidget* parent) : QLineEdit(parent) {}

// Base behaviour accepts every character; NumberEdit overrides it to filter by notation.
bool CustomNumEdit::acceptChar(QChar) { return true; }

// Does nothing here; NumberEdit overrides it, and NumUpDown calls it through its associate.
void CustomNumEdit::incrementValue(qint32) {}

// Besides the audible beep, the signal lets listeners react to refused input or to a failed
// conversion.
void CustomNumEdit::refuseWithBeep()
{
    QApplication::beep();
    Q_EMIT errorBeep();
}

// Checks the typed text before QLineEdit sees it. Keys with no text, such as arrows or Backspace,
// and Ctrl or Alt combinations pass untouched, so shortcuts keep working. A single refused
// character drops the whole event, and accepting it stops it from reaching the parent.
void CustomNumEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (!typed.isEmpty() && !command) {
        for (const QChar ch : typed) {
            if (!acceptChar(ch)) {
                refuseWithBeep();
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

NumberEdit::NumberEdit(QWidget* parent) : CustomNumEdit(parent) { setText(QStringLiteral("0")); }

// Stores the value, then renders it. In a non-decimal notation a digit count of 0 pads to the full
// width of the bit count. In byte mode the count of bytes is the bit count rounded up to whole
// bytes: 12 bits give (11)/8+1 = 2. The per-byte texts are joined most significant first with
// underscores, each formatted by format, so each byte carries its own prefix.
void NumberEdit::setValue(qint64 v)
{
    m_value = v;
    QString shown;
    if (!m_bytes) {
        int digits = m_digits;
        if (m_numMode != NumMode::nmDecimal && digits == 0)
            digits = DigitsForBits(m_bits, Base(m_numMode));
        shown = format(v, digits);
    } else {
        // Byte by byte from the least significant end, as the unsigned bits of the value.
        auto rest = static_cast<quint64>(v);
        const int count = (m_bits - 1) / 8 + 1;
        for (int i = 0; i < count; ++i) {
            const QString byte = format(static_cast<qint64>(rest & 0xFF), DigitsPerByte(m_numMode));
            shown = i == 0 ? byte : byte + u'_' + shown;
            rest >>= 8;
        }
    }
    setText(shown);
    // Puts the cursor at the end of the new text.
    setCursorPosition(static_cast<int>(shown.size()));
}

// Hex, octal and binary format only the low 32 bits of the value. Both decimal notations use the
// full 64-bit value and differ only in the last flag passed.
QString NumberEdit::format(qint64 v, int digits) const
{
    const auto low = static_cast<quint32>(static_cast<quint64>(v) & 0xFFFFFFFFu);
    QString text;
    switch (m_numMode) {
    case NumMode::nmDecimal:
        return IntToDecStrEx(v, digits, m_groupDigits, false);
    case NumMode::nmZeroDec:
        return IntToDecStrEx(v, digits, m_groupDigits, true);
    case NumMode::nmHex:
        text = IntToHexStr(low, digits, m_groupDigits);
        break;
    case NumMode::nmOctal:
        text = IntToOctStr(low, digits, m_groupDigits);
        break;
    case NumMode::nmBin:
        text = IntToBinStr(low, digits, m_groupDigits);
        break;
    }
    return m_prefix ? PrefixOf(m_numMode) + text : text;
}

void NumberEdit::incrementValue(qint32 delta)
{
    // The sum is computed in unsigned arithmetic, so it wraps instead of overflowing a signed
    // integer.
    setValue(static_cast<qint64>(static_cast<quint64>(value()) + static_cast<quint64>(delta)));
}

// Rebuilds the text from the stored value after a display setting changes.
void NumberEdit::redisplay() { setValue(m_value); }

void NumberEdit::setBits(quint16 bits)
{
    // A width of 0 is taken as 32 bits. Like the other setters, an unchanged setting returns
    // before redisplay, which would rewrite the text and move the cursor to the end.
    if (bits == 0)
        bits = 32;
    if (bits == m_bits)
        return;
    m_bits = bits;
    redisplay();
}

void NumberEdit::setDigits(quint16 digits)
{
    if (digits == m_digits)
        return;
    m_digits = digits;
    redisplay();
}

void NumberEdit::setGroupDigits(quint16 size)
{
    if (size == m_groupDigits)
        return;
    m_groupDigits = size;
    redisplay();
}

void NumberEdit::setPrefix(bool on)
{
    if (on == m_prefix)
        return;
    m_prefix = on;
    redisplay();
}

void NumberEdit::setBytes(bool on)
{
    if (on == m_bytes)
        return;
    m_bytes = on;
    redisplay();
}

void NumberEdit::setNumMode(NumMode mode)
{
    if (mode == m_numMode)
        return;
    m_numMode = mode;
    // Also resets the input notation, so text without prefixes is read in the new notation.
    m_inputMode = mode;
    redisplay();
}

// The notation comes from the first non-blank character of the current text. When the text is
// empty, or entirely selected so the key replaces it, the typed character decides instead. With
// "$1F" shown, 'A' is read as hex and accepted; with "12" it is read as decimal and refused. The
// input notation is updated even when the character is refused. Characters below 33 always pass.
bool NumberEdit::acceptChar(QChar ch)
{
    const QString trimmed = text().trimmed();
    const bool replacesAll = hasSelectedText() && selectedText().size() == text().size();
    m_inputMode = ModeOf(!trimmed.isEmpty() && !replacesAll ? trimmed.front() : ch);
    if (ch.unicode() > 255)
        return false;
    return ch.unicode() < 33 || Allowed(m_inputMode, ch);
}

// Any failed conversion, thrown or reported by toInt, sets the conversion flag, beeps and counts
// the part as 0. Decimal parts are read as 32-bit int after their blanks are removed.
qint64 NumberEdit::readPart(const QString& part, NumMode mode)
{
    try {
        switch (mode) {
        case NumMode::nmHex:
            return HexToInt64(part);
        case NumMode::nmOctal:
            return OctToInt64(part);
        case NumMode::nmBin:
            return BinToInt64(part);
        case NumMode::nmDecimal:
        case NumMode::nmZeroDec:
            break;
        }
        bool ok = false;
        const int value = RemoveSpaces(part).toInt(&ok);
        if (ok)
            return value;
    } catch (const ConvertError&) {
    }
    m_convError = true;
    refuseWithBeep();
    return 0;
}

// An empty text or a lone sign reads as 0 and leaves the conversion flag as it was. With prefixes
// on, the first character picks the notation; otherwise the last input notation is used.
// Underscore-separated parts are combined as bytes, so "1_2" gives 1*256+2 = 258.
qint64 NumberEdit::readText()
{
    const QString t = TrimControls(text());
    if (t.isEmpty() || t == u"+" || t == u"-")
        return 0;
    m_convError = false;
    const NumMode mode = m_prefix ? ModeOf(t.front()) : m_inputMode;
    quint64 value = 0;
    const QStringList parts = t.split(u'_');
    for (const QString& part : parts)
        value = value * 256 + static_cast<quint64>(readPart(part, mode));
    return static_cast<qint64>(value);
}

void NumberEdit::keyReleaseEvent(QKeyEvent* event)
{
    // The base handler runs first so the text already holds the key's effect. The value is then
    // re-read on every release, following the typing without reformatting it.
    CustomNumEdit::keyReleaseEvent(event);
    m_value = readText();
}

void NumberEdit::focusInEvent(QFocusEvent* event)
{
    CustomNumEdit::focusInEvent(event);
    // A focus gained by a left mouse press does not select all, so the click can place the cursor.
    if (m_autoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void NumberEdit::focusOutEvent(QFocusEvent* event)
{
    // Only a move of the focus inside the window leaves the field; another window coming to
    // the front or a popup menu does not.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        leave();
    CustomNumEdit::focusOutEvent(event);
}

bool NumberEdit::leave()
{
    // Reformats the field from what was typed. False means the field accepted its text.
    setValue(readText());
    return false;
}

RangeEdit::RangeEdit(QWidget* parent) : NumberEdit(parent) {}

// Equal bounds, such as 0 and 0, mean no limit.
bool RangeEdit::inRange(qint64 v) const { return m_min == m_max || (m_min <= v && v <= m_max); }

void RangeEdit::setValue(qint64 v)
{
    // Clamps into the range; with bounds 1 and 10, 15 becomes 10.
    if (m_min != m_max) {
        if (v < m_min)
            v = m_min;
        else if (v > m_max)
            v = m_max;
    }
    NumberEdit::setValue(v);
}

void RangeEdit::setMinValue(qint64 v)
{
    // Re-applies the clamp to the current value under the new bound.
    m_min = v;
    setValue(value());
}

void RangeEdit::setMaxValue(qint64 v)
{
    m_max = v;
    setValue(value());
}

bool RangeEdit::leave()
{
    // When range checking is on, an out-of-range text is left as typed, flagged and reported, and
    // true is returned. With checking off, setValue clamps the value instead.
    const qint64 v = readText();
    if (m_rangeCheck) {
        m_rangeError = !inRange(v);
        if (m_rangeError) {
            refuseWithBeep();
            const QString message =
                UserRangeError(static_cast<qint32>(m_min), static_cast<qint32>(m_max), getNumMode())
                    .message();
            // The message box waits until the focus change in progress is over; the focus
            // comes back to this field after it.
            QTimer::singleShot(0, this, [this, message] {
                // Focus is set before the signal and dialog so the field is the focused one while
                // they run, and again after the dialog closes, since the dialog took the focus.
                setFocus(Qt::OtherFocusReason);
                Q_EMIT rangeErrorRaised(message);
                ErrorDialog(message);
                setFocus(Qt::OtherFocusReason);
            });
            return true;
        }
    }
    setValue(v);
    return false;
}

NumUpDown::NumUpDown(QWidget* parent) : QWidget(parent)
{
    // Taking no focus keeps clicks on the buttons from pulling focus out of the edit.
    setFocusPolicy(Qt::NoFocus);
    resize(16, 21);
}

void NumUpDown::setAssociate(CustomNumEdit* edit)
{
    // Refuses an edit already driven by another direct-child NumUpDown of the same parent. The
    // check comes before the assignment, so a throw leaves the old association in place.
    if (edit && parentWidget()) {
        const auto siblings = parentWidget()->findChildren<NumUpDown*>(Qt::FindDirectChildrenOnly);
        for (const NumUpDown* other : siblings) {
            if (other != this && other->associate() == edit)
                throw std::logic_error(
                    FormatText(ResourceString("%s is already associated with %s"),
                               {edit->objectName(), other->objectName()})
                        .toStdString());
        }
    }
    // Only an edit sharing this widget's parent is kept, because placement copies its geometry in
    // the parent's coordinates; any other edit clears the association.
    m_associate = edit && edit->parentWidget() == parentWidget() ? edit : nullptr;
    placeBesideAssociate();
}

void NumUpDown::setAlignButton(Align align)
{
    m_align = align;
    placeBesideAssociate();
}

void NumUpDown::placeBesideAssociate()
{
    if (!m_associate)
        return;
    const QRect edit = m_associate->geometry();
    // To the right, the buttons start at the edit's right edge; otherwise they sit 16 px to its
    // left. They always take the edit's height.
    const int left = m_align == Align::udRight ? edit.x() + edit.width() : edit.x() - 16;
    setGeometry(left, edit.y(), 16, edit.height());
}

QRect NumUpDown::upRect() const { return {0, 0, width(), height() / 2 + 1}; }

// With a height of 21, up covers rows 0 to 10 and down rows 10 to 20. The halves share row 10, and
// a click there counts as up because upRect is tested first.
QRect NumUpDown::downRect() const { return {0, height() / 2, width(), height() - height() / 2}; }

void NumUpDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Draws a panel with its arrow inset 2 px at the sides and 1 px at top and bottom. The panel
    // is sunken only while pressed and enabled.
    const auto drawButton = [&](const QRect& area, bool pressed, QStyle::PrimitiveElement arrow) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = area;
        if (pressed && isEnabled())
            option.state |= QStyle::State_Sunken;
        else
            option.state |= QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
        option.rect = area.adjusted(2, 1, -2, -1);
        style()->drawPrimitive(arrow, &option, &painter, this);
    };
    drawButton(upRect(), m_upPressed, QStyle::PE_IndicatorArrowUp);
    drawButton(downRect(), m_downPressed, QStyle::PE_IndicatorArrowDown);
    painter.setPen(palette().color(isEnabled() ? QPalette::Dark : QPalette::Midlight));
    painter.drawRect(upRect().adjusted(0, 0, -1, -1));
    painter.drawRect(downRect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void NumUpDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return QWidget::mousePressEvent(event);
    // Any left press outside the up half counts as down.
    if (upRect().contains(event->position().toPoint()))
        m_upPressed = true;
    else
        m_downPressed = true;
    update();
}

void NumUpDown::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return QWidget::mouseReleaseEvent(event);
    // A step is made only when the half under the release is the one that was pressed.
    if (upRect().contains(event->position().toPoint())) {
        const bool wasPressed = m_upPressed;
        m_upPressed = false;
        if (wasPressed)
            step(true);
    } else {
        const bool wasPressed = m_downPressed;
        m_downPressed = false;
        if (wasPressed)
            step(false);
    }
    update();
}

void NumUpDown::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Plus)
        step(true);
    else if (event->key() == Qt::Key_Minus)
        step(false);
    QWidget::keyPressEvent(event);
}

void NumUpDown::wheelEvent(QWheelEvent* event)
{
    if (!isEnabled())
        return QWidget::wheelEvent(event);
    // High-resolution wheels send fractions of a notch; a step is made per whole notch.
    m_wheelDelta += event->angleDelta().y();
    while (m_wheelDelta >= QWheelEvent::DefaultDeltasPerStep) {
        m_wheelDelta -= QWheelEvent::DefaultDeltasPerStep;
        step(true);
    }
    while (m_wheelDelta <= -QWheelEvent::DefaultDeltasPerStep) {
        m_wheelDelta += QWheelEvent::DefaultDeltasPerStep;
        step(false);
    }
    event->accept();
}

void NumUpDown::changeEvent(QEvent* event)
{
    // Repaints because the button states and outline colour depend on being enabled.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void NumUpDown::step(bool up)
{
    // The edit changes before the signal is emitted, so listeners see the new value. The signals
    // fire even without an associate.
    if (m_associate)
        m_associate->incrementValue(up ? m_increment : -m_increment);
    if (up)
        Q_EMIT upClicked();
    else
        Q_EMIT downClicked();
}

} // namespace korvex
