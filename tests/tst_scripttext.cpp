// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/ScriptText.h"
#include "text/Windows1252.h"

#include <QTest>

using namespace korvex;

// Checks how DecodeScript turns a script file's bytes into UTF-8 text plus a detected encoding and
// line end, and how EncodeScript writes such text back. Each data function builds rows of input
// bytes and expected results, and its paired slot fetches a row, decodes it and compares; the
// metatype declarations let ScriptEncoding and LineEnd sit in QTest columns. decodeAndEncode also
// requires that encoding the decoded text with the detected encoding gives the exact original
// bytes. UTF-16 input must come out as UTF-8 without a mark, and saving as ScriptEncoding::Latin1
// follows the Windows-1252 table and gives no value for characters the page lacks.
Q_DECLARE_METATYPE(korvex::ScriptEncoding)
Q_DECLARE_METATYPE(korvex::LineEnd)

class TestScriptText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodeAndEncode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ScriptEncoding>("encoding");
        QTest::addColumn<LineEnd>("lineEnd");
        QTest::addColumn<QString>("text");

        const struct {
            const char* name;
            const char* bytes;
            ScriptEncoding encoding;
            const char* text;
        } bodies[] = {
            {"ascii", "BEGIN { print 1 }", ScriptEncoding::Utf8, "BEGIN { print 1 }"},
            {"utf-8", "print \"\xC3\xA4\xE2\x82\xAC\"", ScriptEncoding::Utf8, "print \"ä€\""},
            {"utf-8 mark", "\xEF\xBB\xBFprint \"\xC3\xA4\"", ScriptEncoding::Utf8Bom,
             "print \"ä\""},
            {"1252", "print \"\xE4\x80\x81\x9F\"", ScriptEncoding::Latin1, "print \"ä€\u0081Ÿ\""},
        };
        const struct {
            const char* name;
            const char* bytes;
            LineEnd lineEnd;
        } ends[] = {
            {"CR LF", "\r\n", LineEnd::CrLf},
            {"LF", "\n", LineEnd::Lf},
            {"CR", "\r", LineEnd::Cr},
        };
        // Four bodies times three line ends give 12 rows; "utf-8 mark, LF", for example, is the
        // mark, the body, then "\n# end\n{ x }\n". The expected text holds the line ends exactly
        // as read, so decoding never rewrites CR or CR LF into another form.
        for (const auto& b : bodies) {
            for (const auto& e : ends) {
                const QByteArray bytes =
                    QByteArray(b.bytes) + e.bytes + "# end" + e.bytes + "{ x }" + e.bytes;
                QString text = QString::fromUtf8(b.text) + QString::fromLatin1(e.bytes) +
                               QStringLiteral("# end") + QString::fromLatin1(e.bytes) +
                               QStringLiteral("{ x }") + QString::fromLatin1(e.bytes);
                QTest::addRow("%s, %s", b.name, e.name) << bytes << b.encoding << e.lineEnd << text;
            }
        }
        // A file without any line end reports LF.
        QTest::addRow("no line end")
            << QByteArray("x") << ScriptEncoding::Utf8 << LineEnd::Lf << QStringLiteral("x");
        QTest::addRow("empty") << QByteArray() << ScriptEncoding::Utf8 << LineEnd::Lf << QString();
        // Only the mark gives Utf8Bom with empty text, and encoding that text must give the mark
        // back alone.
        QTest::addRow("only the mark")
            << QByteArray("\xEF\xBB\xBF") << ScriptEncoding::Utf8Bom << LineEnd::Lf << QString();
        // One invalid UTF-8 sequence anywhere makes the whole file read as ScriptEncoding::Latin1,
        // each byte through the Windows-1252 table, as the expected texts show.
        QTest::addRow("overlong form is no UTF-8")
            << QByteArray("\xC0\xAF") << ScriptEncoding::Latin1 << LineEnd::Lf
            << QStringLiteral("À¯");
        QTest::addRow("cut sequence is no UTF-8")
            << QByteArray("a\xE2\x82") << ScriptEncoding::Latin1 << LineEnd::Lf
            << QStringLiteral("aâ‚");
        QTest::addRow("surrogate is no UTF-8")
            << QByteArray("\xED\xA0\x80") << ScriptEncoding::Latin1 << LineEnd::Lf
            << QStringLiteral("í\u00A0€");
        // A zero byte is valid UTF-8 and is kept; the explicit length 4 is needed because a C
        // string would end at it.
        QTest::addRow("zero byte kept") << QByteArray("a\0b\n", 4) << ScriptEncoding::Utf8
                                        << LineEnd::Lf << QString::fromUtf8("a\0b\n", 4);
    }

    // What a file reads as, and that writing it back without an edit gives the same bytes.
    void decodeAndEncode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ScriptEncoding, encoding);
        QFETCH(LineEnd, lineEnd);
        QFETCH(QString, text);

        const DecodedScript script = DecodeScript(bytes);
        QCOMPARE(script.encoding, encoding);
        QCOMPARE(script.lineEnd, lineEnd);
        QCOMPARE(QString::fromUtf8(script.utf8), text);
        // The Utf8Bom rows pass only if EncodeScript puts the mark back in front.
        QCOMPARE(EncodeScript(script.utf8, script.encoding), std::optional<QByteArray>(bytes));
    }

    void utf16_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<LineEnd>("lineEnd");
        const QString text = QStringLiteral("a€\r\n\U0001F600");
        // The explicit length 14 keeps the zero bytes: 2 for the mark plus 12 for six UTF-16
        // units, namely a, €, CR, LF and the two halves of the surrogate pair.
        const QByteArray little("\xFF\xFE"
                                "a\0\xAC\x20\r\0\n\0\x3D\xD8\x00\xDE",
                                14);
        QTest::addRow("little endian") << little << text << LineEnd::CrLf;
        QTest::addRow("big endian") << QByteArray("\xFE\xFF"
                                                  "\0a\x20\xAC\0\r\0\n\xD8\x3D\xDE\x00",
                                                  14)
                                    << text << LineEnd::CrLf;
        // Nothing of the file goes unseen.
        QTest::addRow("odd length") << little + 'x' << text + QChar(0xFFFD) << LineEnd::CrLf;
        // A single byte after the mark gives one U+FFFD and, with no line end at all, LF.
        QTest::addRow("one byte after the mark")
            << QByteArray("\xFF\xFE#") << QStringLiteral("\uFFFD") << LineEnd::Lf;
        // Only the first mark is taken as the mark; the second stays in the text as U+FEFF.
        QTest::addRow("mark twice")
            << QByteArray("\xFF\xFE", 2) + little << QChar(0xFEFF) + text << LineEnd::CrLf;
    }

    // UTF-16 is read and then kept as UTF-8 without a mark, which every interpreter reads.
    void utf16()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(LineEnd, lineEnd);
        const DecodedScript script = DecodeScript(bytes);
        QCOMPARE(script.encoding, ScriptEncoding::Utf8);
        QCOMPARE(script.lineEnd, lineEnd);
        // QString::fromUtf8 would drop a leading U+FEFF.
        QCOMPARE(script.utf8, text.toUtf8());
        // Writing the decoded text back as plain UTF-8 gives it without a mark.
        QCOMPARE(EncodeScript(script.utf8, ScriptEncoding::Utf8),
                 std::optional<QByteArray>(text.toUtf8()));
    }

    void latin1Save_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QByteArray>>("bytes");
        QTest::addRow("euro fits")
            << QStringLiteral("a € ä") << std::optional<QByteArray>("a \x80 \xE4");
        // A character off the page gives an empty optional rather than a lossy encoding.
        QTest::addRow("omega does not") << QStringLiteral("a Ω") << std::optional<QByteArray>();
        QTest::addRow("beyond the basic plane does not")
            << QStringLiteral("\U0001F600") << std::optional<QByteArray>();
        // FromWindows1252 of every byte 0 to 255 builds a 256-character string that must encode
        // back to those bytes in the same order, so the table and its reverse agree on every code.
        QTest::addRow("every code of the page") << [] {
            QString all;
            for (int b = 0; b < 256; ++b)
                all.append(QChar(FromWindows1252(static_cast<unsigned char>(b))));
            return all;
        }() << std::optional<QByteArray>([] {
            QByteArray all(256, '\0');
            for (int b = 0; b < 256; ++b)
                all[b] = static_cast<char>(b);
            return all;
        }());
    }

    void latin1Save()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QByteArray>, bytes);
        QCOMPARE(EncodeScript(text.toUtf8(), ScriptEncoding::Latin1), bytes);
    }
};

QTEST_GUILESS_MAIN(TestScriptText)
#include "tst_scripttext.moc"
