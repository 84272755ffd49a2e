// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testutil.h"
#include "widgets/NumberEd.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QWheelEvent>

#include <memory>

using namespace korvex;

// Qt Test cases drive the number edits through their public behaviour: how values are formatted in
// each notation, which typed keys are accepted, how text is parsed back (with error beeps), how a
// range edit clamps or raises a range-check dialog, and how an attached up/down control steps its
// edit by mouse, key and wheel. Before each test, init builds a fresh unshown window with a range
// edit, a line edit that can take the focus, and an up/down control, and cleanup destroys it.
// Tests that need focus or real input call showWindow first. Each _data method supplies rows whose
// columns the matching test fetches, and the metatype declaration lets NumMode serve as a column
// type.
Q_DECLARE_METATYPE(korvex::NumMode)

// The number edits as users meet them: what they show, which typed keys they take, how they
// read their text back, how a range edit clamps, and how the up/down buttons step.
class NumberEditTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void display_data();
    void display();
    void typing_data();
    void typing();
    void reading_data();
    void reading();
    void rangeClamps();
    void noRangeWhenBoundsEqual();
    void leavingClampsWithoutCheck();
    void leavingOutOfRangeWithCheck();
    void rangeErrorMessage_data();
    void rangeErrorMessage();
    void upDownGeometry();
    void upDownMouse_data();
    void upDownMouse();
    void upDownKeys();
    void upDownWheel();
    void associateTwice();

private:
    // A shown, active window holding a focused range edit (2 .. 32 unless changed) and a
    // button to move the focus to.
    void showWindow();

    // Owns the three child widgets below, so resetting it in cleanup deletes them too. The raw
    // pointers are only valid between init and cleanup.
    std::unique_ptr<QWidget> m_window;
    RangeEdit* m_edit = nullptr;
    QLineEdit* m_other = nullptr;
    NumUpDown* m_upDown = nullptr;
};

namespace {

// Types text into the widget key by key; a Latin-1 letter beyond ASCII goes as its own key.
void Type(QWidget* widget, const QString& text)
{
    // Iterates UTF-16 code units. Below 128 a plain key click is enough; otherwise the event
    // carries a key code equal to the upper-case code point and the character itself as text, e.g.
    // "ä" goes as key U+00C4 with text "ä".
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(widget, static_cast<char>(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(ch.toUpper().unicode()),
                                QString(ch), Qt::NoModifier);
    }
}

} // namespace

// Runs before every test function and every data row. The window stays hidden here, so geometry
// tests can run without showing it.
void NumberEditTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(300, 120);
    m_edit = new RangeEdit(m_window.get());
    m_edit->setObjectName("edValue");
    // The up/down geometry test depends on this rectangle: attached on the right it starts at x
    // 140 (40 + 100), on the left at x 24 (40 - 16).
    m_edit->setGeometry(40, 10, 100, 24);
    m_other = new QLineEdit(m_window.get());
    m_other->setGeometry(40, 60, 100, 24);
    m_upDown = new NumUpDown(m_window.get());
    m_upDown->setObjectName("udValue");
}

void NumberEditTest::cleanup()
{
    m_window.reset();
    // Polls rather than checks once, so the next test never starts while a window from this one is
    // still alive.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void NumberEditTest::showWindow()
{
    m_window->show();
    m_window->activateWindow();
    // Keyboard focus only reaches widgets of the active window, so nothing is typed before
    // activation is confirmed.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The typing test relies on entering this way leaving the whole value selected.
    m_edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m_edit->hasFocus());
}

