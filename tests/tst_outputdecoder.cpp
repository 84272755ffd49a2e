// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/OutputDecoder.h"
#include "testutil.h"

using namespace korvex;

namespace {

// Runs one decoder over the chunks in order into one buffer; finish then writes out whatever is
// still held back, such as an unfinished sequence at the end.
QByteArray Decoded(const QList<QByteArray>& chunks)
{
    OutputDecoder decoder;
    QByteArray text;
    for (const QByteArray& chunk : chunks)
        decoder.decode(chunk, text);
    decoder.finish(text);
    return text;
}

} // namespace

class TestOutputDecoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void joinsSplitCharacters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two-byte character") << QByteArray("a\xC3\xA4z") << QStringLiteral("aäz");
        QTest::newRow("three-byte character")
            << QByteArray("a\xE2\x9C\x93z") << QStringLiteral("a✓z");
        QTest::newRow("four-byte character")
            << QByteArray("a\xF0\x9F\x98\x80z") << QStringLiteral("a😀z");
        // Only a CR directly before an LF is dropped: CR CR LF keeps one CR, and a lone CR at the
        // end stays.
        QTest::newRow("CR LF") << QByteArray("a\r\nz") << QStringLiteral("a\nz");
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nz") << QStringLiteral("a\r\nz");
        QTest::newRow("lone CR at the end") << QByteArray("a\r") << QStringLiteral("a\r");
        // Input that is not valid UTF-8 is decoded one character per byte, as the expected strings
        // show, including the bytes of a broken or unfinished sequence.
        QTest::newRow("broken sequence") << QByteArray("\xE1\x84X") << QStringLiteral("ßäX");
        QTest::newRow("unfinished sequence at the end")
            << QByteArray("ab\xE1\x84") << QStringLiteral("abßä");
        QTest::newRow("console bytes") << QByteArray("\x84 \x94 \x15") << QStringLiteral("ä ö §");
        // A zero byte comes out as U+2400, the control picture for NUL.
        QTest::newRow("zero bytes") << QByteArray("a\0b\0", 4) << QStringLiteral("a\u2400b\u2400");
        QTest::newRow("long plain text") << QByteArray("0123456789abcdef0123456789\n")
                                         << QStringLiteral("0123456789abcdef0123456789\n");
        // Next to a zero byte, 0x15 still comes out as §, as in the console row.
        QTest::newRow("zero byte and section sign")
            << QByteArray("a\0\x15z", 4) << QStringLiteral("a\u2400§z");
        QTest::newRow("valid text among plain words")
            << QByteArray("abcdefgh\xC3\xA4ijklmnop\xF0\x9F\x98\x80qrstuvwx")
            << QStringLiteral("abcdefghäijklmnop😀qrstuvwx");
    }

    // Every way of cutting the bytes into two or three chunks gives the same UTF-8 text; valid
    // UTF-8 comes out as it went in.
    void joinsSplitCharacters()
    {
        // The whole input is checked first, then every cut at i ≤ j, so chunks may be empty; a
        // 5-byte input gives 6 × 7 / 2 = 21 cuts.
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const QByteArray utf8 = expected.toUtf8();
        QCOMPARE(Decoded({bytes}), utf8);
        for (qsizetype i = 0; i <= bytes.size(); ++i) {
            for (qsizetype j = i; j <= bytes.size(); ++j) {
                QCOMPARE(Decoded({bytes.left(i), bytes.mid(i, j - i), bytes.mid(j)}), utf8);
            }
        }
    }
};

KORVEX_TEST_MAIN(TestOutputDecoder)
#include "tst_outputdecoder.moc"
