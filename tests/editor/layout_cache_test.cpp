// The layout cache without a window: pieces of long lines, counts of visual lines, and what an
// edit drops.

#include <QTest>
#include <QTextBoundaryFinder>

#include "LayoutCache.h"
#include "LineCounts.h"
#include "TextDocument.h"

namespace {

// Appends whole copies of unit until the size reaches units, so the second argument counts UTF-16
// units, not copies, and a unit is never cut: repeat("line\n", 250) gives 50 copies, and the
// 8-unit family repeated to 40000 gives exactly 5000. The reservation covers an overshoot of at
// most one copy less a unit.
QString repeat(const QString& unit, int units) {
    QString s;
    s.reserve(units + unit.size());
    while (s.size() < units) {
        s += unit;
    }
    return s;
}

// Three emoji joined by two U+200D: three surrogate pairs plus two joiners, 8 UTF-16 units that
// form one grapheme.
const QString kFamily = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");

// Every grapheme boundary of text, found over the whole of it.
std::vector<bool> boundaries(const QString& text) {
    // One flag per position, the end included, so at[text.size()] can be set; the loop marks 0
    // first and stops when toNextBoundary returns -1 after the last boundary.
    std::vector<bool> at(text.size() + 1, false);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype p = 0; p != -1; p = finder.toNextBoundary()) {
        at[p] = true;
    }
    return at;
}

// The pieces of line cover it without gaps, start on grapheme boundaries and their layouts hold
// exactly its text.
void checkPieces(LayoutCache& cache, const TextDocument& document, int line) {
    // lineEnd is the position of the line's LF, so the text leaves out the break, which is what
    // the pieces cover.
    const QString text =
        document.text(document.lineStart(line), document.lineEnd(line) - document.lineStart(line));
    const std::vector<bool> at = boundaries(text);
    QString joined;
    // Each piece must start exactly where the one before it ended; the first starts at the line's
    // start.
    int expected = document.lineStart(line);
    for (int piece = 0; piece < cache.pieceCount(line); ++piece) {
        const int start = cache.pieceStart(line, piece);
        QCOMPARE(start, expected);
        // The boundaries are indexed from the line's start, hence the subtraction.
        QVERIFY2(at[start - document.lineStart(line)],
                 qPrintable(QStringLiteral("piece %1 starts inside a grapheme").arg(piece)));
        expected = cache.pieceEnd(line, piece);
        QVERIFY(expected > start);
        joined += cache.layout(line, piece)->text();
    }
    // After the loop, expected holds the last piece's end, which must reach the line's end.
    QCOMPARE(expected, document.lineEnd(line));
    QCOMPARE(joined, text);
}

// cache follows the edits of document.
void follow(TextDocument& document, LayoutCache& cache) {
    // Passes each contentsChange on to edited as position, removed, added; the document is the
    // context object, so the connection ends with it.
    QObject::connect(&document, &TextDocument::contentsChange, &document,
                     [&cache](int p, int r, int a) { cache.edited(p, r, a); });
}

}  // namespace

class LayoutCacheTest : public QObject {
    Q_OBJECT

private slots:
    void countsSumAndSearch() {
        LineCounts counts;
        counts.reset(10000, [](int i) { return i % 3 + 1; });
        QCOMPARE(counts.total(), 3333LL * 6 + 1);
        counts.insert(5000, 3, 7);
        counts.erase(0, 2);
        QCOMPARE(counts.size(), 10001);
        QCOMPARE(counts.count(4998), 7);
        long long sum = 0;
        for (int i = 0; i < 100; ++i) {
            sum += counts.count(i);
        }
        QCOMPARE(counts.before(100), sum);
        int within = -1;
        QCOMPARE(counts.lineAt(sum, &within), 100);
        QCOMPARE(within, 0);
        counts.set(100, 9, true);
        QVERIFY(counts.isExact(100));
        QCOMPARE(counts.lineAt(sum + 8, &within), 100);
        QCOMPARE(within, 8);
        counts.insert(counts.size(), std::vector<int>(5000, 2));
        QCOMPARE(counts.size(), 15001);
    }

    // Pieces of each kind of long line.
    void piecesJoinWithoutGapsAndNeverBreakAGrapheme_data() {
        QTest::addColumn<QString>("text");
        // Each row is one line of about 40000 UTF-16 units: 8000 words, 5000 families, 10000
        // flags, 13334 letters with two marks, or 10000 thumbs with a skin tone.
        QTest::newRow("words") << repeat(QStringLiteral("abcd "), 40000);
        QTest::newRow("no spaces") << repeat(QStringLiteral("x"), 40000);
        QTest::newRow("family emoji") << repeat(kFamily, 40000);
        QTest::newRow("flags") << repeat(QStringLiteral("\U0001F1E8\U0001F1F3"), 40000);
        QTest::newRow("combining marks") << repeat(QStringLiteral("e\u0301\u0302"), 40000);
        QTest::newRow("Chinese and Hangul")
            << repeat(QStringLiteral("中文繁體한국어\u1100\u1161\u11A8"), 40000);
        QTest::newRow("skin tones") << repeat(QStringLiteral("\U0001F44D\U0001F3FD"), 40000);
    }
    void piecesJoinWithoutGapsAndNeverBreakAGrapheme() {
        QFETCH(QString, text);
        TextDocument document;
        document.resetText(QStringLiteral("short\n") + text + QStringLiteral("\nend"));
        LayoutCache cache(document);
        cache.setFormat(QFont(), 300, 80);
        QVERIFY(cache.pieceCount(1) > 5);
        QCOMPARE(cache.pieceCount(0), 1);
        checkPieces(cache, document, 1);
    }

