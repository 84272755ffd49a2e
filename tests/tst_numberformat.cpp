// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/NumberFormat.h"

#include "testutil.h"

using namespace korvex;

namespace {

// Values are carried through the int column "notation" of the data tables and turned back into
// parser functions by ParsersOf.
enum Notation { Hex, Octal, Binary };

// Pairs the two entry points of one notation: tryParse reports failure through its return value,
// while parse throws ConvertError, as parseErrors expects.
struct Parsers {
    bool (*tryParse)(const QString&, qint64&);
    qint64 (*parse)(const QString&);
};

// Any value other than Octal or Binary falls to the default branch, so Hex and any unknown number
// both give the hex pair.
Parsers ParsersOf(int notation)
{
    switch (notation) {
    case Octal:
        return {TryOctToInt64, OctToInt64};
    case Binary:
        return {TryBinToInt64, BinToInt64};
    default:
        return {TryHexToInt64, HexToInt64};
    }
}

} // namespace

// Each *_data slot fills a table, and QTest runs the matching slot once per row, reading the row's
// columns with QFETCH.
class TestNumberFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void padAndGroup_data();
    void padAndGroup();
    void decimal_data();
    void decimal();
    void radix_data();
    void radix();
    void tryParse_data();
    void tryParse();
    void parseErrors_data();
    void parseErrors();
    void parseValues();
};

// The conversions run while the table is built, so each row already holds the result in "got" and
// padAndGroup only compares it.
void TestNumberFormat::padAndGroup_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pad") << PadLeftChar(QStringLiteral("7"), u'0', 3) << QStringLiteral("007");
    // A width smaller than the text leaves it unchanged, so padding never shortens a number.
    QTest::newRow("pad never cuts")
        << PadLeftChar(QStringLiteral("1234"), u'0', 2) << QStringLiteral("1234");
    // Groups are counted from the right, so a short leading group takes the remainder: "1234567"
    // in threes is "1", "234", "567".
    QTest::newRow("group 3") << GroupChars(QStringLiteral("1234567"), 3)
                             << QStringLiteral("1 234 567");
    QTest::newRow("group 4") << GroupChars(QStringLiteral("DEADBEEF"), 4)
                             << QStringLiteral("DEAD BEEF");
    // The minus sign counts as a character: "-123456" has seven characters, so "-" forms a group
    // of its own.
    QTest::newRow("sign counts") << GroupChars(QStringLiteral("-123456"), 3)
                                 << QStringLiteral("- 123 456");
    // With six characters, "-12345" groups as "-12" and "345", so the sign shares the leading
    // group.
    QTest::newRow("sign in group")
        << GroupChars(QStringLiteral("-12345"), 3) << QStringLiteral("-12 345");
    // A group size of 0 turns grouping off.
    QTest::newRow("group 0") << GroupChars(QStringLiteral("123456"), 0) << QStringLiteral("123456");
    // When the length equals the group size there is one group and no separator.
    QTest::newRow("exact group") << GroupChars(QStringLiteral("123"), 3) << QStringLiteral("123");
}

void TestNumberFormat::padAndGroup()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

// IntToDecStr pads with blanks and IntToZeroStr with zeros; neither ever cuts digits when the
// width is too small.
void TestNumberFormat::decimal_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    QTest::newRow("width 5") << IntToDecStr(42, 5) << QStringLiteral("   42");
    QTest::newRow("width 1") << IntToDecStr(42, 1) << QStringLiteral("42");
    QTest::newRow("width 0 negative") << IntToDecStr(-42, 0) << QStringLiteral("-42");
    QTest::newRow("zero 3") << IntToZeroStr(7, 3) << QStringLiteral("007");
    QTest::newRow("zero not cut") << IntToZeroStr(1234, 3) << QStringLiteral("1234");
    QTest::newRow("zero 2") << IntToZeroStr(5, 2) << QStringLiteral("05");
    QTest::newRow("zero 2 long") << IntToZeroStr(123, 2) << QStringLiteral("123");
    // The zeros go after the sign and the width counts digits only: -5 at width 2 gives "05" and
    // then "-05".
    QTest::newRow("zero negative") << IntToZeroStr(-5, 2) << QStringLiteral("-05");
    // The lowest qint64 has no positive counterpart, yet all 19 digits come out with their sign.
    QTest::newRow("zero lowest") << IntToZeroStr(std::numeric_limits<qint64>::min(), 2)
                                 << QStringLiteral("-9223372036854775808");
    QTest::newRow("key App100") << IntToZeroStr(100, 2) << QStringLiteral("100");
    QTest::newRow("key File1000") << IntToZeroStr(1000, 3) << QStringLiteral("1000");
    // IntToDecStrEx pads to the width before grouping: 1234 at width 6 is "001234", and grouped in
    // threes that is "001 234".
    QTest::newRow("ex zero-padded") << IntToDecStrEx(1234, 6, 3, true) << QStringLiteral("001 234");
    // With blanks the padded text "  1234" groups from the right as "  1" and "234".
    QTest::newRow("ex blank-padded")
        << IntToDecStrEx(1234, 6, 3, false) << QStringLiteral("  1 234");
}