void NumberEditTest::display_data()
{
    QTest::addColumn<NumMode>("mode");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<bool>("bytes");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("shown");

    using enum NumMode;
    QTest::newRow("decimal plain") << nmDecimal << 32 << 0 << 0 << true << false << 42LL << "42";
    // A width of 5 pads 42 on the left with three blanks.
    QTest::newRow("decimal width") << nmDecimal << 32 << 5 << 0 << true << false << 42LL << "   42";
    QTest::newRow("decimal grouped")
        << nmDecimal << 32 << 0 << 3 << true << false << 1234567LL << "1 234 567";
    // The minus sign is set apart from the grouped digits like a group of its own.
    QTest::newRow("negative grouped")
        << nmDecimal << 32 << 0 << 3 << true << false << -123LL << "- 123";
    QTest::newRow("hex 32 bits") << nmHex << 32 << 0 << 0 << true << false << 0LL << "$00000000";
    QTest::newRow("hex no prefix") << nmHex << 32 << 0 << 0 << false << false << 0LL << "00000000";
    QTest::newRow("hex 8 bits") << nmHex << 8 << 0 << 0 << true << false << 10LL << "$0A";
    // Four digits, 00FF, grouped by three from the right give "0 0FF".
    QTest::newRow("hex digits grouped")
        << nmHex << 32 << 4 << 3 << true << false << 255LL << "$0 0FF";
    QTest::newRow("hex low 32 bits")
        << nmHex << 32 << 0 << 0 << true << false << -1LL << "$FFFFFFFF";
    QTest::newRow("hex 64 bits") << nmHex << 64 << 0 << 4 << true << false << 65535LL
                                 << "$0000 0000 0000 FFFF";
    // With bits 0 the hex field shows eight digits, exactly as with 32.
    QTest::newRow("bits 0 means 32") << nmHex << 0 << 0 << 0 << true << false << 1LL << "$00000001";
    // Octal shows as many digits as the bits need: 32 bits take 11 digits, 16 bits take 6.
    QTest::newRow("octal 32 bits")
        << nmOctal << 32 << 0 << 0 << true << false << 15LL << "%00000000017";
    QTest::newRow("octal 16 bits") << nmOctal << 16 << 0 << 0 << true << false << 8LL << "%000010";
    QTest::newRow("binary 16 grouped")
        << nmBin << 16 << 0 << 4 << true << false << 5LL << "!0000 0000 0000 0101";
    QTest::newRow("binary 8 bits") << nmBin << 8 << 0 << 0 << false << false << 3LL << "00000011";
    // Zero-padded decimal fits the largest value of the bit width: 8 bits give 3 digits (255), 16
    // give 5, 32 give 10.
    QTest::newRow("zero decimal 8") << nmZeroDec << 8 << 0 << 0 << true << false << 5LL << "005";
    QTest::newRow("zero decimal 16")
        << nmZeroDec << 16 << 0 << 0 << true << false << 5LL << "00005";
    QTest::newRow("zero decimal 32")
        << nmZeroDec << 32 << 0 << 3 << true << false << 5LL << "0 000 000 005";
    // Bytes mode splits the value into bytes joined by "_": 258 is bytes 1 and 2, each padded to
    // three decimal places.
    QTest::newRow("bytes decimal")
        << nmDecimal << 16 << 0 << 0 << true << true << 258LL << "  1_  2";
    QTest::newRow("bytes hex") << nmHex << 32 << 0 << 0 << true << true << 0x01020304LL
                               << "$01_$02_$03_$04";
    // Nine bits need two bytes, so 257 shows as two 8-digit binary groups.
    QTest::newRow("bytes binary 9 bits")
        << nmBin << 9 << 0 << 0 << false << true << 257LL << "00000001_00000001";
}

void NumberEditTest::display()
{
    QFETCH(NumMode, mode);
    QFETCH(int, bits);
    QFETCH(int, digits);
    QFETCH(int, group);
    QFETCH(bool, prefix);
    QFETCH(bool, bytes);
    QFETCH(qint64, value);
    QFETCH(QString, shown);

    NumberEdit edit;
    // A fresh edit shows "0" before any setter runs.
    QCOMPARE(edit.text(), QStringLiteral("0"));
    edit.setNumMode(mode);
    edit.setBits(static_cast<quint16>(bits));
    edit.setDigits(static_cast<quint16>(digits));
    edit.setGroupDigits(static_cast<quint16>(group));
    edit.setPrefix(prefix);
    edit.setBytes(bytes);
    edit.setValue(value);
    QCOMPARE(edit.text(), shown);
    // After setValue the cursor sits at the end and nothing is selected.
    QCOMPARE(edit.cursorPosition(), shown.size());
    QVERIFY(!edit.hasSelectedText());
    // What is shown reads back to the value (the low 32 bits in the non-decimal notations).
    const qint64 expected = mode == NumMode::nmDecimal || mode == NumMode::nmZeroDec || bytes
                                ? value
                                : static_cast<qint64>(static_cast<quint32>(value));
    // In row "hex low 32 bits", -1 shows as $FFFFFFFF and reads back as 4294967295. Decimal,
    // zero-padded and bytes rows read back the value unchanged.
    QCOMPARE(edit.readText(), expected);
    QVERIFY(!edit.conversionError());
}

