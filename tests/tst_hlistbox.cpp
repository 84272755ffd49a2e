// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/HListBox.h"
#include "testutil.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace korvex;

namespace {

// Flattens the menu into one string per action, with "-" for each separator, so that a whole menu,
// separators and all, can be checked against one QStringList in a single QCOMPARE.
QStringList Captions(const QMenu& menu)
{
    QStringList texts;
    for (QAction* a : menu.actions())
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Matches the caption exactly, ampersands included, and returns the first such action or nullptr;
// the callers dereference the result at once, so asking for a caption the menu lacks ends the test
// with a crash rather than a failed check.
QAction* Item(const QMenu& menu, const QString& caption)
{
    for (QAction* a : menu.actions()) {
        if (a->text() == caption)
            return a;
    }
    return nullptr;
}

} // namespace

class TestHListBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Adding "a", "b", "a" keeps two entries with the repeated "a" moved to the front; adding "A"
    // then replaces that entry in spite of the case and keeps the new spelling, and an empty
    // string is not stored at all.
    void addMovesToTheTopWithoutRegardToCase()
    {
        HistoryList list;
        for (const char* s : {"a", "b", "a"})
            list.addString(QString::fromLatin1(s));
        QCOMPARE(list.entries(), (QStringList{"a", "b"}));
        list.addString(QStringLiteral("A"));
        QCOMPARE(list.entries(), (QStringList{"A", "b"}));
        list.addString(QString());
        QCOMPARE(list.count(), 2);
    }

    void captionsAndSeparator_data()
    {
        QTest::addColumn<int>("maxLen");
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("ownItems");
        QTest::addColumn<QStringList>("captions");
        // The list puts a separator of its own between the caller's items and the history, so two
        // separators follow each other here, and the newest entry, e1, is numbered 1.
        QTest::addRow("own items get a separator")
            << 15 << 2 << true << QStringList{"&Help text", "-", "-", "1 e1", "2 e0"};
        QTest::addRow("no own items, no separator") << 15 << 1 << false << QStringList{"1 e0"};
        // With a limit of 15 and 16 additions e0 .. e15, e15 .. e1 remain; item i + 1 is numbered
        // in upper-case hexadecimal, so the tenth caption reads "A e6" and the fifteenth "F e1".
        QStringList fifteen;
        for (int i = 0; i < 15; ++i)
            fifteen.append(QString::number(i + 1, 16).toUpper() + QStringLiteral(" e") +
                           QString::number(15 - i));
        QTest::addRow("16th pushes the oldest out") << 15 << 16 << false << fifteen;
        // With a limit of 20 all 16 entries fit, and the sixteenth, e0, gets number 16 in
        // hexadecimal: "10 e0".
        QStringList twenty;
        for (int i = 0; i < 16; ++i)
            twenty.append(QString::number(i + 1, 16).toUpper() + QStringLiteral(" e") +
                          QString::number(15 - i));
        QTest::addRow("entry 16 is numbered 10") << 20 << 16 << false << twenty;
    }

    void captionsAndSeparator()
    {
        QFETCH(int, maxLen);
        QFETCH(int, added);
        QFETCH(bool, ownItems);
        QFETCH(QStringList, captions);
        QMenu menu;
        // The caller's items go in before setMenu, so the check covers that the history is placed
        // after them and that clearAll leaves them in place.
        if (ownItems) {
            menu.addAction(QStringLiteral("&Help text"));
            menu.addSeparator();
        }
        HistoryList list;
        list.setMaxLen(maxLen);
        list.setMenu(&menu);
        for (int i = 0; i < added; ++i)
            list.addString(QStringLiteral("e%1").arg(i));
        QCOMPARE(Captions(menu), captions);
        // clearAll takes out the history items and the separator the list added, but not the
        // caller's own separator.
        list.clearAll();
        QCOMPARE(Captions(menu), ownItems ? (QStringList{"&Help text", "-"}) : QStringList());
    }

    void maxLenLimits()
    {
        HistoryList list;
        // The limit starts at 15, and the out-of-range values 0 and 101 are both ignored.
        QCOMPARE(list.maxLen(), 15);
        for (const int ignored : {0, 101})
            list.setMaxLen(ignored);
        QCOMPARE(list.maxLen(), 15);
        // The entries exist before any menu is attached, so setMenu has to build items from them;
        // lowering the limit afterwards drops the oldest entries and rebuilds the menu to match.
        for (int i = 0; i < 5; ++i)
            list.addString(QStringLiteral("e%1").arg(i));
        QMenu menu;
        list.setMenu(&menu);
        list.setMaxLen(2);
        QCOMPARE(list.entries(), (QStringList{"e4", "e3"}));
        QCOMPARE(Captions(menu), (QStringList{"1 e4", "2 e3"}));
    }