void TestNumberFormat::decimal()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

// The second argument is the minimum digit count and the third the group size, with 0 for no
// grouping: 255 at four digits is "00FF", and grouped in twos that is "00 FF".
void TestNumberFormat::radix_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    QTest::newRow("hex 255") << IntToHexStr(255, 4, 2) << QStringLiteral("00 FF");
    // Zero still yields one digit, even with a width of 0.
    QTest::newRow("hex 0") << IntToHexStr(0, 0, 0) << QStringLiteral("0");
    QTest::newRow("hex max") << IntToHexStr(0xFFFFFFFFu, 0, 4) << QStringLiteral("FFFF FFFF");
    QTest::newRow("oct 8") << IntToOctStr(8, 1, 0) << QStringLiteral("10");
    QTest::newRow("oct 0") << IntToOctStr(0, 0, 0) << QStringLiteral("0");
    // 0xFFFFFFFF takes eleven octal digits, the first being 3 because 32 bits do not divide into
    // threes.
    QTest::newRow("oct max") << IntToOctStr(0xFFFFFFFFu, 0, 0) << QStringLiteral("37777777777");
    QTest::newRow("bin 5") << IntToBinStr(5, 8, 4) << QStringLiteral("0000 0101");
    QTest::newRow("bin 0") << IntToBinStr(0, 0, 0) << QStringLiteral("0");
    // The top bit of 32 gives a 1 followed by 31 zeros, 32 digits in all.
    QTest::newRow("bin top bit") << IntToBinStr(0x80000000u, 0, 0)
                                 << QStringLiteral("1") + QString(31, u'0');
}

void TestNumberFormat::radix()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