void NumberEditTest::typing_data()
{
    QTest::addColumn<NumMode>("mode");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QString>("left");

    using enum NumMode;
    // start "*" keeps the value selected on entering, so the first key replaces it.
    QTest::newRow("letters in decimal") << nmDecimal << true << ""
                                        << "abc"
                                        << "" << 3 << "2";
    QTest::newRow("digits replace selection") << nmDecimal << true << "*"
                                              << "17"
                                              << "17" << 0 << "17";
    QTest::newRow("blank sign and digits") << nmDecimal << true << ""
                                           << "+1 2"
                                           << "+1 2" << 0 << "12";
    // In a decimal field "$" switches that text to hex; $ff reads 255, and leaving clamps it to
    // the maximum 32.
    QTest::newRow("dollar starts hex") << nmDecimal << true << ""
                                       << "$ff"
                                       << "$ff" << 1 << "32";
    QTest::newRow("dollar over selection") << nmDecimal << true << "*"
                                           << "$1a"
                                           << "$1a" << 1 << "26";
    // Without prefixes a hex letter is refused with one beep. The empty field then reads 0, which
    // leaving clamps to 2 and shows as "02".
    QTest::newRow("hex letter without dollar") << nmHex << false << ""
                                               << "A"
                                               << "" << 1 << "02";
    QTest::newRow("hex without prefix takes digits") << nmHex << false << ""
                                                     << "19"
                                                     << "19" << 0 << "13";
    // 8 is not an octal digit, so it is refused; "%17" reads 15, which is in range.
    QTest::newRow("octal digits only") << nmDecimal << true << ""
                                       << "%178"
                                       << "%17" << 1 << "15";
    // 2 is not a binary digit, so it is refused; "!101" reads 5.
    QTest::newRow("binary digits only") << nmDecimal << true << ""
                                        << "!1021"
                                        << "!101" << 1 << "5";
    QTest::newRow("umlaut refused")
        << nmDecimal << true << "" << QString::fromUtf8("1\u00e42") << "12" << 1 << "12";
    // A lone "%" is kept without a beep and reads 0, which leaving clamps to the minimum 2.
    QTest::newRow("lone percent reads 0") << nmDecimal << true << ""
                                          << "%"
                                          << "%" << 0 << "2";
}

void NumberEditTest::typing()
{
    QFETCH(NumMode, mode);
    QFETCH(bool, prefix);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(int, beeps);
    QFETCH(QString, left);

    m_edit->setMinValue(2);
    m_edit->setMaxValue(32);
    m_edit->setRangeCheck(false);
    m_edit->setNumMode(mode);
    m_edit->setPrefix(prefix);
    // Hex rows show two digits, so a value of 2 leaves as "02".
    m_edit->setDigits(mode == NumMode::nmHex ? 2 : 0);
    m_edit->setValue(5);
    showWindow();
    QVERIFY(m_edit->hasSelectedText());
    // The backspace removes the selected "5" so the keys go into an empty field. With "*" the
    // selection stays and the first key replaces it.
    if (start != u"*")
        QTest::keyClick(m_edit, Qt::Key_Backspace);
    // Created after the backspace, so only beeps from the typed keys are counted.
    QSignalSpy beeped(m_edit, &CustomNumEdit::errorBeep);
    Type(m_edit, keys);
    QCOMPARE(m_edit->text(), typed);
    QCOMPARE(beeped.size(), beeps);

    // Leaving shows the value in the field's own notation, clamped into the range.
    QTest::keyClick(m_edit, Qt::Key_Tab);
    QTRY_VERIFY(m_other->hasFocus());
    QCOMPARE(m_edit->text(), left);
}

