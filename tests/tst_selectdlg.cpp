// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/SelectDlg.h"

#include "testutil.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace korvex;

namespace {

// The dialog's buttons in the order of their answers, the closing button last.
QList<QPushButton*> ButtonsOf(QWidget* dialog)
{
    QList<QPushButton*> buttons;
    // Numbering stops at the first missing btnChoice, so answer buttons must be named from 0
    // without gaps.
    for (int k = 0;; ++k) {
        auto* b = dialog->findChild<QPushButton*>(QStringLiteral("btnChoice%1").arg(k));
        if (!b)
            break;
        buttons.append(b);
    }
    // When there is no closing button, the list holds the answers only.
    if (auto* close = dialog->findChild<QPushButton*>(QStringLiteral("btnClose")))
        buttons.append(close);
    return buttons;
}

struct Cell {
    int column;
    int row;
};

} // namespace

// Each slot opens ChoiceDialog; the lambda handed to test::ModalAnswer gets the open dialog,
// checks it and ends it by key, click or close(), then the slot compares ChoiceDialog's return and
// checks acted().
class TestSelectDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void grid_data();
    void grid();
    void answers_data();
    void answers();
    void optionBit();
    void captionAndIcon();
};

// After every slot no modal dialog may still be open and no top-level widget left, so a dialog
// that stays behind fails the slot that opened it; QTRY_VERIFY waits for it to go.
void TestSelectDlg::cleanup()
{
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

// The buttons fill a grid three columns wide, left to right and in rows of three; with a single
// answer, the answer and Cancel take columns 1 and 2, so they stay right-aligned.
void TestSelectDlg::grid_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("rows");
    // The closing button is the last entry of each list.
    QTest::newRow("two answers") << QStringList{"Definitely", "To recycle bin"}
                                 << QList<int>{0, 1, 2} << QList<int>{0, 0, 0};
    QTest::newRow("three answers")
        << QStringList{"One", "Two", "Three"} << QList<int>{0, 1, 2, 2} << QList<int>{0, 0, 0, 1};
    QTest::newRow("five answers") << QStringList{"One", "Two", "Three", "Four", "Five"}
                                  << QList<int>{0, 1, 2, 0, 1, 2} << QList<int>{0, 0, 0, 1, 1, 1};
    QTest::newRow("one answer") << QStringList{"Only"} << QList<int>{1, 2} << QList<int>{0, 0};
}

void TestSelectDlg::grid()
{
    QFETCH(QStringList, answers);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, rows);
    test::ModalAnswer answer([&](QWidget* dialog) {
        const auto buttons = ButtonsOf(dialog);
        QCOMPARE(buttons.size(), answers.size() + 1);
        const int bw = buttons[0]->width();
        QCOMPARE(bw, 105);
        // Three buttons of the default width and their gaps make the dialog 385 wide.
        QCOMPARE(dialog->width(), 385);
        // The width 385 is 50 + 3 × 105 + 2 × 5 + 10: a left margin of 50, three button widths,
        // two gaps of 5, and the right margin of 10 checked below.
        const int x0 = 50;
        const int top = buttons[0]->y();
        // The row step is measured from the fourth button; with three buttons or fewer all of them
        // sit on row 0 and the step stays 0.
        const int rowStep = buttons.size() > 3 ? buttons[3]->y() - top : 0;
        for (int k = 0; k < buttons.size(); ++k) {
            QCOMPARE(buttons[k]->width(), bw);
            QCOMPARE(buttons[k]->x(), x0 + columns[k] * (bw + 5));
            QCOMPARE(buttons[k]->y(), top + rows[k] * rowStep);
        }
        if (buttons.size() > 3)
            QVERIFY(rowStep >= buttons[0]->height());
        QCOMPARE(buttons.last()->text(), QStringLiteral("Cancel"));
        // The first button in column 2 sets the right edge; geometry().right() is x + width - 1,
        // hence the extra 1 to get the 10-pixel margin.
        QCOMPARE(dialog->width() - buttons[columns.indexOf(2)]->geometry().right() - 1, 10);
        QVERIFY(buttons.last()->y() + buttons.last()->height() < dialog->height());
        // With preselection -1 the focus starts on Cancel, so Escape ends the dialog with -1.
        QCOMPARE(QApplication::focusWidget(), buttons.last());
        QTest::keyClick(buttons.last(), Qt::Key_Escape);
    });
    QCOMPARE(ChoiceDialog("Delete directory", "Delete \"/tmp/x\"", MsgDlgType::mtConfirmation,
                          FontStyle::Bold, answers, QString(), 0, -1, QString()),
             -1);
    QVERIFY(answer.acted());
}

// The preselection decides which button has the focus, and Enter presses that button; 7 lies
// beyond both answers and 2 names the closing button, and in both cases Enter gives -1.
void TestSelectDlg::answers_data()
{
    QTest::addColumn<int>("preSelection");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("escape") << 1 << "escape" << -1;
    QTest::newRow("click the second") << -1 << "click:1" << 1;
    QTest::newRow("click the closing one") << 0 << "click:2" << -1;
    QTest::newRow("enter on the preselected first") << 0 << "enter" << 0;
    QTest::newRow("enter on the preselected second") << 1 << "enter" << 1;
    QTest::newRow("preselection beyond the answers") << 7 << "enter" << -1;
    QTest::newRow("preselection of the closing button") << 2 << "enter" << -1;
    QTest::newRow("closed by the window") << 0 << "close" << -1;
}