// Columns: the notation, the input, the expected return of tryParse, and the value expected in the
// out parameter, which is 0 whenever parsing fails.
void TestNumberFormat::tryParse_data()
{
    QTest::addColumn<int>("notation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    // The enum values are first copied into int constants, because QTest checks that each streamed
    // value has the column's type, and the column is int.
    const int hex = Hex;
    const int oct = Octal;
    const int bin = Binary;
    QTest::newRow("hex 1f") << hex << QStringLiteral("1f") << true << qint64(31);
    // A hex number may start with "-", then "$", and blanks may follow the "$"; digits are
    // accepted in either case.
    QTest::newRow("hex $1F") << hex << QStringLiteral("$1F") << true << qint64(31);
    QTest::newRow("hex -$1F") << hex << QStringLiteral("-$1F") << true << qint64(-31);
    QTest::newRow("hex -1f") << hex << QStringLiteral("-1f") << true << qint64(-31);
    QTest::newRow("hex $ 1F") << hex << QStringLiteral("$ 1F") << true << qint64(31);
    // Sixteen digits fill all 64 bits and are read in two's complement, so all ones gives -1; a
    // seventeenth digit makes the parse fail.
    QTest::newRow("hex 64 bits") << hex << QStringLiteral("FFFFFFFFFFFFFFFF") << true << qint64(-1);
    QTest::newRow("hex 65 bits") << hex << QStringLiteral("10000000000000000") << false
                                 << qint64(0);
    // Hex needs at least one digit, so an empty text, a lone sign, a lone "$" and a blank all
    // fail; "0x" prefixes and a doubled "$" are rejected too.
    QTest::newRow("hex empty") << hex << QString() << false << qint64(0);
    QTest::newRow("hex minus") << hex << QStringLiteral("-") << false << qint64(0);
    QTest::newRow("hex $") << hex << QStringLiteral("$") << false << qint64(0);
    QTest::newRow("hex blank") << hex << QStringLiteral(" ") << false << qint64(0);
    QTest::newRow("hex 0x1F") << hex << QStringLiteral("0x1F") << false << qint64(0);
    QTest::newRow("hex $0x1F") << hex << QStringLiteral("$0x1F") << false << qint64(0);
    QTest::newRow("hex 1G") << hex << QStringLiteral("1G") << false << qint64(0);
    QTest::newRow("hex two $") << hex << QStringLiteral("$$1") << false << qint64(0);
    // Octal uses "%" as its prefix, and blanks may appear between digits, as in "-%1 7".
    QTest::newRow("oct %17") << oct << QStringLiteral("%17") << true << qint64(15);
    QTest::newRow("oct -17") << oct << QStringLiteral("-17") << true << qint64(-15);
    QTest::newRow("oct -%17") << oct << QStringLiteral("-%1 7") << true << qint64(-15);
    // Unlike hex, a prefix, a sign or blanks with no digits succeed as 0 in octal; only the empty
    // text fails.
    QTest::newRow("oct %") << oct << QStringLiteral("%") << true << qint64(0);
    QTest::newRow("oct -") << oct << QStringLiteral("-") << true << qint64(0);
    QTest::newRow("oct blanks") << oct << QStringLiteral("  ") << true << qint64(0);
    QTest::newRow("oct 8") << oct << QStringLiteral("8") << false << qint64(0);
    QTest::newRow("oct %9") << oct << QStringLiteral("%9") << false << qint64(0);
    QTest::newRow("oct a") << oct << QStringLiteral("a") << false << qint64(0);
    QTest::newRow("oct empty") << oct << QString() << false << qint64(0);
    // "2" followed by 21 zeros is 2 × 8^21 = 2^64, which wraps to 0 and is still reported as a
    // success.
    QTest::newRow("oct wraps") << oct << QStringLiteral("2") + QString(21, u'0') << true
                               << qint64(0);
    // Binary uses "!" as its prefix, skips blanks between digits, and like octal accepts a prefix
    // alone as 0.
    QTest::newRow("bin !1010") << bin << QStringLiteral("!1010") << true << qint64(10);
    QTest::newRow("bin blanks") << bin << QStringLiteral("1 0 1 0") << true << qint64(10);
    QTest::newRow("bin 102") << bin << QStringLiteral("102") << false << qint64(0);
    QTest::newRow("bin !") << bin << QStringLiteral("!") << true << qint64(0);
    QTest::newRow("bin empty") << bin << QString() << false << qint64(0);
    // "11" followed by 63 zeros is 2^64 + 2^63; it wraps to 2^63, which as a qint64 is the lowest
    // value.
    QTest::newRow("bin wraps") << bin << QStringLiteral("11") + QString(63, u'0') << true
                               << std::numeric_limits<qint64>::min();
}

void TestNumberFormat::tryParse()
{
    QFETCH(int, notation);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    // got starts as 12345, so the second comparison proves the call writes the out parameter on
    // every row, failures included.
    qint64 got = 12345;
    QCOMPARE(ParsersOf(notation).tryParse(text, got), ok);
    QCOMPARE(got, value);
}

// The message quotes the input exactly as passed, then adds " is not a valid <notation> value".
void TestNumberFormat::parseErrors_data()
{
    QTest::addColumn<int>("notation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("hex") << int(Hex) << QStringLiteral("xyz")
                         << QStringLiteral("xyz is not a valid hex value");
    // The blanks around " -$ G " are kept, which is why the message has two blanks before "is".
    QTest::newRow("hex as passed") << int(Hex) << QStringLiteral(" -$ G ")
                                   << QStringLiteral(" -$ G  is not a valid hex value");
    QTest::newRow("octal") << int(Octal) << QStringLiteral("%9")
                           << QStringLiteral("%9 is not a valid octal value");
    QTest::newRow("binary") << int(Binary) << QStringLiteral("102")
                            << QStringLiteral("102 is not a valid binary value");
}

void TestNumberFormat::parseErrors()
{
    QFETCH(int, notation);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // If parse returns instead of throwing, QFAIL ends the test; a ConvertError lands in the catch
    // block, which checks its text.
    try {
        ParsersOf(notation).parse(text);
        QFAIL("no ConvertError raised");
    } catch (const ConvertError& e) {
        QCOMPARE(e.message(), message);
    }
}

// The throwing parsers accept the same prefixes, signs and inner blanks as the try versions.
void TestNumberFormat::parseValues()
{
    QCOMPARE(HexToInt64(QStringLiteral("-$ff")), qint64(-255));
    QCOMPARE(OctToInt64(QStringLiteral("%777")), qint64(511));
    QCOMPARE(BinToInt64(QStringLiteral("!1 1")), qint64(3));
}

// The Q_OBJECT class is declared in this .cpp, so its moc output is included at the end of the
// file.
KORVEX_TEST_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
