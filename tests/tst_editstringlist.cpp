// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/EditStringListDlg.h"
#include "testutil.h"
#include "widgets/MessageDialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

using namespace korvex;

namespace {

// Entries carrying their first position as data, so a test sees that values move along.
StringItemList Entries(const QStringList& texts)
{
    // Each entry gets its position in texts as Data. editing() later requires entry.Data to equal
    // texts.indexOf(entry.Text), so a moved entry must keep its own Data. Because indexOf returns
    // the first match, the rows use texts that differ, at least in letter case.
    StringItemList list;
    for (int i = 0; i < texts.size(); ++i)
        list.append({texts[i], i});
    return list;
}

// Keeps only the Text of each entry, in list order, so comparisons with the expected rows ignore
// Data.
QStringList Texts(const StringItemList& list)
{
    QStringList texts;
    for (const auto& entry : list)
        texts.append(entry.Text);
    return texts;
}

// Looks the list up by object name. A missing child gives null, which Perform's first QVERIFY
// turns into a failure.
QListWidget* ListOf(QWidget* dialog) { return dialog->findChild<QListWidget*>("lbxStringList"); }

// Uses the first selected item, or -1 when nothing is selected, which matches the "is:-1" step.
int SelectedRow(const QListWidget* list)
{
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// Works the dialog as a user would, one step per word: "up", "down", "remove" click the
// buttons; "^up", "^down", "del" press their keys; "sel:n" clicks entry n; "is:n" checks
// that entry n (-1: none) is selected; "ok", "enter", "cancel", "esc" close the dialog.
void Perform(QWidget* dialog, const QString& steps)
{
    QListWidget* list = ListOf(dialog);
    QVERIFY(list);
    // The dialog must open with the list focused. Key steps are sent to the list directly, so this
    // check is the only thing that catches a dialog that focuses something else.
    QCOMPARE(QApplication::focusWidget(), list);
    // SkipEmptyParts means doubled spaces between steps never reach the unknown-step failure.
    const auto words = steps.split(u' ', Qt::SkipEmptyParts);
    for (const QString& step : words) {
        // Steps run strictly in order, so "is:n" checks the selection left by the steps before it.
        // A failing QCOMPARE or QFAIL returns from Perform and skips the remaining steps.
        if (step == u"up")
            test::ClickButton(dialog, QStringLiteral("UpBtn"));
        else if (step == u"down")
            test::ClickButton(dialog, QStringLiteral("DownBtn"));
        else if (step == u"remove")
            test::ClickButton(dialog, QStringLiteral("btnDelete"));
        else if (step == u"^up")
            QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        else if (step == u"^down")
            QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        else if (step == u"del")
            QTest::keyClick(list, Qt::Key_Delete);
        else if (step.startsWith(u"sel:"))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(step.mid(4).toInt())).center());
        else if (step.startsWith(u"is:"))
            QCOMPARE(SelectedRow(list), step.mid(3).toInt());
        else if (step == u"ok")
            test::ClickButton(dialog, QStringLiteral("OKBtn"));
        else if (step == u"enter")
            QTest::keyClick(list, Qt::Key_Return);
        else if (step == u"cancel")
            test::ClickButton(dialog, QStringLiteral("CancelBtn"));
        else if (step == u"esc")
            QTest::keyClick(list, Qt::Key_Escape);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// availableGeometry leaves out the screen areas the desktop reserves, so placement checks compare
// frames against the part a dialog may use.
QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

} // namespace

class TestEditStringList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test row. QTRY_VERIFY retries until no top-level widget is left, so a
    // dialog that stays open fails this row instead of disturbing the next one.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // A row gives the texts, the index passed in, the steps, the expected return value, the final
    // texts and the index expected back. For example, "keys move, Enter accepts" starts on a:
    // ^down gives b,a,c; ^down gives b,c,a; ^up gives b,a,c with row 1 selected, and Enter accepts
    // with index 1.
    void editing_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("expectedIndex");
        const QStringList abc{"a", "b", "c"};
        QTest::newRow("move the preselected entry up")
            << abc << 1 << "is:1 up is:0 ok" << true << QStringList{"b", "a", "c"} << 0;
        // b starts at row 1. The first down gives a,c,b with row 2 selected; at the end the second
        // down changes nothing.
        QTest::newRow("move down twice, the second time at the end")
            << abc << 1 << "down is:2 down is:2 ok" << true << QStringList{"a", "c", "b"} << 2;
        QTest::newRow("up at the top does nothing") << abc << 0 << "up is:0 ok" << true << abc << 0;
        QTest::newRow("keys move, Enter accepts")
            << abc << 0 << "^down ^down ^up enter" << true << QStringList{"b", "a", "c"} << 1;
        // After removal, c sits at the selected row 1, yet the row expects index 0. The index
        // returned is therefore not simply the final selected row.
        QTest::newRow("remove the preselected entry")
            << abc << 1 << "remove is:1 ok" << true << QStringList{"a", "c"} << 0;
        QTest::newRow("remove the only entry")
            << QStringList{"a"} << 0 << "remove is:-1 ok" << true << QStringList{} << 0;
        // With no preselection, sel:2 picks c. Removing it leaves a,b with b selected, and up
        // makes b,a; the index passed as -1 stays -1.
        QTest::newRow("remove the last entry selects the one before")
            << abc << -1 << "sel:2 remove is:1 up ok" << true << QStringList{"b", "a"} << -1;
        QTest::newRow("Delete key removes")
            << abc << 0 << "del is:0 del ok" << true << QStringList{"c"} << 0;
        QTest::newRow("nothing selected: buttons do nothing")
            << abc << -1 << "is:-1 up down remove ok" << true << abc << -1;
        QTest::newRow("no preselection: index stays -1 after moves")
            << abc << -1 << "sel:0 down down ok" << true << QStringList{"b", "c", "a"} << -1;
        // Index 3 is past the three entries, so nothing starts selected, and the row expects the 3
        // to come back unchanged.
        QTest::newRow("index out of range counts as none")
            << abc << 3 << "is:-1 sel:0 down ok" << true << QStringList{"b", "a", "c"} << 3;
        // The two rows with texts differing only in case pin the expected index: 0 in both, even
        // when the second one is preselected or the first one is moved down.
        QTest::newRow("case twins, second preselected")
            << QStringList{"Abc", "abc"} << 1 << "ok" << true << QStringList{"Abc", "abc"} << 0;
        QTest::newRow("case twins, first preselected and moved down")
            << QStringList{"Abc", "abc"} << 0 << "down ok" << true << QStringList{"abc", "Abc"}
            << 0;
        // Both closing paths that reject must return false and leave list and index exactly as
        // they were passed in.
        QTest::newRow("Cancel discards moves and removals")
            << abc << 1 << "up remove cancel" << false << abc << 1;
        QTest::newRow("Escape discards moves and removals")
            << abc << 2 << "remove esc" << false << abc << 2;
    }

    void editing()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, index);
        QFETCH(QString, steps);
        QFETCH(bool, accepted);
        QFETCH(QStringList, expected);
        QFETCH(int, expectedIndex);
        // EditStringList takes list and index by reference: the checks below read the values it
        // left in them.
        StringItemList list = Entries(texts);
        test::ModalAnswer answer([&](QWidget* dialog) { Perform(dialog, steps); });
        QCOMPARE(EditStringList(CenterPos, {}, QStringLiteral("Scripts"), list, true, index),
                 accepted);
        // Confirms that the callback ran, so a row cannot pass without the dialog having been
        // worked.
        QVERIFY(answer.acted());
        QCOMPARE(Texts(list), expected);
        QCOMPARE(index, expectedIndex);
        // Every entry's Data must still match its text's original position, which shows that moves
        // carry data along with text.
        for (const auto& entry : list)
            QCOMPARE(entry.Data.toInt(), texts.indexOf(entry.Text));
    }

    // Passing false as the fifth argument must hide the remove button and make the Delete key do
    // nothing. removeShown starts true, so the check also fails if the callback never ran.
    void removingCanBeForbidden()
    {
        StringItemList list = Entries({"a", "b"});
        int index = 0;
        bool removeShown = true;
        test::ModalAnswer answer([&](QWidget* dialog) {
            removeShown = dialog->findChild<QPushButton*>("btnDelete")->isVisible();
            Perform(dialog, QStringLiteral("del ok"));
        });
        QVERIFY(EditStringList(CenterPos, {}, {}, list, false, index));
        QVERIFY(answer.acted());
        QVERIFY(!removeShown);
        QCOMPARE(Texts(list), (QStringList{"a", "b"}));
    }

    // An empty title must give the default caption shown here, while a non-empty one is used as it
    // stands.
    void captionAndDescription_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("own title") << "Script list"
                                   << "Script list";
        QTest::newRow("no title") << ""
                                  << "Edit items from list";
    }

    // The text passed after the title must appear in the lbDesc label. It is read inside the
    // callback, before OK closes the dialog.
    void captionAndDescription()
    {
        QFETCH(QString, title);
        QFETCH(QString, caption);
        StringItemList list = Entries({"a"});
        int index = 0;
        QString description;
        test::ModalAnswer answer([&](QWidget* dialog) {
            description = dialog->findChild<QLabel*>("lbDesc")->text();
            Perform(dialog, QStringLiteral("ok"));
        });
        EditStringList(CenterPos, title, QStringLiteral("Order of the scripts"), list, true, index);
        QCOMPARE(answer.title(), caption);
        QCOMPARE(description, QStringLiteral("Order of the scripts"));
    }

    // The dialog is built but never shown. It must have exactly five buttons, and QVERIFY2 prints
    // the object name of any button without an icon.
    void buttonsShowPictures()
    {
        EditStringListDialog dialog;
        const auto buttons = dialog.findChildren<QAbstractButton*>();
        QCOMPARE(buttons.size(), 5);
        for (const QAbstractButton* button : buttons)
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
    }

    // The rows cover a point inside the work area, a point so close to the bottom-right corner
    // that the dialog must be moved back to fit, CenterPos, and a point with one negative
    // coordinate, which must also centre.
    void placement_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("centred");
        QTest::newRow("at the point") << QPoint(WorkArea().x() + 30, WorkArea().y() + 40) << false;
        QTest::newRow("fitted near the corner")
            << QPoint(WorkArea().right() - 10, WorkArea().bottom() - 10) << false;
        QTest::newRow("centred") << CenterPos << true;
        QTest::newRow("one negative coordinate centres") << QPoint(-1, 100) << true;
    }

    // frameGeometry includes the window frame and is read while the dialog is shown. A non-centred
    // dialog must land exactly where FitToWorkArea puts a frame of that size.
    void placement()
    {
        QFETCH(QPoint, pos);
        QFETCH(bool, centred);
        StringItemList list = Entries({"a", "b"});
        int index = 0;
        QRect frame;
        test::ModalAnswer answer([&](QWidget* dialog) {
            frame = dialog->frameGeometry();
            Perform(dialog, QStringLiteral("cancel"));
        });
        EditStringList(pos, {}, {}, list, true, index);
        QVERIFY(answer.acted());
        QVERIFY(WorkArea().contains(frame));
        if (centred)
            QVERIFY((frame.center() - WorkArea().center()).manhattanLength() <= 2);
        else
            QCOMPARE(frame.topLeft(), FitToWorkArea(pos, frame.size()));
    }
};

KORVEX_TEST_MAIN(TestEditStringList)
#include "tst_editstringlist.moc"
