// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testutil.h"
#include "theme/TextColours.h"

#include <QPalette>

using namespace korvex;

namespace {

// Every text colour against every background it is drawn on, with the least contrast asked;
// the pairs that fall short, with their ratio.
QStringList ShortPairs(const TextColours& c)
{
    const struct {
        const char* name;
        QColor text;
        QColor background;
    } pairs[] = {
        {"text on paper", c.text, c.paper},
        {"text on the marked line", c.text, c.markedLine},
        {"text on the caret line", c.text, c.caretLine},
        {"standard output on paper", c.accent, c.paper},
        {"standard output on a match", c.accent, c.match},
        {"error output on paper", c.error, c.paper},
        {"error output on a match", c.error, c.match},
        {"selected text", c.selectedText, c.selection},
        {"selected text out of focus", c.inactiveSelectedText, c.inactiveSelection},
        {"line numbers", c.lineNumber, c.margin},
    };
    QStringList shortPairs;
    for (const auto& p : pairs) {
        const double ratio = ContrastRatio(p.text, p.background);
        if (ratio < TextContrast)
            shortPairs.append(QStringLiteral("%1: %2").arg(QLatin1String(p.name)).arg(ratio));
    }
    return shortPairs;
}

// Hue in degrees, -1 for grey.
int Hue(const QColor& c) { return c.toHsl().hslHue(); }

} // namespace

class TestTextColours : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("equal colours")
            << QColor(0x3D, 0x3D, 0x3D) << QColor(0x3D, 0x3D, 0x3D) << 1.0;
        QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
        QTest::newRow("pure blue on white") << QColor(Qt::blue) << QColor(Qt::white) << 8.59;
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(Qt::blue) << 8.59;
        QTest::newRow("pure blue on qt6ct's darker base")
            << QColor(Qt::blue) << QColor(0x3D, 0x3D, 0x3D) << 1.26;
        QTest::newRow("pure red on qt6ct's darker base")
            << QColor(Qt::red) << QColor(0x3D, 0x3D, 0x3D) << 2.72;
    }

    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(ContrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(ContrastRatio(a, b))));
    }

    void readable_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("kept");
        QTest::newRow("dark blue on white is kept")
            << QColor(0x00, 0x00, 0x9F) << QColor(Qt::white) << true;
        QTest::newRow("pure red on white is darkened")
            << QColor(Qt::red) << QColor(Qt::white) << false;
        QTest::newRow("pure blue on dark grey is lightened")
            << QColor(Qt::blue) << QColor(0x3D, 0x3D, 0x3D) << false;
        QTest::newRow("light blue on middle grey is darkened")
            << QColor(0x8A, 0xB4, 0xF8) << QColor(0x7F, 0x7F, 0x7F) << false;
        QTest::newRow("dark green on near black is lightened")
            << QColor(0x00, 0x7F, 0x00) << QColor(0x1B, 0x1E, 0x20) << false;
    }

    // A colour that falls short is moved in its own hue just far enough: the contrast is
    // reached, by little more than asked, and no further.
    void readable()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, background);
        QFETCH(bool, kept);
        const QColor result = Readable(colour, {background});
        QVERIFY2(ContrastRatio(result, background) >= TextContrast,
                 qPrintable(result.name() + QString::number(ContrastRatio(result, background))));
        if (kept) {
            QCOMPARE(result, colour);
            return;
        }
        QVERIFY(ContrastRatio(result, background) < TextContrast + 0.3);
        QVERIFY2(std::abs(Hue(result) - Hue(colour)) <= 2,
                 qPrintable(result.name() + u' ' + colour.name()));
    }

    void readableOnSeveralBackgrounds()
    {
        const QColor paper(0x3D, 0x3D, 0x3D);
        const QColor tinted(0x64, 0x31, 0x31);
        const QColor result = Readable(QColor(0xA0, 0x10, 0x10), {paper, tinted});
        QVERIFY(ContrastRatio(result, paper) >= TextContrast);
        QVERIFY(ContrastRatio(result, tinted) >= TextContrast);
    }

    void everyPairIsReadable_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Fusion light") << "light" << false;
        QTest::newRow("qt6ct darker") << "darker" << true;
        QTest::newRow("Breeze Dark") << "breeze dark" << true;
        // Middle grey is just below half lightness: the dark set, moved to read on it.
        QTest::newRow("qt6ct dusk") << "dusk" << true;
    }

    // Standard output stays blue-ish and error output red-ish in every set, each readable on
    // every background it is drawn on.
    void everyPairIsReadable()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, dark);
        const QPalette palette = test::SchemePalette(scheme);
        const TextColours c = TextColoursFor(palette);
        QCOMPARE(c.dark, dark);
        QCOMPARE(c.paper, palette.color(QPalette::Base));
        QCOMPARE(ShortPairs(c).join(u','), QString());
        QVERIFY2(Hue(c.accent) >= 200 && Hue(c.accent) <= 250, qPrintable(c.accent.name()));
        QVERIFY2(Hue(c.error) <= 15 || Hue(c.error) >= 345, qPrintable(c.error.name()));
        QVERIFY(c.markedLine != c.paper);
        QVERIFY(c.match != c.paper);
    }

    // On white paper the light set keeps blue as it was and takes a red darker than pure red.
    void lightSetOnWhite()
    {
        const TextColours c = TextColoursFor(test::SchemePalette(QStringLiteral("light")));
        QCOMPARE(c.accent, QColor(Qt::blue));
        QVERIFY(c.error.red() < 255 && c.error.green() == 0 && c.error.blue() == 0);
        QCOMPARE(c.text, QColor(Qt::black));
    }

    void tokens_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("lighter");
        QTest::newRow("light palette") << "light" << false;
        QTest::newRow("dark palette") << "darker" << true;
    }

    // A highlighter's colour for white paper keeps its hue; on dark paper it becomes light,
    // and a tint of white paper becomes the same tint of the palette's paper.
    void tokens()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, lighter);
        const TextColours c = TextColoursFor(test::SchemePalette(scheme));
        for (const QColor& forWhite : {QColor(0x00, 0x7F, 0x00), QColor(0x00, 0x00, 0x9F),
                                       QColor(0xA0, 0x10, 0x10), QColor(0x7F, 0x7F, 0x00)}) {
            const QColor token = c.token(forWhite, c.paper);
            QVERIFY2(std::abs(Hue(token) - Hue(forWhite)) <= 2, qPrintable(token.name()));
            QCOMPARE(token.lightnessF() > forWhite.lightnessF(), lighter);
            QVERIFY(ContrastRatio(token, c.paper) >= TextContrast);
            QVERIFY(ContrastRatio(token, c.markedLine) >= TextContrast);
        }
        QCOMPARE(c.tint(Qt::white), c.paper);
        const QColor tinted = c.tint(QColor(0xFF, 0xFF, 0xE0));
        QCOMPARE(tinted.red(), c.paper.red());
        QCOMPARE(tinted.blue(), c.paper.blue() - 0x1F);
    }
};

KORVEX_TEST_MAIN(TestTextColours)
#include "tst_textcolours.moc"