    void anEditDropsOnlyTheLayoutsItTouched() {
        TextDocument document;
        document.resetText(repeat(QStringLiteral("line\n"), 250) +
                           repeat(QStringLiteral("abcd "), 40000) + QStringLiteral("\n") +
                           repeat(QStringLiteral("line\n"), 250));
        LayoutCache cache(document);
        cache.setFormat(QFont(), 300, 80);
        follow(document, cache);
        const int huge = 50;
        const int pieces = cache.pieceCount(huge);
        for (int piece = 0; piece < pieces; ++piece) {
            cache.layout(huge, piece);
        }
        for (int line = 0; line < 20; ++line) {
            cache.layout(line, 0);
        }
        const std::uint64_t before = cache.layoutsMade();
        const int middle = cache.pieceStart(huge, pieces / 2) + 100;
        document.replace(middle, 0, QStringLiteral("typed"));
        document.replace(document.lineStart(3), 0, QStringLiteral("x"));
        QCOMPARE(cache.pieceCount(huge), pieces);
        for (int piece = 0; piece < pieces; ++piece) {
            cache.layout(huge, piece);
        }
        for (int line = 0; line < 20; ++line) {
            cache.layout(line, 0);
        }
        // The piece typed into (and a neighbour at most), and line 3.
        QVERIFY2(cache.layoutsMade() - before <= 3,
                 qPrintable(QString::number(cache.layoutsMade() - before)));
        checkPieces(cache, document, huge);
    }

    void estimatesAreCorrectedWhenLaidOut() {
        TextDocument document;
        // 30000 units of three-unit groups: one line of 10000 groups.
        document.resetText(repeat(QStringLiteral("中文 "), 30000));
        LayoutCache cache(document);
        cache.setFormat(QFont(), 200, 80);
        long long total = 0;
        for (int piece = 0; piece < cache.pieceCount(0); ++piece) {
            // Once every piece is laid out, the cache's totals must equal the counts taken from
            // the layouts themselves.
            total += cache.layout(0, piece)->lineCount();
        }
        QCOMPARE(cache.totalLines(), total);
        QCOMPARE(cache.lineLines(0), static_cast<int>(total));
    }

    // Line breaks added and removed inside and around huge lines keep the pieces right.
    void linesSplitAndJoined() {
        TextDocument document;
        std::u16string model;
        // 13 units per copy gives 1539 copies and 20007 units, with a family every 13 units.
        const QString huge = repeat(QStringLiteral("abcd ") + kFamily, 20000);
        document.resetText(QStringLiteral("a\n") + huge + QStringLiteral("\n") + huge);
        LayoutCache cache(document);
        cache.setFormat(QFont(), 250, 80);
        follow(document, cache);
        const int lineStart = document.lineStart(1);
        document.replace(lineStart + 50000, 0, QStringLiteral("\n"));
        QCOMPARE(document.lineCount(), 4);
        document.replace(document.lineEnd(2), 1, QString());  // join the two huge lines
        document.replace(lineStart + 10, 0, QStringLiteral("x\ny\nz"));
        document.replace(lineStart + 70000, 30000, QString());
        document.replace(lineStart + 5, 0, QStringLiteral("a\n") + huge + QStringLiteral("\nb"));
        // After these edits every line, those spliced in along with another long line included,
        // must still be covered by pieces that start on grapheme boundaries.
        for (int line = 0; line < document.lineCount(); ++line) {
            checkPieces(cache, document, line);
        }
        long long total = 0;
        for (int line = 0; line < document.lineCount(); ++line) {
            for (int piece = 0; piece < cache.pieceCount(line); ++piece) {
                total += cache.layout(line, piece)->lineCount();
            }
        }
        QCOMPARE(cache.totalLines(), total);
    }

    void placesStepThroughEveryVisualLine() {
        TextDocument document;
        document.resetText(QStringLiteral("one\n") + repeat(QStringLiteral("word "), 12000) +
                           QStringLiteral("\n\nlast"));
        LayoutCache cache(document);
        cache.setFormat(QFont(), 200, 80);
        // A default-constructed place is the first visual line, number 0.
        LinePlace place;
        long long n = 0;
        int previousStart = -1;
        do {
            const VisualLine line = cache.visualLine(place);
            // Visual lines are visited in text order, so their starts never decrease.
            QVERIFY(line.start >= previousStart);
            previousStart = line.start;
            QCOMPARE(cache.numberOf(place), n);
            ++n;
        } while (cache.next(place));
        QCOMPARE(cache.totalLines(), n);
        for (long long back = n - 1; cache.previous(place);) {
            --back;
            QCOMPARE(cache.numberOf(place), back);
        }
    }
};

// Generates main for the test object; the moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(LayoutCacheTest)
#include "layout_cache_test.moc"
