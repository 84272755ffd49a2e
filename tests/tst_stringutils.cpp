// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/StringUtils.h"

#include "testutil.h"

using namespace korvex;

class TestStringUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void consoleTableRows_data();
    void consoleTableRows();
    void consoleLowBytes();
    void consoleExample();
    void removeSpaces();
    void repeatChar_data();
    void repeatChar();
    void replaceChar();
    void cutToken_data();
    void cutToken();
    void cutQuotedToken_data();
    void cutQuotedToken();
    void quoteIfNeeded_data();
    void quoteIfNeeded();
    void isAbbreviation_data();
    void isAbbreviation();
    void cutOptionName_data();
    void cutOptionName();
    void formatText_data();
    void formatText();
};

// Each row covers 16 consecutive bytes from 0x80 plus 16 times the row, so the eight rows cover
// 0x80 to 0xFF; the row tag is its first byte in hex.
void TestStringUtils::consoleTableRows_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<QByteArray>("expected");
    // The published table, one row of 16 bytes each.
    const char* rows[] = {
        "C7FCE9E2E4E0E5E7EAEBE9E8EFEEC4C5", "C9E6C6F4F6F2FBF9FFD6DCA2A3A52020",
        "E1EDF3FAF1D1616FBF20ACBDBCA1ABBB", "202020A6202020202020202020202020",
        "20202020AD2020202020202020202020", "20202020202020202020202020202020",
        "20DFB6202020B5202020202020202020", "20B120202020F720B020B720B3B22020",
    };
    for (int row = 0; row < 8; ++row) {
        const int first = 0x80 + row * 16;
        QTest::addRow("%X", first) << first << QByteArray::fromHex(rows[row]);
    }
}

void TestStringUtils::consoleTableRows()
{
    QFETCH(int, first);
    QFETCH(QByteArray, expected);
    QByteArray in;
    for (int b = first; b < first + 16; ++b)
        in.append(static_cast<char>(b));
    // Comparing spaced hex text makes a failure show which byte differs.
    QCOMPARE(ConsoleToAnsi(in).toHex(' ').toUpper(), expected.toHex(' ').toUpper());
}

void TestStringUtils::consoleLowBytes()
{
    QByteArray in;
    for (int b = 0; b < 0x80; ++b)
        in.append(static_cast<char>(b));
    QByteArray expected = in;
    // Every byte below 0x80 passes through unchanged except 0x15.
    expected[0x15] = static_cast<char>(0xA7);
    QCOMPARE(ConsoleToAnsi(in), expected);
}

void TestStringUtils::consoleExample()
{
    // A short sample mixes low bytes and table bytes; empty input gives empty output.
    QCOMPARE(ConsoleToAnsi(QByteArray::fromHex("154184C97F")), QByteArray::fromHex("A741E4207F"));
    QCOMPARE(ConsoleToAnsi(QByteArray()), QByteArray());
}

void TestStringUtils::removeSpaces()
{
    // Only blank characters are removed; the tab and newline stay.
    QCOMPARE(RemoveSpaces(QStringLiteral(" 1 2\t3 \n")), QStringLiteral("12\t3\n"));
    QCOMPARE(RemoveSpaces(QString()), QString());
}

void TestStringUtils::repeatChar_data()
{
    QTest::addColumn<QChar>("c");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QChar(u'x') << 0 << QString();
    QTest::newRow("three") << QChar(u'-') << 3 << QStringLiteral("---");
    QTest::newRow("most") << QChar(u'\u00e4') << 255 << QString(255, u'\u00e4');
}

void TestStringUtils::repeatChar()
{
    QFETCH(QChar, c);
    QFETCH(int, n);
    QFETCH(QString, expected);
    // The count is passed as quint8, so 255 is the largest count tested, and 0 gives an empty
    // string.
    QCOMPARE(RepeatChar(c, static_cast<quint8>(n)), expected);
}

void TestStringUtils::replaceChar()
{
    // Every '#' is replaced, not just the first; text without one comes back unchanged.
    QCOMPARE(ReplaceChar(QStringLiteral("#/a b/m.pdf#,#x"), u'#', u'"'),
             QStringLiteral("\"/a b/m.pdf\",\"x"));
    QCOMPARE(ReplaceChar(QStringLiteral("abc"), u'#', u'"'), QStringLiteral("abc"));
}

