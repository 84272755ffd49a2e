// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/InpNumber.h"
#include "testutil.h"
#include "widgets/NumberEd.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <memory>
#include <optional>

using namespace korvex;

// The numeric input dialog as the tab-width command and other callers use it.
class InpNumberTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void placement_data();
    void placement();
    void startValueClamped();
    void typedAndClickedOkIsClamped();
    void typedAndEnterShowsRangeError();
    void noRangeWhenBoundsEqual();
    void hexShowsGroupedDigitsAndDecimalRange();
    void cancelKeepsValue_data();
    void cancelKeepsValue();
    void upDownSteps();
    void dualAsksTwoValues();
    void singleHidesSecondField();
};

namespace {

// Aborts the whole run with qFatal instead of returning null, because every caller chains a call
// straight onto the result.
RangeEdit* Field(QWidget* dialog, const char* name)
{
    auto* edit = dialog->findChild<RangeEdit*>(name);
    if (!edit)
        qFatal("no field %s", name);
    return edit;
}

// Runs AskNumber for a tab width (2 .. 32, decimal, 2 digits) at pos, with act working the
// dialog; returns the result and leaves the value in value.
bool AskTabWidth(qint32& value, const std::function<void(QWidget*)>& act, QPoint pos = {-1, -1},
                 bool bottom = false)
{
    // The answer is set up before AskNumber, so act runs while the modal dialog is open; if act
    // never ran, only a warning is logged and the test's own checks are what fail.
    test::ModalAnswer answer(act);
    const bool result =
        AskNumber(pos, bottom, "Tab setting", "Tabwidth:", "", "", 1, 2, 2, 32, false, value);
    if (!answer.acted())
        qWarning("the dialog was not answered");
    return result;
}

} // namespace

// Waits, retrying, until no top-level widget is left, so that a dialog one test leaves open fails
// that test and not the next one.
void InpNumberTest::cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

void InpNumberTest::placement_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("bottom");
    QTest::addColumn<QString>("edge");

    // x -1 centres the dialog whatever y is; otherwise the left edge goes to x and, with bottom
    // set, y gives the bottom edge instead of the top. A y of -1 gives the top at 280 even when
    // bottom is set, and y 5000 is pulled back inside the screen while keeping the left edge at
    // 100.
    QTest::newRow("centred") << QPoint(-1, 500) << false << "centre";
    QTest::newRow("top-left") << QPoint(100, 150) << false << "top 150";
    QTest::newRow("bottom-left") << QPoint(100, 400) << true << "bottom 400";
    QTest::newRow("designed top") << QPoint(100, -1) << false << "top 280";
    QTest::newRow("bottom without y") << QPoint(100, -1) << true << "top 280";
    QTest::newRow("kept inside") << QPoint(100, 5000) << false << "inside";
}

void InpNumberTest::placement()
{
    QFETCH(QPoint, pos);
    QFETCH(bool, bottom);
    QFETCH(QString, edge);

    QRect frame;
    qint32 value = 4;
    AskTabWidth(
        value,
        [&](QWidget* dialog) {
            // The frame is read while the dialog is showing, since after Cancel it is gone.
            frame = dialog->frameGeometry();
            test::ClickButton(dialog, "CancelBtn");
        },
        pos, bottom);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (edge == u"centre") {
        // A tolerance of one pixel allows for rounding when an odd width or height is halved.
        QVERIFY2(qAbs(frame.center().x() - area.center().x()) <= 1, qPrintable(edge));
        QVERIFY(qAbs(frame.center().y() - area.center().y()) <= 1);
        return;
    }
    if (edge == u"inside") {
        QCOMPARE(frame.left(), 100);
        QVERIFY(area.contains(frame));
        return;
    }
    QCOMPARE(frame.left(), 100);
    // The number after the space is the expected edge: "top 150" gives 150.
    const int y = edge.section(u' ', 1).toInt();
    if (edge.startsWith(u"top"))
        QCOMPARE(frame.top(), y);
    else
        QCOMPARE(frame.bottom() + 1, y);
}

void InpNumberTest::startValueClamped()
{
    // A start value of 50 is above the range, so the field shows 32; it also has focus with its
    // text selected, so typing replaces it, and OK with no change returns the clamped 32.
    qint32 value = 50;
    QString shown;
    AskTabWidth(value, [&](QWidget* dialog) {
        shown = Field(dialog, "NumEdit")->text();
        QVERIFY(Field(dialog, "NumEdit")->hasFocus());
        QVERIFY(Field(dialog, "NumEdit")->hasSelectedText());
        test::ClickButton(dialog, "OKBtn");
    });
    QCOMPARE(shown, QStringLiteral("32"));
    QCOMPARE(value, 32);
}

