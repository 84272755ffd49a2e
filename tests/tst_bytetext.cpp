// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/ByteText.h"

#include "testutil.h"

using namespace korvex;

// Checks the conversion between raw bytes and text. DecodeBytes must turn any byte sequence into a
// QString that EncodeBytes turns back into exactly the same bytes. ReadableText gives a display
// form of that text, and HasKeptBytes says whether any bytes were not valid UTF-8. Valid UTF-8
// must decode just as Qt's own decoder does, and bytes outside UTF-8 must still survive the round
// trip.
class TestByteText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bytesComeBack_data();
    void bytesComeBack();
    void everyByteComesBack();
};

void TestByteText::bytesComeBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readable");
    // kept says whether HasKeptBytes must report bytes that are not valid UTF-8.
    QTest::addColumn<bool>("kept");
    QTest::newRow("ASCII") << QByteArray("/a/b c.txt") << QStringLiteral("/a/b c.txt") << false;
    QTest::newRow("UTF-8") << QByteArray("\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80")
                           << QStringLiteral("\u00e4\u20ac\U0001F600") << false;
    // Each byte that is not part of valid UTF-8 reads as one U+FFFD, so two bytes give two.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("a\xff\xfe"
                                                            "b")
                                              << QStringLiteral("a\uFFFD\uFFFDb") << true;
    QTest::newRow("Latin-1 letters")
        << QByteArray("\xe4\xf6") << QStringLiteral("\uFFFD\uFFFD") << true;
    // An incomplete sequence counts byte by byte, so its two bytes give two U+FFFD.
    QTest::newRow("sequence cut short")
        << QByteArray("x\xe2\x82") << QStringLiteral("x\uFFFD\uFFFD") << true;
    QTest::newRow("overlong slash")
        << QByteArray("\xc0\xaf") << QStringLiteral("\uFFFD\uFFFD") << true;
    QTest::newRow("encoded surrogate")
        << QByteArray("\xed\xa0\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD") << true;
    QTest::newRow("byte after a 4-byte character")
        << QByteArray("\xf0\x9f\x98\x80\x80") << QStringLiteral("\U0001F600\uFFFD") << true;
    // A zero byte is valid UTF-8, so kept is false, but it reads as U+2400.
    QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QStringLiteral("a\u2400b") << false;
    // Each line break reads as a control picture, including CR LF as a pair, NEL, U+2028 and
    // U+2029: CR as U+240D and the rest as U+2424.
    QTest::newRow("line breaks") << QByteArray("a\nb\r\n\xc2\x85\xe2\x80\xa8\xe2\x80\xa9")
                                 << QStringLiteral("a\u2424b\u240D\u2424\u2424\u2424\u2424")
                                 << false;
    QTest::newRow("other controls") << QByteArray("\t\x1b[1m\x7f\x1f")
                                    << QStringLiteral("\u2409\u241B[1m\u2421\u241F") << false;
    QTest::newRow("control and kept byte")
        << QByteArray("\n\xff") << QStringLiteral("\u2424\uFFFD") << true;
}

void TestByteText::bytesComeBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readable);
    QFETCH(bool, kept);
    const QString text = DecodeBytes(bytes);
    // The round trip must give back the very same bytes, whatever they were.
    QCOMPARE(EncodeBytes(text), bytes);
    QCOMPARE(ReadableText(text), readable);
    QCOMPARE(HasKeptBytes(text), kept);
    // Only for valid UTF-8 must the decoded text match Qt's decoder; with kept bytes it may
    // differ.
    if (!kept)
        QCOMPARE(text, QString::fromUtf8(bytes));
}

void TestByteText::everyByteComesBack()
{
    QByteArray all;
    // Pairs every byte value with the 16 second bytes 0, 17, …, 255, so each lead byte meets a
    // zero, bytes in the continuation range and high bytes. That makes 4096 pairs, or 8192 bytes.
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; j += 17)
            all.append(char(i)).append(char(j));
    QCOMPARE(EncodeBytes(DecodeBytes(all)), all);
}

KORVEX_TEST_MAIN(TestByteText)
#include "tst_bytetext.moc"