void NumberEditTest::reading_data()
{
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<NumMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("beeps");

    using enum NumMode;
    QTest::newRow("empty") << true << nmDecimal << "" << 0LL << 0;
    QTest::newRow("lone minus") << true << nmDecimal << " - " << 0LL << 0;
    QTest::newRow("grouped") << true << nmDecimal << "12 345" << 12345LL << 0;
    QTest::newRow("negative") << true << nmDecimal << "-42" << -42LL << 0;
    // 3000000000 does not fit 32 signed bits, so it reads 0 with one beep.
    QTest::newRow("beyond 32 bits") << true << nmDecimal << "3000000000" << 0LL << 1;
    // Parts joined by "_" are bytes, the leftmost highest: 1 * 256 + 300 = 556.
    QTest::newRow("parts") << true << nmDecimal << "1_300" << 556LL << 0;
    // An unreadable part counts as 0 but the rest still count: 1 * 65536 + 0 * 256 + 2 = 65538,
    // with one beep.
    QTest::newRow("bad part counts 0") << true << nmDecimal << "1_x_2" << 65538LL << 1;
    QTest::newRow("hex parts") << true << nmDecimal << "$01_$02" << 258LL << 0;
    QTest::newRow("hex letters") << true << nmDecimal << "$fF" << 255LL << 0;
    QTest::newRow("bad hex") << true << nmDecimal << "$xyz" << 0LL << 1;
    QTest::newRow("octal") << true << nmDecimal << "%17" << 15LL << 0;
    QTest::newRow("binary") << true << nmDecimal << "!1010" << 10LL << 0;
    QTest::newRow("lone bang") << true << nmDecimal << "!" << 0LL << 0;
    // With prefixes off, bare text is read in the field's own mode, so "FF" in hex is 255.
    QTest::newRow("no prefix: input mode") << false << nmHex << "FF" << 255LL << 0;
    // With prefixes off, "$" is not recognised, so octal "$7" fails: 0 and one beep.
    QTest::newRow("no prefix: dollar ignored") << false << nmOctal << "$7" << 0LL << 1;
    QTest::newRow("control characters trimmed") << true << nmDecimal << "\t7\n" << 7LL << 0;
}

void NumberEditTest::reading()
{
    QFETCH(bool, prefix);
    QFETCH(NumMode, mode);
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QFETCH(int, beeps);

    NumberEdit edit;
    edit.setPrefix(prefix);
    edit.setNumMode(mode);
    edit.setText(text);
    // Created after setText so only beeps raised by readText are counted.
    QSignalSpy beeped(&edit, &CustomNumEdit::errorBeep);
    QCOMPARE(edit.readText(), value);
    QCOMPARE(beeped.size(), beeps);
    // Empty text and a lone minus read 0 without a beep, and their conversionError flag is not
    // checked here.
    if (!text.trimmed().isEmpty() && text.trimmed() != u"-")
        QCOMPARE(edit.conversionError(), beeps > 0);
}

void NumberEditTest::rangeClamps()
{
    RangeEdit edit;
    edit.setMinValue(2);
    edit.setMaxValue(32);
    // Values outside 2 .. 32 are clamped on setting: 99 becomes 32 and -7 becomes 2.
    edit.setValue(99);
    QCOMPARE(edit.value(), 32);
    QCOMPARE(edit.text(), QStringLiteral("32"));
    edit.setValue(-7);
    QCOMPARE(edit.text(), QStringLiteral("2"));
    edit.setValue(20);
    // Moving a bound re-clamps the current value at once: 20 drops to the new maximum 10.
    edit.setMaxValue(10);
    QCOMPARE(edit.text(), QStringLiteral("10"));
    // A minimum of 12 above the maximum 10 lifts the value to 12, and a step of -5 from there
    // leaves it at 12.
    edit.setMinValue(12);
    QCOMPARE(edit.text(), QStringLiteral("12"));
    edit.incrementValue(-5);
    QCOMPARE(edit.value(), 12);
}

void NumberEditTest::noRangeWhenBoundsEqual()
{
    RangeEdit edit;
    // Making the maximum equal the minimum switches the range off, so even a value beyond 32 bits
    // is kept and -5 counts as in range.
    edit.setMaxValue(0);
    edit.setValue(123456789012LL);
    QCOMPARE(edit.value(), 123456789012LL);
    QVERIFY(edit.inRange(-5));
    edit.setValue(-5);
    QCOMPARE(edit.text(), QStringLiteral("-5"));
}

void NumberEditTest::leavingClampsWithoutCheck()
{
    m_edit->setMinValue(2);
    m_edit->setMaxValue(32);
    m_edit->setRangeCheck(false);
    showWindow();
    // The keys replace the selected text. While the focus stays, the value is 40 even though it
    // lies outside the range.
    QTest::keyClicks(m_edit, "40");
    QCOMPARE(m_edit->value(), 40);
    // With the range check off, leaving clamps 40 to 32 and records no range error.
    QTest::mouseClick(m_other, Qt::LeftButton);
    QTRY_VERIFY(m_other->hasFocus());
    QCOMPARE(m_edit->value(), 32);
    QCOMPARE(m_edit->text(), QStringLiteral("32"));
    QVERIFY(!m_edit->rangeError());
}