void TestSelectDlg::answers()
{
    QFETCH(int, preSelection);
    QFETCH(QString, action);
    QFETCH(int, result);
    test::ModalAnswer answer([&](QWidget* dialog) {
        const auto buttons = ButtonsOf(dialog);
        QWidget* focused = QApplication::focusWidget();
        if (action == u"escape")
            QTest::keyClick(focused, Qt::Key_Escape);
        else if (action == u"enter")
            QTest::keyClick(focused, Qt::Key_Return);
        else if (action == u"close")
            dialog->close();
        else
            QTest::mouseClick(buttons[action.mid(6).toInt()], Qt::LeftButton);
    });
    QCOMPARE(ChoiceDialog("Title", "Which one?", MsgDlgType::mtConfirmation, {},
                          {"First", "Second"}, QString(), 0, preSelection, QString()),
             result);
    QVERIFY(answer.acted());
}

void TestSelectDlg::optionBit()
{
    // 257: the option starts checked and the second answer has the focus.
    test::ModalAnswer first([](QWidget* dialog) {
        auto* option = dialog->findChild<QCheckBox*>("cbOption");
        QVERIFY(option->isVisible());
        QVERIFY(option->isChecked());
        const auto buttons = ButtonsOf(dialog);
        QCOMPARE(QApplication::focusWidget(), buttons[1]);
        QVERIFY(option->y() > dialog->findChild<QLabel*>("lbCaption")->geometry().bottom());
        QVERIFY(buttons[0]->y() > option->geometry().bottom());
        QTest::mouseClick(buttons[0], Qt::LeftButton);
    });
    // 256 is the option's bit added to the index 0 of the clicked first answer.
    QCOMPARE(ChoiceDialog("Title", "Which one?", MsgDlgType::mtWarning, {}, {"First", "Second"},
                          "Remember", 0, 257, "Close"),
             256);

    // Unchecking it drops the bit; the closing button never carries it.
    test::ModalAnswer second([](QWidget* dialog) {
        auto* option = dialog->findChild<QCheckBox*>("cbOption");
        // On the box itself: the check box stretches far beyond its text.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        QVERIFY(!option->isChecked());
        QTest::mouseClick(ButtonsOf(dialog)[1], Qt::LeftButton);
    });
    // With the box unchecked the second answer returns its plain index, 1.
    QCOMPARE(ChoiceDialog("Title", "Which one?", MsgDlgType::mtWarning, {}, {"First", "Second"},
                          "Remember", 0, 257, "Close"),
             1);
    test::ModalAnswer third([](QWidget* dialog) {
        QCOMPARE(ButtonsOf(dialog).last()->text(), QStringLiteral("Close"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // 256 + 5 checks the option and names a preselection beyond the answers; Escape still returns
    // -1 with no bit.
    QCOMPARE(ChoiceDialog("Title", "Which one?", MsgDlgType::mtWarning, {}, {"First", "Second"},
                          "Remember", 0, 256 + 5, "Close"),
             -1);
    // Without an option text the bit is never added.
    test::ModalAnswer fourth([](QWidget* dialog) {
        QVERIFY(!dialog->findChild<QCheckBox*>("cbOption")->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // The check box is hidden, and 257 still puts the focus on the second answer, so Enter gives 1
    // without the bit.
    QCOMPARE(ChoiceDialog("Title", "Which one?", MsgDlgType::mtWarning, {}, {"First", "Second"},
                          QString(), 0, 257, QString()),
             1);
}

void TestSelectDlg::captionAndIcon()
{
    const QString longText = QStringLiteral("Delete \"%1\"").arg(QString(200, u'x'));
    test::ModalAnswer answer([&](QWidget* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete directory"));
        auto* caption = dialog->findChild<QLabel*>("lbCaption");
        QCOMPARE(caption->text(), longText);
        QVERIFY(caption->font().bold());
        QVERIFY(!caption->font().italic());
        // A word too long to wrap widens the dialog instead of being cut.
        QVERIFY(caption->width() >= caption->fontMetrics().horizontalAdvance(longText.mid(7)));
        // The dialog is exactly the caption's width plus 60, so a wide caption widens the whole
        // dialog.
        QCOMPARE(dialog->width(), caption->width() + 60);
        QVERIFY(!dialog->findChild<QLabel*>("imgIcon")->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // mtCustom shows no icon, and FontStyle::Bold sets the caption's bold font checked above.
    QCOMPARE(ChoiceDialog("Delete directory", longText, MsgDlgType::mtCustom, FontStyle::Bold,
                          {"Definitely", "To recycle bin"}, QString(), 0, -1, QString()),
             -1);
    QVERIFY(answer.acted());
}

KORVEX_TEST_MAIN(TestSelectDlg)
#include "tst_selectdlg.moc"
