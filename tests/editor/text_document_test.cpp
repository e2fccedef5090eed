/*
 * Checks TextDocument against plain UTF-16 strings: line queries against a scan for LF, reads and
 * positions clipped at the ends, CR, CRLF and U+2029 stored as LF, and the rules by which edits
 * join an undo step or start a new one. Further tests follow the modified flag and the arguments
 * of contentsChange through undo and redo, and use constData to check that loaded and prepared
 * texts share the caller's buffer. RandomEdits drives a document and a model with its own undo
 * stacks through the same random edits, and a shadow string rebuilt only from contentsChange must
 * match the model after every step.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <QSignalSpy>

#include "TextDocument.h"

namespace {

using Kind = TextDocument::EditKind;

// Both functions copy. QChar and char16_t are each one UTF-16 unit, so the casts change only the
// pointer type and sizes need no conversion.
QString q(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

std::u16string u(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.constData()), s.size());
}

// Every line query of doc against a scan of expected.
void expectLines(const TextDocument& doc, const std::u16string& expected) {
    // One start per line: 0, then one past each LF. Line i ends one before line i + 1 starts, and
    // the last line ends at the length.
    std::vector<int> starts{0};
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == u'\n') {
            starts.push_back(static_cast<int>(i) + 1);
        }
    }
    ASSERT_EQ(doc.length(), static_cast<int>(expected.size()));
    ASSERT_EQ(doc.lineCount(), static_cast<int>(starts.size()));
    for (size_t line = 0; line < starts.size(); ++line) {
        ASSERT_EQ(doc.lineStart(static_cast<int>(line)), starts[line]) << "line " << line;
        const int end = line + 1 < starts.size() ? starts[line + 1] - 1 : doc.length();
        ASSERT_EQ(doc.lineEnd(static_cast<int>(line)), end) << "line " << line;
    }
    int line = 0;
    for (int p = 0; p <= doc.length(); ++p) {
        if (line + 1 < static_cast<int>(starts.size()) && starts[line + 1] == p) {
            ++line;
        }
        ASSERT_EQ(doc.lineOf(p), line) << "position " << p;
    }
}

// Line queries on the edge cases of line breaks.
TEST(TextDocumentLines, EdgeCases) {
    const std::u16string cases[] = {u"",
                                    u"\n",
                                    u"\n\n\n",
                                    u"a",
                                    u"a\n",
                                    u"\na",
                                    u"ab\ncd",
                                    u"\nab\n\ncd\n",
                                    u"中文\n한국어",
                                    u"👨‍👩‍👧\n🇨🇳"};
    for (const auto& text : cases) {
        TextDocument doc;
        doc.resetText(q(text));
        SCOPED_TRACE(QString(q(text)).toStdString());
        expectLines(doc, text);
        EXPECT_EQ(doc.lineOf(-5), 0);
        EXPECT_EQ(doc.lineOf(doc.length() + 5), doc.lineCount() - 1);
    }
}

TEST(TextDocumentLines, ReadsAreCutAtTheEnds) {
    TextDocument doc;
    doc.resetText(u"ab\n中文");
    // The text is "ab\n中文", 5 units. The range [-2, 2) is clipped to [0, 2) and [3, 103) to [3,
    // 5); a start at the end or a negative length gives nothing; INT_MAX as a length must not
    // overflow when added to the start.
    EXPECT_EQ(doc.text(-2, 4), u"ab");
    EXPECT_EQ(doc.text(3, 100), u"中文");
    EXPECT_EQ(doc.text(5, 1), QString());
    EXPECT_EQ(doc.text(1, -1), QString());
    EXPECT_EQ(doc.text(0, INT_MAX), u"ab\n中文");
    EXPECT_EQ(doc.text(2, INT_MAX), u"\n中文");
    // at gives a null QChar outside [0, length).
    EXPECT_EQ(doc.at(3), QChar(u'中'));
    EXPECT_EQ(doc.at(-1), QChar());
    EXPECT_EQ(doc.at(5), QChar());
}

// Line breaks are normalised to LF whatever way the text comes in.
TEST(TextDocumentNormalise, LineBreaksBecomeLf) {
    struct Case {
        std::u16string in;
        std::u16string stored;
    };
    // A CR followed by an LF is one break, so "\r\r\n" is two breaks and so is "\n\r"; U+2029
    // becomes LF, while U+2028 is kept as text.
    const Case cases[] = {
        {u"a\r\nb", u"a\nb"},       {u"a\rb", u"a\nb"},
        {u"a\r\r\nb", u"a\n\nb"},   {u"a\n\rb", u"a\n\nb"},
        {u"a\u2029b", u"a\nb"},     {u"\r", u"\n"},
        {u"\r\n\r\n", u"\n\n"},     {u"中\r\n文\r", u"中\n文\n"},
        {u"a\u2028b", u"a\u2028b"},  // a line separator inside a line stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(q(c.in)).toStdString());
        TextDocument a, b, d;
        a.resetText(q(c.in));
        EXPECT_EQ(u(a.toPlainText()), c.stored);
        b.setPlainText(QStringView(q(c.in)));
        EXPECT_EQ(u(b.toPlainText()), c.stored);
        d.resetText(u"xy");
        // replace returns the end of the inserted text as stored: "a\r\nb" is stored as 3 units,
        // so an insert at 1 ends at 4.
        EXPECT_EQ(d.replace(1, 0, q(c.in)), 1 + static_cast<int>(c.stored.size()));
        EXPECT_EQ(u(d.toPlainText()), u"x" + c.stored + u"y");
        expectLines(d, u"x" + c.stored + u"y");
    }
}

// The CR was stored as an LF by the first insert, so the LF of the second insert is a break of its
// own: "a\n\nb", three lines.
TEST(TextDocumentNormalise, CrEndingOneInsertAndLfStartingTheNextAreTwoBreaks) {
    TextDocument doc;
    doc.replace(0, 0, u"a\r");
    doc.replace(2, 0, u"\nb");
    EXPECT_EQ(doc.toPlainText(), u"a\n\nb");
    EXPECT_EQ(doc.lineCount(), 3);
}

// Undo steps: how edits join or start a step.
TEST(TextDocumentUndo, TypingRunIsOneStep) {
    TextDocument doc;
    int p = 0;
    for (QStringView c : {u"中", u"文", u"😀", u"k"}) {
        // Each Typing insertion returns its end, where the next one goes; 😀 is two units, so the
        // run ends at 5 and is all one step.
        p = doc.replace(p, 0, c, Kind::Typing);
    }
    EXPECT_EQ(doc.toPlainText(), u"中文😀k");
    EXPECT_EQ(doc.availableUndoSteps(), 1);
    // Undo returns the first edit's position plus what it removed, 0 + 0; redo returns the last
    // edit's position plus what it inserted, 4 + 1.
    EXPECT_EQ(doc.undo(), 0);
    EXPECT_EQ(doc.toPlainText(), QString());
    EXPECT_EQ(doc.redo(), 5);
    EXPECT_EQ(doc.toPlainText(), u"中文😀k");
}

TEST(TextDocumentUndo, TypingStartsANewStepWhenTheRunIsBroken) {
    TextDocument doc;
    doc.replace(0, 0, u"ab", Kind::Typing);
    doc.replace(2, 0, u"c", Kind::Typing);
    // "ab" and then "c" at its end make one step. "x" at 0 is away from the run's end and starts a
    // second step, which "y" at 1 continues. breakMerge makes "z" a third, the Plain edit is a
    // step of its own, and Typing after it starts a fifth.
    doc.replace(0, 0, u"x", Kind::Typing);  // elsewhere
    EXPECT_EQ(doc.availableUndoSteps(), 2);
    doc.replace(1, 0, u"y", Kind::Typing);
    doc.breakMerge();
    doc.replace(2, 0, u"z", Kind::Typing);
    EXPECT_EQ(doc.availableUndoSteps(), 3);
    doc.replace(3, 0, u"!", Kind::Plain);
    doc.replace(4, 0, u"?", Kind::Typing);
    EXPECT_EQ(doc.availableUndoSteps(), 5);
    EXPECT_EQ(doc.toPlainText(), u"xyz!?abc");
    // None of these steps removed text, so each undo returns where its first edit was made: 4, 3,
    // 2, then 0 for "xy".
    EXPECT_EQ(doc.undo(), 4);
    EXPECT_EQ(doc.undo(), 3);
    EXPECT_EQ(doc.undo(), 2);
    EXPECT_EQ(doc.undo(), 0);
    EXPECT_EQ(doc.toPlainText(), u"abc");
}

TEST(TextDocumentUndo, TypingOverASelectionJoinsTheRun) {
    TextDocument doc;
    doc.resetText(u"hello world");
    // Typing over the selection removes "hello" and starts a run that "i" at 1 continues, so undo
    // returns 0 + 5, after the restored word.
    doc.replace(0, 5, u"H", Kind::Typing);
    doc.replace(1, 0, u"i", Kind::Typing);
    EXPECT_EQ(doc.toPlainText(), u"Hi world");
    EXPECT_EQ(doc.availableUndoSteps(), 1);
    EXPECT_EQ(doc.undo(), 5);
    EXPECT_EQ(doc.toPlainText(), u"hello world");
}

TEST(TextDocumentUndo, ErasingRunsOfBackspaceAndDelete) {
    TextDocument doc;
    doc.resetText(u"abc中文def");
    // In "abc中文def", positions 5 and 4 hold "d" and 文; two Backspaces remove them, then two
    // Deletes at 4 remove "e" and "f", and all four make one step.
    doc.replace(5, 1, u"", Kind::Erasing);  // Backspace at 6
    doc.replace(4, 1, u"", Kind::Erasing);
    doc.replace(4, 1, u"", Kind::Erasing);  // Delete at 4
    doc.replace(4, 1, u"", Kind::Erasing);
    EXPECT_EQ(doc.toPlainText(), u"abc中");
    EXPECT_EQ(doc.availableUndoSteps(), 1);
    // Position 1 does not touch the run at 4, so this starts a second step.
    doc.replace(1, 1, u"", Kind::Erasing);  // not next to the run
    EXPECT_EQ(doc.availableUndoSteps(), 2);
    doc.replace(0, 0, u"x", Kind::Typing);
    doc.replace(0, 1, u"", Kind::Erasing);  // erasing after typing is a new step
    EXPECT_EQ(doc.availableUndoSteps(), 4);
    doc.breakMerge();
    doc.replace(0, 1, u"", Kind::Erasing);
    EXPECT_EQ(doc.availableUndoSteps(), 5);
    EXPECT_EQ(doc.toPlainText(), u"c中");
    doc.undo();
    doc.undo();
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), u"ac中");
    // This step removed "b" at 1, so undo returns 1 + 1.
    EXPECT_EQ(doc.undo(), 2);
    EXPECT_EQ(doc.toPlainText(), u"abc中");
    // The four deletions come back as one removal of "文def" at 4, so undo returns 4 + 4 and redo
    // returns 4 + 0.
    EXPECT_EQ(doc.undo(), 8);
    EXPECT_EQ(doc.toPlainText(), u"abc中文def");
    EXPECT_EQ(doc.redo(), 4);
    EXPECT_EQ(doc.toPlainText(), u"abc中");
}

TEST(TextDocumentUndo, GroupsNestAndEmptyGroupsRecordNothing) {
    TextDocument doc;
    doc.beginEditGroup();
    doc.endEditGroup();
    EXPECT_FALSE(doc.isUndoAvailable());
    doc.replace(0, 0, u"x", Kind::Typing);
    doc.beginEditGroup();
    // Edits inside a group, nested groups included, form one step from the outermost begin to its
    // end.
    doc.replace(1, 0, u"a", Kind::Typing);  // a group does not join the run before
    doc.beginEditGroup();
    doc.replace(0, 0, u"b");
    doc.endEditGroup();
    doc.replace(3, 0, u"\r\n");
    doc.replace(0, 1, u"");
    doc.endEditGroup();
    doc.replace(3, 0, u"c", Kind::Typing);  // nor does the run after it
    // The text goes "x", "xa", "bxa", "bxa\n" (the CRLF stored as one unit), "xa\n", and then "c"
    // at 3 gives "xa\nc": three steps.
    EXPECT_EQ(doc.toPlainText(), u"xa\nc");
    EXPECT_EQ(doc.availableUndoSteps(), 3);
    // Undoing "c" returns 3 + 0; undoing the group returns its first edit's position plus what it
    // removed, 1 + 0.
    EXPECT_EQ(doc.undo(), 3);
    EXPECT_EQ(doc.undo(), 1);  // the end of the group's first edit
    EXPECT_EQ(doc.toPlainText(), u"x");
    EXPECT_EQ(doc.redo(), 0);  // the end of its last edit
    EXPECT_EQ(doc.toPlainText(), u"xa\n");
}

TEST(TextDocumentUndo, ReplacementKeepsTheRemovedTextAndSetPlainTextIsOneStep) {
    TextDocument doc;
    doc.resetText(u"旧的文本\nold");
    EXPECT_FALSE(doc.isUndoAvailable());
    // setPlainText replaces all 8 units with "新\n" as one step, so undo returns 0 + 8 and redo
    // returns 0 + 2; an undo or redo with nothing left returns -1.
    doc.setPlainText(u"新\r\n");
    EXPECT_EQ(doc.toPlainText(), u"新\n");
    EXPECT_EQ(doc.undo(), 8);
    EXPECT_EQ(doc.toPlainText(), u"旧的文本\nold");
    EXPECT_EQ(doc.undo(), -1);
    EXPECT_EQ(doc.redo(), 2);
    EXPECT_EQ(doc.redo(), -1);
    doc.undo();
    doc.replace(0, 0, u"z");  // drops the redo
    EXPECT_FALSE(doc.isRedoAvailable());
    // clearUndo drops the history but keeps the text.
    doc.clearUndo();
    EXPECT_FALSE(doc.isUndoAvailable());
    EXPECT_EQ(doc.toPlainText(), u"z旧的文本\nold");
}

TEST(TextDocumentUndo, EmptyEditRecordsNothing) {
    TextDocument doc;
    QSignalSpy changes(&doc, &TextDocument::contentsChange);
    // Empty edits are clipped: position 3 in an empty document and a removal of 5 both come to
    // nothing, return 0, record no step and emit no signal.
    EXPECT_EQ(doc.replace(3, 0, u""), 0);
    EXPECT_EQ(doc.replace(0, 5, u""), 0);
    doc.setPlainText(u"");
    EXPECT_FALSE(doc.isUndoAvailable());
    EXPECT_EQ(changes.count(), 0);
}

// Modified state follows undo back to the unmodified text.
TEST(TextDocumentModified, UndoBackToTheCleanStep) {
    TextDocument doc;
    QSignalSpy modified(&doc, &TextDocument::modificationChanged);
    doc.resetText(u"abc");
    EXPECT_FALSE(doc.isModified());
    doc.replace(3, 0, u"d", Kind::Typing);
    EXPECT_TRUE(doc.isModified());
    doc.setModified(false);
    // The clean point lies between "d" and "e", so the typing run does not join them, and undo can
    // stop at the clean text.
    doc.replace(4, 0, u"e", Kind::Typing);  // does not join the step before the clean point
    EXPECT_TRUE(doc.isModified());
    doc.undo();
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(doc.toPlainText(), u"abcd");
    doc.undo();
    EXPECT_TRUE(doc.isModified());
    doc.redo();
    EXPECT_FALSE(doc.isModified());
    doc.undo();
    // The new edit drops the redo steps, the clean one among them, so no later state is unmodified
    // until resetText.
    doc.replace(0, 0, u"x");  // the clean step can no longer come back
    doc.undo();
    EXPECT_TRUE(doc.isModified());
    doc.resetText(u"new");
    EXPECT_FALSE(doc.isModified());
    // One emission each time the flag changes: d, setModified, e, undo, undo, redo, undo,
    // resetText. The undo after "x" leaves the flag set and emits nothing.
    const QList<bool> expected{true, false, true, false, true, false, true, false};
    QList<bool> seen;
    for (const auto& args : modified) {
        seen << args.at(0).toBool();
    }
    EXPECT_EQ(seen, expected);
}

// Signals carry what QTextDocument::contentsChange carries: position, removed, added.
TEST(TextDocumentSignals, ContentsChangeArguments) {
    TextDocument doc;
    doc.resetText(u"0123456789");
    QSignalSpy change(&doc, &TextDocument::contentsChange);
    QSignalSpy changed(&doc, &TextDocument::contentsChanged);
    QSignalSpy undoable(&doc, &TextDocument::undoAvailable);
    QSignalSpy redoable(&doc, &TextDocument::redoAvailable);
    const std::uint64_t before = doc.revision();
    // Removes "234" and inserts 4 units: {2, 3, 4}. The text is then 11 units long, so removing
    // 100 at 8 takes 3, and the insert at -4 is clamped to 0.
    doc.replace(2, 3, u"ab\r\nc");  // normalised: 4 units
    doc.replace(8, 100, u"");       // cut at the end
    doc.replace(-4, 0, u"😀");
    doc.undo();
    doc.redo();
    EXPECT_NE(doc.revision(), before);
    // Undoing the emoji gives {0, 2, 0} and redoing it {0, 0, 2}; setPlainText then removes all 10
    // units left.
    const QList<QList<int>> expected{{2, 3, 4}, {8, 3, 0}, {0, 0, 2}, {0, 2, 0}, {0, 0, 2}};
    ASSERT_EQ(change.count(), expected.size());
    for (int i = 0; i < change.count(); ++i) {
        const QList<int> args{change[i][0].toInt(), change[i][1].toInt(), change[i][2].toInt()};
        EXPECT_EQ(args, expected[i]) << "signal " << i;
    }
    EXPECT_EQ(changed.count(), 5);
    // undoAvailable is emitted only when it changes, true once at the first edit; redoAvailable
    // turns true at the undo and false at the redo.
    ASSERT_EQ(undoable.count(), 1);
    EXPECT_TRUE(undoable[0][0].toBool());
    ASSERT_EQ(redoable.count(), 2);
    EXPECT_TRUE(redoable[0][0].toBool());
    EXPECT_FALSE(redoable[1][0].toBool());
    change.clear();
    doc.setPlainText(u"x");
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(change[0][1].toInt(), 10);
    EXPECT_EQ(change[0][2].toInt(), 1);
}

TEST(TextDocumentSignals, UndoOfAStepEmitsOneChangePerEditInReverse) {
    TextDocument doc;
    doc.resetText(u"abc");
    doc.beginEditGroup();
    doc.replace(0, 1, u"XY");
    doc.replace(3, 1, u"");
    doc.endEditGroup();
    EXPECT_EQ(doc.toPlainText(), u"XYb");
    QSignalSpy change(&doc, &TextDocument::contentsChange);
    // Undo reverses the group's edits last first: "c" is put back at 3, then "XY" at 0 becomes "a"
    // again. It returns 0 + 1, the first edit's position plus what it removed.
    EXPECT_EQ(doc.undo(), 1);
    ASSERT_EQ(change.count(), 2);
    EXPECT_EQ(change[0][0].toInt(), 3);
    EXPECT_EQ(change[0][1].toInt(), 0);
    EXPECT_EQ(change[0][2].toInt(), 1);
    EXPECT_EQ(change[1][0].toInt(), 0);
    EXPECT_EQ(change[1][1].toInt(), 2);
    EXPECT_EQ(change[1][2].toInt(), 1);
    EXPECT_EQ(doc.toPlainText(), u"abc");
}

// A loaded page is kept once: the document shares the caller's text, and after edits the flat
// copy it builds is shared by every later read until the next change.
TEST(TextDocumentMemory, PagesAreSharedNotCopied) {
    QString page;
    for (int i = 0; i < 20000; ++i) {
        page += QStringLiteral("第%1行 line\n").arg(i);
    }
    TextDocument doc;
    doc.resetText(page);
    // Loading shares the caller's QString, so both give the same buffer.
    EXPECT_EQ(doc.toPlainText().constData(), page.constData());
    const QString next = page + QStringLiteral("😀");
    doc.setPlainText(next);
    EXPECT_EQ(doc.toPlainText().constData(), next.constData());
    doc.replace(5, 0, u"x", Kind::Typing);
    // After an edit the text is held in pieces; toPlainText builds one flat copy and hands it to
    // every later read, a text() over the whole length included, until the next change.
    const QString flat = doc.toPlainText();
    EXPECT_NE(flat.constData(), next.constData());
    EXPECT_EQ(doc.toPlainText().constData(), flat.constData());
    EXPECT_EQ(doc.text(0, doc.length()).constData(), flat.constData());
    // Undoing the typing and then setPlainText brings back the stored old text, which is page's
    // own buffer.
    doc.undo();
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), page);
    EXPECT_EQ(doc.toPlainText().constData(), page.constData());  // the removed text came back
}

// A random edit sequence checked after every step against a plain UTF-16 model with its own
// undo stack: small and large insertions (own buffers), runs of typing and erasing, groups, undo
// and redo, around a huge line and at the ends of earlier edits (piece edges).
class RandomEdits {
public:
    // The seed fixes the whole sequence of edits, so a failing seed runs the same way again.
    explicit RandomEdits(unsigned seed) : rng_(seed) {}

    void run(int steps) {
        std::u16string start = u"first line\n";
        for (int i = 0; start.size() < 40000; ++i) {  // one huge line
            const std::u16string t = kTokens[i % kTokenCount];
            if (normalise(t).find(u'\n') == std::u16string::npos) {
                start += t;
            }
        }
        start += u"\nlast line 中文\n";
        for (const auto& t : {u"\r\n", u"\n", u"\r"}) {
            start += std::u16string(t);
        }
        doc_.resetText(q(start));
        model_ = normalise(start);
        shadow_ = model_;
        // The added text is read from doc_ when the signal arrives, so shadow_ matches only if
        // each signal comes right after its edit and its position and removed count refer to the
        // text before it.
        QObject::connect(&doc_, &TextDocument::contentsChange, [this](int p, int r, int a) {
            shadow_.replace(p, r, u(doc_.text(p, a)));
        });
        for (int step = 0; step < steps; ++step) {
            // Weights out of 100: 30 plain, 15 typing, 10 erasing, 10 groups, 17 undo and 18 redo.
            const int action = pick(100);
            if (action < 30) {
                plainEdit();
            } else if (action < 45) {
                typingRun();
            } else if (action < 55) {
                erasingRun();
            } else if (action < 65) {
                group();
            } else if (action < 82) {
                undo();
            } else {
                redo();
            }
            check(step);
            // An ASSERT in check returns only from check, so a fatal failure is looked for here to
            // stop the run.
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }

private:
    // One edit in model terms: removed is read from the model and inserted is normalised, so
    // undoing the op puts removed back in place of inserted at position.
    struct Op {
        int position;
        std::u16string removed;
        std::u16string inserted;
    };

    // Tokens of one or more graphemes plus every form of break, CR, LF, CRLF and U+2029, so random
    // text runs into normalisation.
    static constexpr const char16_t* kTokens[] = {
        u"a",    u"word ", u"中文",   u"한국어", u"😀", u"👨\u200d👩\u200d👧", u"🇨🇳", u"e\u0301", u"\n",
        u"\r\n", u"\r",    u"\u2029", u"繁體",   u"\t"};
    static constexpr int kTokenCount = sizeof(kTokens) / sizeof(kTokens[0]);

    // Returns a value in [0, n). n must be at least 1, which pick(n + 1) for positions keeps even
    // when the model is empty.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    // Follows the document's rule: CR and U+2029 become LF, and a CR takes the LF after it along,
    // so "\r\r\n" gives two LFs.
    static std::u16string normalise(const std::u16string& s) {
        std::u16string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == u'\r') {
                out += u'\n';
                if (i + 1 < s.size() && s[i + 1] == u'\n') {
                    ++i;
                }
            } else {
                out += s[i] == u'\u2029' ? u'\n' : s[i];
            }
        }
        return out;
    }

    std::u16string randomText() {
        // One time in ten the text is 4000 to 11999 units long, otherwise 0 to 5. Whole tokens are
        // added, so it can run past the size by part of a token, and a size of 0 gives an empty
        // insertion.
        const int size = pick(10) == 0 ? 4000 + pick(8000) : pick(6);
        std::u16string s;
        while (static_cast<int>(s.size()) < size) {
            s += kTokens[pick(kTokenCount)];
        }
        return s;
    }

    // Near the end of an earlier edit half of the time, else anywhere.
    int randomPosition() {
        const int n = static_cast<int>(model_.size());
        if (!edges_.empty() && pick(2) == 0) {
            // Within 3 of a remembered edge and clamped to [0, n], so edits land at and beside the
            // ends of pieces.
            const int p = edges_[pick(static_cast<int>(edges_.size()))] + pick(7) - 3;
            return std::clamp(p, 0, n);
        }
        return pick(n + 1);
    }

    int randomRemoval(int position) {
        const int left = static_cast<int>(model_.size()) - position;
        // One time in twelve up to 19999 units, otherwise 0 to 3, and never past the end.
        const int n = pick(12) == 0 ? pick(20000) : pick(4);
        return std::min(n, left);
    }

    // Keeps the last 32 positions and drops the oldest.
    void remember(int position) {
        edges_.push_back(position);
        if (edges_.size() > 32) {
            edges_.erase(edges_.begin());
        }
    }

    // Applies one edit to the document and the model; returns the model's op.
    Op edit(int position, int removed, const std::u16string& raw, Kind kind) {
        // removed is taken before the model changes; the document gets the raw text and the model
        // the normalised one.
        Op op{position, model_.substr(position, removed), normalise(raw)};
        const int end = doc_.replace(position, removed, q(raw), kind);
        EXPECT_EQ(end, position + static_cast<int>(op.inserted.size()));
        model_.replace(position, removed, op.inserted);
        remember(position);
        remember(end);
        return op;
    }

    // Deletions that follow one another at one place (Backspace and Delete held down) are one
    // edit: undoing them puts the caret after all they removed.
    static void join(std::vector<Op>& step) {
        std::vector<Op> joined;
        for (Op& o : step) {
            // An edit that removes and inserts nothing is not recorded by the document.
            if (o.removed.empty() && o.inserted.empty()) {
                continue;
            }
            if (!joined.empty() && o.inserted.empty() && joined.back().inserted.empty()) {
                Op& last = joined.back();
                // Same position: Delete held down, so the new text goes after the old.
                if (o.position == last.position) {
                    last.removed += o.removed;
                    continue;
                }
                // It ends where the last began: Backspace, so its text goes first and the position
                // moves back. For example, 1 unit at 4 after 1 at 5 becomes 2 units at 4.
                if (o.position + static_cast<int>(o.removed.size()) == last.position) {
                    last.removed = o.removed + last.removed;
                    last.position = o.position;
                    continue;
                }
            }
            joined.push_back(std::move(o));
        }
        step = std::move(joined);
    }

    // A step with no ops, from an empty group or from erasing at an end, leaves both stacks as
    // they are; any other step drops redo, as the document does.
    void push(std::vector<Op> step) {
        join(step);
        if (!step.empty()) {
            undo_.push_back(std::move(step));
            redo_.clear();
        }
    }

    void plainEdit() {
        const int p = randomPosition();
        push({edit(p, randomRemoval(p), randomText(), Kind::Plain)});
    }

    void typingRun() {
        // breakMerge keeps the run from joining the step before it, so the model can count the run
        // as one new step.
        doc_.breakMerge();
        int p = randomPosition();
        std::vector<Op> step;
        for (int i = pick(12) + 1; i > 0; --i) {
            const std::u16string t = kTokens[pick(kTokenCount)];
            step.push_back(edit(p, 0, t, Kind::Typing));
            // The caret moves by the stored length, so each token continues the run.
            p += static_cast<int>(step.back().inserted.size());
        }
        push(std::move(step));
    }

    void erasingRun() {
        doc_.breakMerge();
        int p = randomPosition();
        const bool backspace = pick(2) == 0;
        std::vector<Op> step;
        for (int i = pick(12) + 1; i > 0; --i) {
            // Backspace moves the caret back and removes the unit before it; Delete removes the
            // unit at the caret and leaves the caret where it is; at an end the iteration does
            // nothing.
            if (backspace && p > 0) {
                step.push_back(edit(--p, 1, u"", Kind::Erasing));
            } else if (!backspace && p < static_cast<int>(model_.size())) {
                step.push_back(edit(p, 1, u"", Kind::Erasing));
            }
        }
        push(std::move(step));
    }

    void group() {
        doc_.beginEditGroup();
        std::vector<Op> step;
        // Zero to three edits; with zero the group records nothing and push leaves the stacks
        // alone.
        for (int i = pick(4); i > 0; --i) {
            const int p = randomPosition();
            step.push_back(edit(p, randomRemoval(p), randomText(), Kind::Plain));
        }
        doc_.endEditGroup();
        push(std::move(step));
    }

    void undo() {
        if (undo_.empty()) {
            EXPECT_EQ(doc_.undo(), -1);
            return;
        }
        std::vector<Op> step = std::move(undo_.back());
        undo_.pop_back();
        // The ops are reversed last first, each putting removed back where inserted went.
        for (auto o = step.rbegin(); o != step.rend(); ++o) {
            model_.replace(o->position, o->inserted.size(), o->removed);
        }
        const Op& first = step.front();
        // The document's undo returns the caret after the text that the first op removed.
        EXPECT_EQ(doc_.undo(), first.position + static_cast<int>(first.removed.size()));
        remember(first.position);
        redo_.push_back(std::move(step));
    }

    void redo() {
        if (redo_.empty()) {
            EXPECT_EQ(doc_.redo(), -1);
            return;
        }
        std::vector<Op> step = std::move(redo_.back());
        redo_.pop_back();
        for (const Op& o : step) {
            model_.replace(o.position, o.removed.size(), o.inserted);
        }
        const Op& last = step.back();
        // Redo returns the end of the text that the last op inserted.
        EXPECT_EQ(doc_.redo(), last.position + static_cast<int>(last.inserted.size()));
        remember(last.position);
        undo_.push_back(std::move(step));
    }

    void check(int step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int n = static_cast<int>(model_.size());
        ASSERT_EQ(doc_.length(), n);
        // Reads in 8192-unit chunks; the last chunk is clipped by both substr and the document's
        // read.
        for (int p = 0; p < n; p += 8192) {
            ASSERT_EQ(u(doc_.text(p, 8192)), model_.substr(p, 8192)) << "at " << p;
        }
        ASSERT_EQ(shadow_, model_);
        ASSERT_EQ(doc_.availableUndoSteps(), static_cast<int>(undo_.size()));
        ASSERT_EQ(doc_.isRedoAvailable(), !redo_.empty());
        std::vector<int> starts{0};
        for (int i = 0; i < n; ++i) {
            if (model_[i] == u'\n') {
                starts.push_back(i + 1);
            }
        }
        ASSERT_EQ(doc_.lineCount(), static_cast<int>(starts.size()));
        for (size_t line = 0; line < starts.size(); ++line) {
            ASSERT_EQ(doc_.lineStart(static_cast<int>(line)), starts[line]) << "line " << line;
        }
        for (int i = 0; i < 40; ++i) {
            const int p = i < 20 ? randomPosition() : pick(n + 1);
            const int line = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), p) -
                                              starts.begin() - 1);
            ASSERT_EQ(doc_.lineOf(p), line) << "position " << p;
            ASSERT_EQ(doc_.at(p), p < n ? QChar(model_[p]) : QChar()) << "position " << p;
        }
        // The full flat text is compared at steps 0, 97, 194 and so on.
        if (step % 97 == 0) {
            ASSERT_EQ(u(doc_.toPlainText()), model_);
        }
    }

    std::mt19937 rng_;
    TextDocument doc_;
    std::u16string model_;
    std::u16string shadow_;  // rebuilt from contentsChange alone
    // Each step lists its ops in the order they were applied, with deletions joined as the
    // document joins them.
    std::vector<std::vector<Op>> undo_;
    std::vector<std::vector<Op>> redo_;
    std::vector<int> edges_;
};

TEST(TextDocumentRandom, EditsUndoAndRedoAgreeWithAPlainModel) {
    // Three fixed seeds, 1000 steps each.
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomEdits(seed).run(1000);
    }
}

}  // namespace

// A text prepared on another thread with its line breaks gives the same document as
// setPlainText: content, lines, signals, one undo step, and edits afterwards. The old texts are
// in several pieces (edited) or empty; the new ones hold Chinese, emoji, Hangul and lines of
// every length.
TEST(TextDocumentPrepared, SameDocumentAsSetPlainText) {
    struct Case {
        const char* name;
        std::u16string old;
        std::u16string next;
    };
    // 5000 copies of a 10-unit group: one line of 50000 units.
    std::u16string longLine;
    for (int i = 0; i < 5000; ++i) {
        longLine += u"网页 😀 한국어 ";
    }
    const std::vector<Case> cases{
        {"empty to text", u"", u"第一行\n第二行 😀\n\n한국어"},
        {"text to empty", u"old\ntext", u""},
        {"edited text to lines", u"用户的文本\nold", u"a\nb\nc\n"},
        {"to one long line", u"x\ny", longLine},
        {"to long lines between short ones", u"", u"\n" + longLine + u"\nshort\n" + longLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Reset with a prepared text: what resetText gives, the text shared, no history.
            const QString next = q(c.next);
            TextDocument reset;
            TextDocument resetPrepared;
            // Both documents get the old text and a typed edit, so the reset has history to drop.
            for (TextDocument* doc : {&reset, &resetPrepared}) {
                doc->resetText(q(c.old));
                doc->replace(0, 0, u"typed", Kind::Typing);
            }
            QSignalSpy resetChange(&reset, &TextDocument::contentsChange);
            QSignalSpy resetPreparedChange(&resetPrepared, &TextDocument::contentsChange);
            reset.resetText(next);
            // lineBreaksOf works from next alone, and the document takes those breaks along with
            // the text.
            resetPrepared.resetPreparedText(next, TextDocument::lineBreaksOf(next));
            EXPECT_EQ(resetPrepared.toPlainText().constData(), next.constData());
            expectLines(resetPrepared, c.next);
            // A QSignalSpy is a list of argument lists, so both resets must emit the same changes
            // with the same arguments.
            EXPECT_EQ(resetPreparedChange, resetChange);
            EXPECT_FALSE(resetPrepared.isUndoAvailable());
            EXPECT_FALSE(resetPrepared.isModified());
        }
        TextDocument plain;
        TextDocument prepared;
        for (TextDocument* doc : {&plain, &prepared}) {
            doc->resetText(q(c.old));
            // Typing at the end and then replacing two units at 1 leaves the old text in several
            // pieces; when the old text is empty, the second edit replaces "yp" of "typed".
            doc->replace(doc->length(), 0, u"typed", Kind::Typing);
            doc->replace(1, 2, u"\n");
        }
        QSignalSpy plainChange(&plain, &TextDocument::contentsChange);
        QSignalSpy preparedChange(&prepared, &TextDocument::contentsChange);
        QSignalSpy plainUndo(&plain, &TextDocument::undoAvailable);
        QSignalSpy preparedUndo(&prepared, &TextDocument::undoAvailable);
        QSignalSpy plainModified(&plain, &TextDocument::modificationChanged);
        QSignalSpy preparedModified(&prepared, &TextDocument::modificationChanged);
        // Marking both documents clean lets the test check that undo goes back to an unmodified
        // state.
        plain.setModified(false);
        prepared.setModified(false);
        plain.setPlainText(q(c.next));
        const QString next = q(c.next);
        // Must act as setPlainText does, with one step and the same signals, while keeping next's
        // buffer shared.
        prepared.setPreparedText(next, TextDocument::lineBreaksOf(next));

        EXPECT_EQ(prepared.toPlainText(), plain.toPlainText());
        EXPECT_EQ(prepared.toPlainText().constData(), next.constData());  // shared
        expectLines(prepared, c.next);
        EXPECT_EQ(preparedChange, plainChange);
        EXPECT_EQ(preparedUndo, plainUndo);
        EXPECT_EQ(preparedModified, plainModified);
        EXPECT_EQ(prepared.availableUndoSteps(), plain.availableUndoSteps());

        // One step back to the old text, and forward again.
        EXPECT_EQ(prepared.undo(), plain.undo());
        EXPECT_EQ(prepared.toPlainText(), plain.toPlainText());
        EXPECT_FALSE(prepared.isModified());
        EXPECT_EQ(prepared.redo(), plain.redo());
        EXPECT_EQ(prepared.toPlainText(), next);
        for (TextDocument* doc : {&plain, &prepared}) {
            // Further edits on both documents, with a CRLF among them, must leave the texts and
            // the line queries equal.
            doc->replace(doc->length() / 2, 1, u"\r\n插入");
            doc->replace(0, 0, u"😀");
        }
        EXPECT_EQ(prepared.toPlainText(), plain.toPlainText());
        expectLines(prepared, u(plain.toPlainText()));
    }
}

// lineStarts gives what lineStart gives, in slices, over a text in many pieces.
TEST(TextDocumentLines, LineStartsInSlices) {
    TextDocument doc;
    doc.resetText(u"a\nbb\n\nccc\n");
    for (int i = 0; i < 50; ++i) {
        // Fifty replacements at scattered positions add breaks and split the text into many
        // pieces.
        doc.replace((i * 7) % doc.length(), i % 3, i % 2 ? u"x\ny" : u"\n");
    }
    for (const int slice : {1, 3, 1000}) {
        std::vector<int> starts;
        // Slices of 1, 3 and 1000 lines, each call appending to starts, must together give exactly
        // one start per line.
        for (int line = 0; line < doc.lineCount(); line += slice) {
            doc.lineStarts(line, slice, starts);
        }
        ASSERT_EQ(static_cast<int>(starts.size()), doc.lineCount()) << slice;
        for (int line = 0; line < doc.lineCount(); ++line) {
            ASSERT_EQ(starts[line], doc.lineStart(line)) << line;
        }
    }
    std::vector<int> none;
    // A first line at or past lineCount, or below 0, appends nothing.
    doc.lineStarts(doc.lineCount(), 5, none);
    doc.lineStarts(-3, 5, none);
    EXPECT_TRUE(none.empty());
}
