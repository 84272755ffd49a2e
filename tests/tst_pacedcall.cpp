// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/PacedCall.h"
#include "testutil.h"

#include <QElapsedTimer>
#include <QTest>

using namespace korvex;

class TestPacedCall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs that end by the hundred a second ask for many showings; the window gets one.
    void requestsGatherIntoOneCall()
    {
        int calls = 0;
        PacedCall paced([&calls] { ++calls; });
        for (int i = 0; i < 100; ++i)
            paced.request();
        QCOMPARE(calls, 0); // never from within the request
        QTRY_COMPARE(calls, 1);
        QTest::qWait(3 * PacedCall::Interval);
        QCOMPARE(calls, 1);
    }

    // The wait is at least the interval, however loaded the machine is; coarse timers may fire
    // up to 5 % early.
    void callsKeepTheirDistance_timing()
    {
        QList<qint64> at;
        QElapsedTimer clock;
        clock.start();
        PacedCall paced([&] { at.append(clock.elapsed()); });
        for (int round = 0; round < 4; ++round) {
            paced.request();
            QTRY_COMPARE(at.size(), round + 1);
        }
        for (qsizetype i = 1; i < at.size(); ++i)
            QVERIFY2(at[i] - at[i - 1] >= PacedCall::Interval - PacedCall::Interval / 20,
                     qPrintable(QStringLiteral("%1 ms").arg(at[i] - at[i - 1])));
    }

    // The end of a series shows its last state at once; a series ended early shows nothing more.
    void flushCallsWhatIsDueAndCancelForgetsIt()
    {
        int calls = 0;
        PacedCall paced([&calls] { ++calls; });
        paced.flush();
        QCOMPARE(calls, 0);
        paced.request();
        paced.flush();
        QCOMPARE(calls, 1);
        paced.request();
        paced.cancel();
        QTest::qWait(3 * PacedCall::Interval);
        QCOMPARE(calls, 1);
    }
};

KORVEX_TEST_MAIN(TestPacedCall)
#include "tst_pacedcall.moc"
