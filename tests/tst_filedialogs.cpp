// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testutil.h"
#include "widgets/FileDialogs.h"

using namespace korvex;

class TestFileDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function: no dialog or other top-level window may be left behind.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // Each filter alternates description and patterns split by '|'; ';' between patterns becomes a
    // space, "*.*" becomes "*", a trailing description without patterns is dropped, and an empty
    // filter gives no entries.
    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("files and all")
            << QStringLiteral("TEX files|*.tex|Csv files|*.csv|all|*.*")
            << QStringList{QStringLiteral("TEX files (*.tex)"), QStringLiteral("Csv files (*.csv)"),
                           QStringLiteral("all (*)")};
        QTest::newRow("several patterns")
            << QStringLiteral("Perl scripts|*.pl;*.pm;*.cgi")
            << QStringList{QStringLiteral("Perl scripts (*.pl *.pm *.cgi)")};
        QTest::newRow("no extension") << QStringLiteral("Make scripts|*.")
                                      << QStringList{QStringLiteral("Make scripts (*.)")};
        QTest::newRow("description without patterns")
            << QStringLiteral("AWK scripts|*.awk|dangling")
            << QStringList{QStringLiteral("AWK scripts (*.awk)")};
        QTest::newRow("empty") << QString() << QStringList{};
    }

    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(DialogNameFilters(filter), expected);
    }
};

KORVEX_TEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