void TestStringUtils::cutToken_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("tokens");
    // Tokens are cut until the list is empty; the loop runs at least once.
    QTest::newRow("single") << QStringLiteral("awk") << QStringList{QStringLiteral("awk")};
    QTest::newRow("empty") << QString() << QStringList{QString()};
    QTest::newRow("blank kept") << QStringLiteral("a, b")
                                << QStringList{QStringLiteral("a"), QStringLiteral(" b")};
    QTest::newRow("trailing separator") << QStringLiteral("a,") << QStringList{QStringLiteral("a")};
    QTest::newRow("two separators")
        << QStringLiteral("a,,b")
        << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    QTest::newRow("leading separator")
        << QStringLiteral(",a") << QStringList{QString(), QStringLiteral("a")};
}

void TestStringUtils::cutToken()
{
    QFETCH(QString, list);
    QFETCH(QStringList, tokens);
    QStringList got;
    // A do-while, so an empty list still yields one empty token.
    do
        got.append(CutToken(list, u','));
    while (!list.isEmpty());
    QCOMPARE(got, tokens);
}

void TestStringUtils::cutQuotedToken_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QChar>("sep");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("rest");
    const QChar blank = u' ';
    // Leading blanks and control characters are skipped; a quoted token loses its quotes, a
    // doubled quote inside becomes one quote, and the separator inside quotes does not split the
    // token.
    QTest::newRow("leading blanks") << QStringLiteral("   /bin/x.awk %1") << blank
                                    << QStringLiteral("/bin/x.awk") << QStringLiteral("%1");
    QTest::newRow("leading control") << QStringLiteral("\t\r\nabc def") << blank
                                     << QStringLiteral("abc") << QStringLiteral("def");
    QTest::newRow("quoted path") << QStringLiteral("\"/my files/x.awk\" \"%1\"") << blank
                                 << QStringLiteral("/my files/x.awk") << QStringLiteral("\"%1\"");
    QTest::newRow("empty quotes") << QStringLiteral("\"\"") << blank << QString() << QString();
    QTest::newRow("empty quotes then more")
        << QStringLiteral("\"\" b") << blank << QString() << QStringLiteral("b");
    QTest::newRow("only blanks") << QStringLiteral("   ") << blank << QString() << QString();
    QTest::newRow("empty") << QString() << blank << QString() << QString();
    QTest::newRow("doubled quote") << QStringLiteral("\"a\"\"b c\" d") << blank
                                   << QStringLiteral("a\"b c") << QStringLiteral("d");
    // Empty quotes followed directly by a non-separator character are treated as an unquoted
    // token.
    QTest::newRow("empty quotes and more")
        << QStringLiteral("\"\"x y") << blank << QStringLiteral("\"\"x") << QStringLiteral("y");
    // Text between the closing quote and the separator is dropped, and blanks there are skipped,
    // as in the row with "  ,c".
    QTest::newRow("text after closing quote dropped")
        << QStringLiteral("\"a\"b c") << blank << QStringLiteral("a") << QStringLiteral("c");
    QTest::newRow("ends in doubled quote")
        << QStringLiteral("\"ab\"\"") << blank << QStringLiteral("ab\"") << QString();
    // Without a closing quote the whole remaining text, opening quote and blank included, is the
    // token, except for the two-character case below, which gives an empty token.
    QTest::newRow("no closing quote")
        << QStringLiteral("\"open x") << blank << QStringLiteral("\"open x") << QString();
    QTest::newRow("two characters") << QStringLiteral("\"a") << blank << QString() << QString();
    QTest::newRow("empty quotes, separator")
        << QStringLiteral("\"\",b") << QChar(u',') << QString() << QStringLiteral("b");
    QTest::newRow("three characters")
        << QStringLiteral("\"a\",b") << QChar(u',') << QStringLiteral("a") << QStringLiteral("b");
    QTest::newRow("blanks before separator") << QStringLiteral("\"a b\"  ,c") << QChar(u',')
                                             << QStringLiteral("a b") << QStringLiteral("c");
    // An unquoted token keeps its trailing blank before the separator.
    QTest::newRow("unquoted keeps trailing blank")
        << QStringLiteral("abc ,x") << QChar(u',') << QStringLiteral("abc ") << QStringLiteral("x");
    QTest::newRow("separator inside quotes") << QStringLiteral("\"a,b\",c") << QChar(u',')
                                             << QStringLiteral("a,b") << QStringLiteral("c");
}

void TestStringUtils::cutQuotedToken()
{
    QFETCH(QString, s);
    QFETCH(QChar, sep);
    QFETCH(QString, token);
    QFETCH(QString, rest);
    // s is changed in place and must hold the text after the separator.
    QCOMPARE(CutQuotedToken(s, sep, u'"'), token);
    QCOMPARE(s, rest);
}