    void clickReportsTheIndex_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("index");
        // The number in front of the caption is read in hexadecimal, skipping an accelerator '&',
        // and counts from 1: "2 b" gives index 1, "&3 c" gives 2, "B k" gives 11 - 1 = 10. A
        // caption without a number, or numbered 0, sends no signal.
        QTest::addRow("plain") << "2 b" << 1;
        QTest::addRow("accelerator") << "&3 c" << 2;
        QTest::addRow("hexadecimal") << "B k" << 10;
        QTest::addRow("no number") << "x" << -1;
        QTest::addRow("zero") << "0 z" << -1;
    }

    void clickReportsTheIndex()
    {
        QFETCH(QString, caption);
        QFETCH(int, index);
        QMenu menu;
        HistoryList list;
        list.setMaxLen(20);
        list.setMenu(&menu);
        // Adding k down to a leaves a first, so eleven items "1 a" .. "B k" exist; the caption of
        // the second action is then overwritten, which shows that the index comes from the caption
        // at click time and not from the action's position.
        for (int i = 10; i >= 0; --i)
            list.addString(QString(QChar(u'a' + i)));
        QSignalSpy clicks(&list, &HistoryList::autoItemClickIndex);
        QAction* item = menu.actions().at(1);
        item->setText(caption);
        item->trigger();
        if (index < 0) {
            QCOMPARE(clicks.size(), 0);
            return;
        }
        QCOMPARE(clicks.size(), 1);
        // The signal carries the menu first and the zero-based index second.
        QCOMPARE(clicks.first().at(0).value<QMenu*>(), &menu);
        QCOMPARE(clicks.first().at(1).toInt(), index);
    }

    void clickByMouse()
    {
        QMenu menu;
        HistoryList list;
        list.setMenu(&menu);
        // A literal ampersand is doubled in the caption so that it is not taken as an accelerator;
        // lookups must therefore use the doubled form.
        list.addString(QStringLiteral("b & c"));
        list.addString(QStringLiteral("a"));
        QCOMPARE(Captions(menu), (QStringList{"1 a", "2 b && c"}));
        QSignalSpy clicks(&list, &HistoryList::autoItemClickIndex);
        // The popup is shown and clicked with real mouse events; QTRY_COMPARE waits because the
        // click reaches the list only through the event loop.
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTest::mouseClick(&menu, Qt::LeftButton, {},
                          menu.actionGeometry(Item(menu, QStringLiteral("2 b && c"))).center());
        QTRY_COMPARE(clicks.size(), 1);
        QCOMPARE(clicks.first().at(1).toInt(), 1);
    }

    void radioItemSurvivesRebuilding()
    {
        QMenu menu;
        HistoryList list;
        // With radio items the check follows its entry across a rebuild: b moves from "1 b" to "2
        // b" and stays checked, the new item is not checked, and triggering another item clears b.
        list.setRadioMenu(true);
        list.setMenu(&menu);
        list.addString(QStringLiteral("a"));
        list.addString(QStringLiteral("b"));
        Item(menu, QStringLiteral("1 b"))->trigger();
        list.addString(QStringLiteral("c"));
        QVERIFY(Item(menu, QStringLiteral("2 b"))->isChecked());
        QVERIFY(!Item(menu, QStringLiteral("1 c"))->isChecked());
        Item(menu, QStringLiteral("3 a"))->trigger();
        QVERIFY(!Item(menu, QStringLiteral("2 b"))->isChecked());

        // Without radio items a click's mark goes at the next rebuild.
        HistoryList plain;
        QMenu other;
        plain.setMenu(&other);
        plain.addString(QStringLiteral("a"));
        Item(other, QStringLiteral("1 a"))->trigger();
        QVERIFY(Item(other, QStringLiteral("1 a"))->isChecked());
        plain.addString(QStringLiteral("b"));
        QVERIFY(!Item(other, QStringLiteral("2 a"))->isChecked());
    }

    void menuGoneFirst()
    {
        // The menu is destroyed before the list; the later addString and clearAll must then leave
        // the deleted menu alone.
        HistoryList list;
        {
            QMenu menu;
            list.setMenu(&menu);
            list.addString(QStringLiteral("a"));
        }
        list.addString(QStringLiteral("b"));
        list.clearAll();
        QCOMPARE(list.count(), 0);
    }
};

KORVEX_TEST_MAIN(TestHListBox)
#include "tst_hlistbox.moc"
