// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OutputSearch.h"
#include "testutil.h"

#include <QTemporaryDir>

using namespace korvex;

namespace {

// Words are planted just before multiples of this size, so some of them are cut by a block border
// of the store.
constexpr qint64 Block = OutputStore::BlockSize;

// Text with words planted at given offsets, the rest filler lines.
QByteArray Planted(qint64 size, const QList<std::pair<qint64, QByteArray>>& words)
{
    // The 20-byte filler line is repeated size / 20 + 1 times, which is at least size bytes, and
    // left() then cuts it to exactly size bytes, so the last filler line may end without its
    // newline.
    QByteArray text = QByteArray("filler line of text\n").repeated(size / 20 + 1).left(size);
    // Each word overwrites as many bytes as it has, so the text keeps its size and every word
    // starts exactly at its given offset.
    for (const auto& [at, word] : words)
        text.replace(at, word.size(), word);
    return text;
}

// The matches of a whole search; a search that does not end leaves none.
QList<SearchMatch> Search(const OutputStore& store, const SearchQuery& query, qint64 near = 0)
{
    OutputSearch search;
    search.start(store.snapshot(), query, near);
    QList<SearchMatch> matches;
    // qWaitFor turns the event loop until the search stops or 20 s pass; a search still running
    // after that yields an empty list, which no row with matches accepts.
    if (!QTest::qWaitFor([&] { return !search.isRunning(); }, 20000))
        return matches;
    for (qint64 i = 0; i < search.kept(); ++i)
        matches.append(search.at(i));
    return matches;
}

} // namespace

class TestOutputSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void finds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("regex");
        // Offsets and lengths count UTF-8 bytes.
        QTest::addColumn<QList<qint64>>("expected"); // start, length of each match
        // See finds() for where the words are.
        const qint64 seam = Block - 3;
        // " NEEDLE " is planted at Block - 4, so the word itself starts at Block - 3 and its six
        // bytes run from Block - 3 to Block + 2, across the first border.
        QTest::newRow("literal cut by the block end")
            << QStringLiteral("NEEDLE") << true << false << false << QList<qint64>{seam, 6};
        // "needlessneedles" at 2 * Block + 4 holds two matches: one at its start and one 8 bytes
        // on, after "needless", at 2 * Block + 12.
        QTest::newRow("ignoring case")
            << QStringLiteral("needle") << false << false << false
            << QList<qint64>{101, 6, seam, 6, 2 * Block + 4, 6, 2 * Block + 12, 6};
        // The blanks belong to the pattern, so only the two planted words with a blank on both
        // sides match, each 8 bytes from its leading blank.
        QTest::newRow("ignoring case, found through the blank")
            << QStringLiteral(" nEEDLE ") << false << false << false
            << QList<qint64>{100, 8, Block - 4, 8};
        // Both "needle" inside "needlessneedles" touch further letters, so only the two
        // free-standing words are left.
        QTest::newRow("whole word only")
            << QStringLiteral("needle") << false << true << false << QList<qint64>{101, 6, seam, 6};
        // Every planted form is either all lower case or all upper case, so the mixed-case
        // spelling finds nothing.
        QTest::newRow("matching case")
            << QStringLiteral("Needle") << true << false << false << QList<qint64>{};
        // "grüße" is 7 bytes in UTF-8, as ü and ß take two each. Only " Grüße " at 5000 matches; "
        // GRÜSSE " at Block + 19 is not found, so ß and SS count as different here.
        QTest::newRow("non-ASCII ignoring case")
            << QStringLiteral("grüße") << false << false << false << QList<qint64>{5001, 7};
        QTest::newRow("regular expression across the block end")
            << QStringLiteral("N[E]+DLE") << true << false << true << QList<qint64>{seam, 6};
        // The dot takes ü or Ü as one character and the alternation takes ß or ss. Both words are
        // 7 bytes long: "Grüße" at 5001 and "GRÜSSE" at Block + 20.
        QTest::newRow("regular expression, whole word, any case")
            << QStringLiteral("gr.(ss|ß)e") << false << true << true
            << QList<qint64>{5001, 7, Block + 20, 7};
        QTest::newRow("none found")
            << QStringLiteral("absent") << false << false << false << QList<qint64>{};
    }

    // Matches are found in the order of the text, also one that a block border cuts in two.
    void finds()
    {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, regex);
        QFETCH(QList<qint64>, expected);
        // The text spans three blocks, with words at fixed offsets that the rows refer to.
        const QByteArray output = Planted(3 * Block, {{100, " needle "},
                                                      {5000, " Grüße "},
                                                      {Block - 4, " NEEDLE "},
                                                      {Block + 19, " GRÜSSE "},
                                                      {2 * Block + 4, "needlessneedles"}});
        OutputStore store;
        // The output goes in as 64 KiB appends, so the store is built from pieces whose borders
        // differ from the block borders.
        for (qsizetype at = 0; at < output.size(); at += 65536)
            store.append(output.mid(at, 65536), OutputKind::Standard);
        QList<qint64> found;
        for (const SearchMatch& m : Search(store, {text, matchCase, wholeWord, regex}))
            found << m.start << m.length;
        QCOMPARE(found, expected);
    }

    // A search that begins in the middle finds the matches there first and still gives all of
    // them in the order of the text; stepping wraps at both ends.
    void beginsNearTheViewAndWraps()
    {
        QTemporaryDir folder;
        // With a memory limit of two blocks, the output of a few megabytes goes in part to a spill
        // file, so the search also reads bytes back from it.
        OutputStore store(folder.path(), 2 * Block);
        QByteArray text;
        for (int i = 0; i < 300000; ++i)
            text += (i % 50000 == 7 ? QByteArray("mark ") : QByteArray("line ")) +
                    QByteArray::number(i) + '\n';
        store.append(text, OutputKind::Standard);
        QVERIFY(store.isSpilled());
        OutputSearch search;
        // The search begins at the middle of the output, as if the view were there.
        search.start(store.snapshot(), {QStringLiteral("mark"), true, true, false},
                     store.size() / 2);
        // The store is emptied while the search runs; all six marks must still be found from the
        // snapshot taken at start().
        store.clear(); // the snapshot keeps what it searches
        QTRY_VERIFY_WITH_TIMEOUT(!search.isRunning(), 20000);
        QCOMPARE(search.count(), 6);
        QList<qint64> starts;
        for (qint64 i = 0; i < search.kept(); ++i)
            starts.append(search.at(i).start);
        // Although the search began in the middle, kept() gives the matches sorted by their place
        // in the text.
        QVERIFY(std::is_sorted(starts.begin(), starts.end()));
        QCOMPARE(text.mid(starts[3], 4), QByteArray("mark"));
        // One byte past match 2, the next match is 3.
        QCOMPARE(search.nextFrom(starts[2] + 1), 3);
        // Past the last match, stepping forward wraps to the first.
        QCOMPARE(search.nextFrom(starts[5] + 1), 0);
        // From the exact start of match 0, stepping back wraps to the last, so a match that begins
        // at the given position does not count as before it.
        QCOMPARE(search.previousFrom(starts[0]), 5);
        QCOMPARE(search.previousFrom(starts[4]), 3);
        // The range begins two bytes into match 1 and ends at the start of match 3; two matches
        // are expected for it.
        QCOMPARE(search.within(starts[1] + 2, starts[3]).size(), 2);
    }

    void invalidExpressionIsReported()
    {
        OutputStore store;
        store.append("some text\n", OutputKind::Standard);
        OutputSearch search;
        // The regular expression never closes its group, so it cannot be compiled.
        search.start(store.snapshot(), {QStringLiteral("(unclosed"), false, false, true}, 0);
        QTRY_VERIFY(!search.isRunning());
        QVERIFY(!search.isValid());
        // An invalid pattern ends the search with no matches at all, not with an error in their
        // place.
        QCOMPARE(search.count(), 0);
    }
};

KORVEX_TEST_MAIN(TestOutputSearch)
#include "tst_outputsearch.moc"