void TestStringUtils::quoteIfNeeded_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("expected");
    const QString blank = QStringLiteral(" ");
    // Quotes are added when s contains any character of chars, and inner quotes are then doubled;
    // an empty chars list quotes every non-empty string, while an empty s always stays empty.
    QTest::newRow("no blank") << QStringLiteral("/a/b.txt") << blank << QStringLiteral("/a/b.txt");
    QTest::newRow("blank") << QStringLiteral("/my files/b.txt") << blank
                           << QStringLiteral("\"/my files/b.txt\"");
    QTest::newRow("empty path") << QString() << blank << QString();
    QTest::newRow("empty list quotes always")
        << QStringLiteral("abc") << QString() << QStringLiteral("\"abc\"");
    QTest::newRow("empty path, empty list") << QString() << QString() << QString();
    QTest::newRow("inner quote doubled")
        << QStringLiteral("a\"b c") << blank << QStringLiteral("\"a\"\"b c\"");
    QTest::newRow("second character of list")
        << QStringLiteral("a;b") << QStringLiteral(" ;") << QStringLiteral("\"a;b\"");
}

void TestStringUtils::quoteIfNeeded()
{
    QFETCH(QString, s);
    QFETCH(QString, chars);
    QFETCH(QString, expected);
    QCOMPARE(QuoteIfNeeded(s, chars), expected);
}

void TestStringUtils::isAbbreviation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("expected");
    // True when text matches the start of keyword ignoring case, also for non-ASCII letters; empty
    // text counts as an abbreviation, and longer text never does.
    QTest::newRow("capitals") << QStringLiteral("LA") << QStringLiteral("lang") << true;
    QTest::newRow("longer") << QStringLiteral("langs") << QStringLiteral("lang") << false;
    QTest::newRow("empty") << QString() << QStringLiteral("ini") << true;
    QTest::newRow("whole") << QStringLiteral("lang") << QStringLiteral("lang") << true;
    QTest::newRow("other") << QStringLiteral("lx") << QStringLiteral("lang") << false;
    QTest::newRow("umlaut") << QStringLiteral("\u00c4B") << QStringLiteral("\u00e4bc") << true;
}

void TestStringUtils::isAbbreviation()
{
    QFETCH(QString, text);
    QFETCH(QString, keyword);
    QFETCH(bool, expected);
    QCOMPARE(IsAbbreviation(text, keyword), expected);
}

void TestStringUtils::cutOptionName_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("rest");
    // The name before the first colon must be an abbreviation of "lang"; on success s becomes the
    // text after that colon, otherwise s is left untouched, and an empty name is accepted like
    // empty text.
    QTest::newRow("abbreviated") << QStringLiteral("la:de") << true << QStringLiteral("de");
    QTest::newRow("too long") << QStringLiteral("language:de") << false
                              << QStringLiteral("language:de");
    QTest::newRow("no colon") << QStringLiteral("de") << false << QStringLiteral("de");
    QTest::newRow("first colon") << QStringLiteral("LANG:c:/x") << true << QStringLiteral("c:/x");
    QTest::newRow("empty name") << QStringLiteral(":x") << true << QStringLiteral("x");
}

void TestStringUtils::cutOptionName()
{
    QFETCH(QString, s);
    QFETCH(bool, expected);
    QFETCH(QString, rest);
    QCOMPARE(CutOptionName(s, QStringLiteral("lang")), expected);
    QCOMPARE(s, rest);
}

void TestStringUtils::formatText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");
    // %s, %u and %d each take the next value in order as text, and "%%" gives one '%'.
    QTest::newRow("string") << QStringLiteral("Unable to write to %s")
                            << QStringList{QStringLiteral("/x/korvex.ini")}
                            << QStringLiteral("Unable to write to /x/korvex.ini");
    QTest::newRow("in order") << QStringLiteral("%u of %d: %s")
                              << QStringList{QStringLiteral("1"), QStringLiteral("-2"),
                                             QStringLiteral("x")}
                              << QStringLiteral("1 of -2: x");
    // Inserted values are not scanned again, so a value of "%s" stays literal.
    QTest::newRow("percent") << QStringLiteral("100%% %s") << QStringList{QStringLiteral("%s")}
                             << QStringLiteral("100% %s");
    // With too few values the rest of the placeholders stay as written; unknown conversions and a
    // lone trailing '%' are copied unchanged.
    QTest::newRow("too few values")
        << QStringLiteral("%s and %s") << QStringList{QStringLiteral("a")}
        << QStringLiteral("a and %s");
    QTest::newRow("unknown and trailing")
        << QStringLiteral("%x %") << QStringList{} << QStringLiteral("%x %");
}

void TestStringUtils::formatText()
{
    QFETCH(QString, format);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    QCOMPARE(FormatText(format, values), expected);
}

KORVEX_TEST_MAIN(TestStringUtils)
#include "tst_stringutils.moc"
