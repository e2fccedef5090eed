#include <gtest/gtest.h>

#include <vector>

#include "GraphemeSteps.h"
#include "TextDocument.h"

namespace {

// Every grapheme boundary of a text, walked forwards and backwards.
struct GraphemeCase {
    const char16_t* text;
    std::vector<int> boundaries;
};

TEST(GraphemeSteps, CharacterStepsCrossWholeClusters) {
    const GraphemeCase cases[] = {
        // Surrogate pairs and an emoji family joined by U+200D.
        {u"a😀b", {0, 1, 3, 4}},
        {u"👨\u200d👩\u200d👧x", {0, 8, 9}},
        // Flags are pairs of regional indicators.
        {u"🇨🇳🇯🇵", {0, 4, 8}},
        // Combining marks stay with their letter; Hangul jamo form one syllable.
        {u"e\u0301\u0323z", {0, 3, 4}},
        {u"\u1100\u1161\u11a8한", {0, 3, 4}},
        // Chinese and Korean syllables are single units; an LF is a step of its own.
        {u"中文\n한국어", {0, 1, 2, 3, 4, 5, 6}},
        {u"\n\n", {0, 1, 2}},
        {u"", {0}},
    };
    for (const GraphemeCase& c : cases) {
        TextDocument doc;
        doc.resetText(QStringView(c.text));
        SCOPED_TRACE(doc.toPlainText().toStdString());
        GraphemeSteps steps(doc);
        for (size_t i = 0; i + 1 < c.boundaries.size(); ++i) {
            EXPECT_EQ(steps.nextGrapheme(c.boundaries[i]), c.boundaries[i + 1]);
            EXPECT_EQ(steps.previousGrapheme(c.boundaries[i + 1]), c.boundaries[i]);
        }
        // From inside a cluster the steps go to its ends.
        for (size_t i = 0; i + 1 < c.boundaries.size(); ++i) {
            for (int p = c.boundaries[i] + 1; p < c.boundaries[i + 1]; ++p) {
                EXPECT_EQ(steps.nextGrapheme(p), c.boundaries[i + 1]) << "from " << p;
                EXPECT_EQ(steps.previousGrapheme(p), c.boundaries[i]) << "from " << p;
            }
        }
        EXPECT_EQ(steps.nextGrapheme(doc.length()), doc.length());
        EXPECT_EQ(steps.previousGrapheme(0), 0);
        EXPECT_EQ(steps.nextGrapheme(doc.length() + 9), doc.length());
        EXPECT_EQ(steps.previousGrapheme(-3), 0);
    }
}

TEST(GraphemeSteps, WordStepsSkipBlanksAndStopAtLineBreaks) {
    TextDocument doc;
    doc.resetText(u"foo  bar,baz\nqux");
    GraphemeSteps steps(doc);
    struct Case {
        int from;
        int next;
        int previous;
    };
    const Case cases[] = {
        {0, 5, 0}, {1, 5, 0},  {3, 5, 0},   {5, 8, 0},    {6, 8, 5},
        {8, 9, 5}, {9, 12, 8}, {12, 13, 9}, {13, 16, 12}, {16, 16, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(steps.nextWord(c.from), c.next) << "from " << c.from;
        EXPECT_EQ(steps.previousWord(c.from), c.previous) << "from " << c.from;
    }
}

// In a line far longer than the window, a step still lands on the cluster's edge, and a window
// edge never splits a surrogate pair.
TEST(GraphemeSteps, HugeLines) {
    const QString family = QStringLiteral(u"👨\u200d👩\u200d👧");
    QString text(300000, u'a');
    text.insert(150000, family);
    QString emoji;
    for (int i = 0; i < 2000; ++i) {
        emoji += QStringLiteral(u"😀");
    }
    text += emoji;
    TextDocument doc;
    doc.resetText(text);
    GraphemeSteps steps(doc);
    EXPECT_EQ(steps.nextGrapheme(150000), 150008);
    EXPECT_EQ(steps.previousGrapheme(150008), 150000);
    EXPECT_EQ(steps.nextGrapheme(150003), 150008);
    const int base = 300008;
    for (int p : {base, base + 2 * 700, base + 2 * 1999}) {
        EXPECT_EQ(steps.nextGrapheme(p), p + 2);
        EXPECT_EQ(steps.previousGrapheme(p + 2), p);
        EXPECT_EQ(steps.nextGrapheme(p + 1), p + 2);
    }
    // A word longer than the window: the step stops within the window's reach.
    const int w = steps.nextWord(1000);
    EXPECT_GT(w, 1000);
    EXPECT_LE(w, 1000 + GraphemeSteps::kWindow + 1);
}

}  // namespace