void InpNumberTest::typedAndClickedOkIsClamped()
{
    qint32 value = 4;
    const bool ok = AskTabWidth(value, [](QWidget* dialog) {
        // Typing "40" replaces the selected start value; clicking OK then clamps to 32 and
        // accepts, whereas Return with the same text shows a range error.
        QTest::keyClicks(Field(dialog, "NumEdit"), "40");
        test::ClickButton(dialog, "OKBtn");
    });
    QVERIFY(ok);
    QCOMPARE(value, 32);
}

void InpNumberTest::typedAndEnterShowsRangeError()
{
    qint32 value = 4;
    std::optional<test::ModalAnswer> error;
    bool stayedOpen = false;
    bool fieldFocused = false;
    const bool ok = AskTabWidth(value, [&](QWidget* dialog) {
        RangeEdit* edit = Field(dialog, "NumEdit");
        QTest::keyClicks(edit, "40");
        // The answer for the message box is set up just before Return, because that key is what
        // opens the box; after the box closes the dialog must still be open with focus back in the
        // field, and a corrected "12" plus Return then accepts.
        error.emplace(QMessageBox::Ok);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(error->acted());
        stayedOpen = dialog->isVisible();
        fieldFocused = dialog->focusWidget() == edit;
        edit->selectAll();
        QTest::keyClicks(edit, "12");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QVERIFY(error);
    // The message gives the range as "low .. high".
    QCOMPARE(error->text(), QStringLiteral("Error: Out of range (2 .. 32)"));
    QVERIFY(stayedOpen);
    QVERIFY(fieldFocused);
    QVERIFY(ok);
    QCOMPARE(value, 12);
}

void InpNumberTest::noRangeWhenBoundsEqual()
{
    qint32 value = 7;
    test::ModalAnswer answer([](QWidget* dialog) {
        QTest::keyClicks(Field(dialog, "NumEdit"), "123456");
        QTest::keyClick(Field(dialog, "NumEdit"), Qt::Key_Return);
    });
    // With lower and upper bounds equal there is no range check at all, so 123456 is accepted as
    // typed.
    QVERIFY(AskNumber({-1, -1}, false, "Any", "Number:", "", "", 1, 0, 5, 5, false, value));
    QCOMPARE(value, 123456);
}

void InpNumberTest::hexShowsGroupedDigitsAndDecimalRange()
{
    qint32 value = 255;
    QString shown;
    std::optional<test::ModalAnswer> error;
    test::ModalAnswer answer([&](QWidget* dialog) {
        RangeEdit* edit = Field(dialog, "NumEdit");
        shown = edit->text();
        // In hexadecimal mode 255 is shown with a "$" and its digits grouped; "$FFFF" is 65535,
        // above 4095, and the error states the range in decimal. Cancel afterwards returns false
        // and leaves the value untouched.
        QTest::keyClicks(edit, "$FFFF");
        error.emplace(QMessageBox::Ok);
        QTest::keyClick(edit, Qt::Key_Return);
        test::ClickButton(dialog, "CancelBtn");
    });
    QVERIFY(!AskNumber({-1, -1}, false, "Address", "Offset:", "bytes", "Stop", 16, 4, 0, 4095, true,
                       value));
    QCOMPARE(shown, QStringLiteral("$0 0FF"));
    QVERIFY(error && error->acted());
    QCOMPARE(error->text(), QStringLiteral("Error: Out of range (0 .. 4095)"));
    QCOMPARE(value, 255);
}

void InpNumberTest::cancelKeepsValue_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "button";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close") << "close";
}

void InpNumberTest::cancelKeepsValue()
{
    QFETCH(QString, how);
    qint32 value = 9;
    QString cancelText;
    test::ModalAnswer answer([&](QWidget* dialog) {
        // The Cancel button takes its caption from the argument, here "Never mind".
        cancelText = dialog->findChild<QPushButton*>("CancelBtn")->text();
        RangeEdit* edit = Field(dialog, "NumEdit");
        // All three ways of leaving, the button, Escape and closing the window, must discard the
        // typed 20 and keep 9.
        QTest::keyClicks(edit, "20");
        if (how == u"button")
            test::ClickButton(dialog, "CancelBtn");
        else if (how == u"escape")
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            dialog->close();
    });
    QVERIFY(!AskNumber({-1, -1}, false, "Tab setting", "Tabwidth:", "", "Never mind", 1, 2, 2, 32,
                       false, value));
    QCOMPARE(cancelText, QStringLiteral("Never mind"));
    QCOMPARE(value, 9);
}

void InpNumberTest::upDownSteps()
{
    qint32 value = 30;
    const bool ok = AskTabWidth(value, [](QWidget* dialog) {
        auto* upDown = dialog->findChild<NumUpDown*>("NumUpDown");
        QVERIFY(upDown);
        const QRect edit = Field(dialog, "NumEdit")->geometry();
        // The up-down control sits directly to the left of the field, 16 pixels wide and as tall
        // as the field.
        QCOMPARE(upDown->geometry(), QRect(edit.left() - 16, edit.top(), 16, edit.height()));
        // From 30, four clicks on up stop at the upper bound 32 instead of reaching 34; one click
        // on down then gives 31.
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(upDown, Qt::LeftButton, {}, upDown->upRect().center());
        QCOMPARE(Field(dialog, "NumEdit")->text(), QStringLiteral("32"));
        QTest::mouseClick(upDown, Qt::LeftButton, {}, upDown->downRect().center());
        test::ClickButton(dialog, "OKBtn");
    });
    QVERIFY(ok);
    QCOMPARE(value, 31);
}

void InpNumberTest::dualAsksTwoValues()
{
    // One dialog object is shown twice so that the second showing can be checked for state left
    // over from the first.
    InputNumberDialog dialog;
    qint32 width = 80;
    qint32 height = 99;
    bool visible = false;
    QString units2;
    test::ModalAnswer answer([&](QWidget* shown) {
        visible = Field(shown, "NumEdit2")->isVisible() &&
                  shown->findChild<QLabel*>("Descriptor2")->isVisible() &&
                  shown->findChild<NumUpDown*>("NumUpDown2")->isVisible();
        units2 = shown->findChild<QLabel*>("Units2")->text();
        // Tab moves focus from the first field to the second.
        QTest::keyClick(Field(shown, "NumEdit"), Qt::Key_Tab);
        QVERIFY(Field(shown, "NumEdit2")->hasFocus());
        QTest::keyClicks(Field(shown, "NumEdit2"), "25");
        test::ClickButton(shown, "OKBtn");
    });
    // With the range 10 .. 60 the starting width of 80 comes back clamped to 60, while the height
    // is the 25 typed into the second field.
    QVERIFY(dialog.showDialog({-1, -1}, false, true, "Size", "Width:", "Height:", "mm", "mm", "", 1,
                              3, 10, 60, false, width, height));
    QVERIFY(visible);
    QCOMPARE(units2, QStringLiteral("mm"));
    QCOMPARE(width, 60);
    QCOMPARE(height, 25);

    // Shown again, everything is set anew: the second field hides, its value stays clamped.
    test::ModalAnswer again([&](QWidget* shown) {
        visible = Field(shown, "NumEdit2")->isVisible();
        test::ClickButton(shown, "OKBtn");
    });
    // The height is reset to 99 so that the second showing, with one field only, has to clamp it
    // again to 60 even though its field stays hidden.
    height = 99;
    QVERIFY(dialog.showDialog({-1, -1}, false, false, "Size", "Width:", "", "mm", "", "", 1, 3, 10,
                              60, false, width, height));
    QVERIFY(!visible);
    QCOMPARE(height, 60);
}

void InpNumberTest::singleHidesSecondField()
{
    qint32 value = 4;
    QStringList hidden;
    QPoint okAt;
    QPoint cancelAt;
    AskTabWidth(value, [&](QWidget* dialog) {
        // In single mode each of the four widgets of the second row must be hidden.
        for (const char* name : {"Descriptor2", "NumEdit2", "NumUpDown2", "Units2"}) {
            if (!dialog->findChild<QWidget*>(name)->isVisible())
                hidden.append(name);
        }
        okAt = dialog->findChild<QPushButton*>("OKBtn")->pos();
        cancelAt = dialog->findChild<QPushButton*>("CancelBtn")->pos();
        QCOMPARE(dialog->findChild<QLabel*>("Descriptor")->text(), QStringLiteral("Tabwidth:"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Tab setting"));
        test::ClickButton(dialog, "CancelBtn");
    });
    QCOMPARE(hidden, QStringList({"Descriptor2", "NumEdit2", "NumUpDown2", "Units2"}));
    // OK lies above Cancel, so the buttons are stacked vertically.
    QVERIFY(okAt.y() < cancelAt.y());
}

KORVEX_TEST_MAIN(InpNumberTest)
#include "tst_inpnumber.moc"