void NumberEditTest::leavingOutOfRangeWithCheck()
{
    m_edit->setMinValue(2);
    m_edit->setMaxValue(32);
    showWindow();
    QTest::keyClicks(m_edit, "40");
    QSignalSpy beeped(m_edit, &CustomNumEdit::errorBeep);
    QSignalSpy raised(m_edit, &RangeEdit::rangeErrorRaised);
    // Answers the range-check message box with Ok once it appears, and records its text.
    test::ModalAnswer answer(QMessageBox::Ok);
    // With the range check on, leaving with 40 raises one message box, one rangeErrorRaised signal
    // carrying the same text, and one beep, and keeps the focus in the edit.
    QTest::keyClick(m_edit, Qt::Key_Tab);
    QTRY_VERIFY(answer.acted());
    QCOMPARE(answer.text(), QStringLiteral("Range check error (2 .. 32)"));
    QCOMPARE(raised.size(), 1);
    QCOMPARE(raised.first().first().toString(), answer.text());
    QVERIFY(m_edit->rangeError());
    QCOMPARE(beeped.size(), 1);
    QTRY_COMPARE(m_window->focusWidget(), m_edit);
    // The offscreen platform does not give the activation back when the box closes.
    m_window->activateWindow();
    QTRY_VERIFY(m_edit->hasFocus());
    // The out-of-range text stays as typed instead of being clamped.
    QCOMPARE(m_edit->text(), QStringLiteral("40"));

    // Mended, the field lets the focus go and passes the check.
    m_edit->selectAll();
    QTest::keyClicks(m_edit, "30");
    QTest::keyClick(m_edit, Qt::Key_Tab);
    QTRY_VERIFY(m_other->hasFocus());
    QVERIFY(!m_edit->rangeError());
    QCOMPARE(m_edit->value(), 30);
}

void NumberEditTest::rangeErrorMessage_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<NumMode>("mode");
    QTest::addColumn<QString>("message");

    using enum NumMode;
    QTest::newRow("decimal") << 2 << 32 << nmDecimal << "Range check error (2 .. 32)";
    QTest::newRow("zero decimal") << -3 << 7 << nmZeroDec << "Range check error (-3 .. 7)";
    QTest::newRow("hex") << -1 << 255 << nmHex << "Range check error ($FFFFFFFF .. $FF)";
    QTest::newRow("octal") << 0 << 8 << nmOctal << "Range check error (%0 .. %10)";
    QTest::newRow("binary") << 1 << 5 << nmBin << "Range check error (!1 .. !101)";
}

void NumberEditTest::rangeErrorMessage()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(NumMode, mode);
    QFETCH(QString, message);
    QCOMPARE(UserRangeError(min, max, mode).message(), message);
}

void NumberEditTest::upDownGeometry()
{
    m_upDown->setAssociate(m_edit);
    // Attached on the right, the control is 16 wide and matches the edit's top and height.
    QCOMPARE(m_upDown->geometry(), QRect(140, 10, 16, 24));
    m_upDown->setAlignButton(NumUpDown::Align::udLeft);
    QCOMPARE(m_upDown->geometry(), QRect(24, 10, 16, 24));
    // The up half is 13 high and the down half starts at y 12, so the two halves share row 12.
    QCOMPARE(m_upDown->upRect(), QRect(0, 0, 16, 13));
    QCOMPARE(m_upDown->downRect(), QRect(0, 12, 16, 12));

    // Another parent: not attached.
    RangeEdit stranger;
    // A range edit with a different parent is not attached, and any association is dropped.
    m_upDown->setAssociate(&stranger);
    QCOMPARE(m_upDown->associate(), nullptr);
}

void NumberEditTest::upDownMouse_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("upLeftPressed");
    QTest::addColumn<bool>("downLeftPressed");

    // y 3 is in the up half and y 20 in the down half. With increment 3, a step moves 10 to 13 or
    // 7.
    QTest::newRow("up") << QPoint(8, 3) << QPoint(8, 3) << 13 << false << false;
    QTest::newRow("down") << QPoint(8, 20) << QPoint(8, 20) << 7 << false << false;
    // Released outside the control, the up press takes no step and stays pressed.
    QTest::newRow("up dragged off") << QPoint(8, 3) << QPoint(60, 40) << 10 << true << false;
    // The down half still steps when the release lands below the control.
    QTest::newRow("down released below") << QPoint(8, 20) << QPoint(8, 80) << 7 << false << false;
    // Released over the other half, the down press takes no step and stays pressed.
    QTest::newRow("down released over up") << QPoint(8, 20) << QPoint(8, 2) << 10 << false << true;
}

