#include <gtest/gtest.h>

#include <QString>

#include "FindFrom.h"
#include "UnitSearch.h"

namespace {

TEST(FindFromTest, Cases) {
    struct Case {
        const char* text;
        const char* needle;
        int start;
        bool ignoreCase;
        int expected;
    };
    const Case cases[] = {
        // From a start on; 0 and below count as 1.
        {"abcabc", "bc", 3, false, 5},
        {"abcabc", "bc", 2, false, 2},
        {"abcabc", "bc", 0, false, 2},
        {"abcabc", "bc", -5, false, 2},
        {"abcabc", "bc", 6, false, -1},
        {"abcabc", "c", 6, false, 6},
        {"abcabc", "c", 7, false, -1},
        // ASCII capitals fold only with ignoreCase, on both sides.
        {"abc", "C", 1, true, 3},
        {"abc", "C", 1, false, -1},
        {"ABC", "bc", 1, true, 2},
        // Empty text or needle.
        {"abc", "", 1, false, -1},
        {"", "a", 1, false, -1},
        // Overlapping occurrences, one byte after the previous hit.
        {"aaaa", "aa", 2, false, 2},
        {"aaaa", "aa", 4, false, -1},
        // Bytes, not characters: a hit may begin on a second byte; the fold touches it too.
        {"\xB0"
         "Ab",
         "Ab", 1, false, 2},
        {"\xB0"
         "ab",
         "Ab", 1, true, 2},
        // The needle must lie inside the text.
        {"ab", "abc", 1, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findFrom(c.text, c.needle, c.start, c.ignoreCase), c.expected)
            << Text(c.text) << " / " << Text(c.needle) << " from " << c.start;
    }
}

// A long needle (Boyer-Moore) and a short one (Qt's search) must find the same occurrences.
TEST(UnitSearchTest, FindsTheSameOccurrencesWithShortAndLongNeedles) {
    struct Case {
        QString text;
        QString needle;
        qsizetype from;
        qsizetype to;
        qsizetype forward;  // findForward(text, from, to)
        qsizetype end;
        qsizetype backward;  // findBackward(text, end)
    };
    const QString a = QString(UnitSearch::kLongNeedle, QLatin1Char('a'));
    const QString ab = a + QLatin1Char('b');
    const QString emoji = QStringLiteral("😀");
    const Case cases[] = {
        // Overlapping occurrences, bounds of the window.
        {QStringLiteral("aaaa"), QStringLiteral("aa"), 1, 9, 1, 3, 1},
        {QStringLiteral("aaaa"), QStringLiteral("aa"), 3, 9, -1, 4, 2},
        {QStringLiteral("abcabc"), QStringLiteral("bc"), 0, 1, -1, 2, -1},
        {QStringLiteral("abcabc"), QStringLiteral("bc"), 0, 2, 1, 5, 1},
        {QStringLiteral("abcabc"), QStringLiteral("bc"), -3, 9, 1, 6, 4},
        {QStringLiteral("abcabc"), QString(), 0, 9, -1, 6, -1},
        {QStringLiteral("ab"), QStringLiteral("abc"), 0, 9, -1, 9, -1},
        // Case counts; surrogate pairs are two units.
        {QStringLiteral("abAB"), QStringLiteral("AB"), 0, 9, 2, 3, -1},
        {QStringLiteral("a") + emoji + QStringLiteral("b?c"), emoji, 0, 9, 1, 9, 1},
        // Long needles in a repetitive text: the occurrence right at the window's edges.
        {a + a, a, 0, 99, 0, 99, a.size()},
        {a + ab + ab, ab, 1, 99, a.size(), a.size() + ab.size(), a.size()},
        {a + ab + ab, ab, a.size() + 1, 99, a.size() + ab.size(), 2 * a.size(), -1},
        {a + ab, ab, 0, a.size(), -1, 99, a.size()},
        {a + ab, ab, 0, a.size() + 1, a.size(), 99, a.size()},
    };
    for (const Case& c : cases) {
        const UnitSearch search(c.needle);
        EXPECT_EQ(search.findForward(c.text, c.from, c.to), c.forward)
            << c.text.toStdString() << " / " << c.needle.toStdString() << " from " << c.from;
        EXPECT_EQ(search.findBackward(c.text, c.end), c.backward)
            << c.text.toStdString() << " / " << c.needle.toStdString() << " end " << c.end;
    }
}

// A needle of 100,000 units over a text of 5 million that almost holds it everywhere.
TEST(UnitSearchTest, LongNeedleInALongRepetitiveText) {
    const QString needle = QString(100'000, QLatin1Char('a')) + QLatin1Char('b');
    QString text = QString(5'000'000, QLatin1Char('a'));
    const UnitSearch search(needle);
    EXPECT_EQ(search.findForward(text, 0, text.size()), -1);
    EXPECT_EQ(search.findBackward(text, text.size()), -1);
    text[4'000'000] = QLatin1Char('b');
    EXPECT_EQ(search.findForward(text, 0, text.size()), 4'000'000 - 100'000);
    EXPECT_EQ(search.findBackward(text, text.size()), 4'000'000 - 100'000);
}

}  // namespace