void NumberEditTest::upDownMouse()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(int, value);
    QFETCH(bool, upLeftPressed);
    QFETCH(bool, downLeftPressed);

    m_upDown->setAssociate(m_edit);
    m_upDown->setIncrement(3);
    m_edit->setValue(10);
    showWindow();
    QSignalSpy ups(m_upDown, &NumUpDown::upClicked);
    QSignalSpy downs(m_upDown, &NumUpDown::downClicked);
    QTest::mousePress(m_upDown, Qt::LeftButton, {}, press);
    QTest::mouseRelease(m_upDown, Qt::LeftButton, {}, release);
    QCOMPARE(m_edit->value(), value);
    QCOMPARE(m_edit->text(), QString::number(value));
    // Each direction signals exactly once when the value moved that way, and not at all otherwise.
    QCOMPARE(ups.size(), value > 10 ? 1 : 0);
    QCOMPARE(downs.size(), value < 10 ? 1 : 0);
    QCOMPARE(m_upDown->upPressed(), upLeftPressed);
    QCOMPARE(m_upDown->downPressed(), downLeftPressed);
    if (upLeftPressed) {
        // The next release over the up half finishes the step.
        QTest::mouseRelease(m_upDown, Qt::LeftButton, {}, QPoint(8, 3));
        QCOMPARE(m_edit->value(), value + 3);
        QVERIFY(!m_upDown->upPressed());
    }
}

void NumberEditTest::upDownKeys()
{
    m_edit->setMinValue(2);
    m_edit->setMaxValue(32);
    m_upDown->setAssociate(m_edit);
    m_upDown->setIncrement(10);
    m_edit->setValue(15);
    // Without this policy the control could not take the keyboard focus that these key clicks
    // need.
    m_upDown->setFocusPolicy(Qt::StrongFocus);
    showWindow();
    m_upDown->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m_upDown->hasFocus());
    QTest::keyClick(m_upDown, Qt::Key_Plus);
    QCOMPARE(m_edit->value(), 25);
    // Keypad plus steps like the main plus: 25 + 10 = 35 is clamped to 32.
    QTest::keyClick(m_upDown, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(m_edit->value(), 32);
    QTest::keyClick(m_upDown, Qt::Key_Minus);
    QCOMPARE(m_edit->value(), 22);
    QTest::keyClick(m_upDown, Qt::Key_Minus, Qt::KeypadModifier);
    // Keypad minus takes 22 to 12, and the next minus clamps 2 to the minimum 2.
    QTest::keyClick(m_upDown, Qt::Key_Minus);
    QCOMPARE(m_edit->value(), 2);
    QCOMPARE(m_edit->text(), QStringLiteral("2"));
}

void NumberEditTest::upDownWheel()
{
    m_edit->setMaxValue(1000);
    m_upDown->setAssociate(m_edit);
    m_edit->setValue(10);
    showWindow();
    const auto turn = [this](int delta) {
        const QPointF at(8, 10);
        // The vertical angle delta carries the turn. A full notch is 120, so the 120 and 240 turns
        // below add three steps of 1: 10 to 13.
        QWheelEvent wheel(at, m_upDown->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_upDown, &wheel);
    };
    turn(120);
    turn(240);
    QCOMPARE(m_edit->value(), 13);
    turn(-120);
    QCOMPARE(m_edit->value(), 12);
    // Half notches add up to a step.
    turn(60);
    QCOMPARE(m_edit->value(), 12);
    turn(60);
    QCOMPARE(m_edit->value(), 13);
}

void NumberEditTest::associateTwice()
{
    m_upDown->setAssociate(m_edit);
    auto* second = new NumUpDown(m_window.get());
    second->setObjectName("udSecond");
    // A range edit takes only one up/down. A second one throws a logic_error naming both object
    // names and stays unattached.
    try {
        second->setAssociate(m_edit);
        QFAIL("no exception");
    } catch (const std::logic_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("edValue is already associated with udValue"));
    }
    QCOMPARE(second->associate(), nullptr);
}

KORVEX_TEST_MAIN(NumberEditTest)
#include "tst_numberedit.moc"
