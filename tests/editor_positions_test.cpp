#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodePage.h"
#include "EditorPositions.h"
#include "TextOps.h"

namespace {

TEST(EditorPositionsTest, CharCount) {
    struct Case {
        std::string bytes;
        int expected;
    };
    const Case cases[] = {
        {"", 0},
        // One byte is one position, whatever it is.
        {"a", 1},
        {"\xB0", 1},
        {"\r", 1},
        // A double-byte character and CR LF count one each.
        {"ab\r\nc", 4},
        {"\xB0\xA1"
         "a",
         2},
        {"\r\n\r\n", 2},
        // The last byte is never the first of a pair; a CR takes any byte after it along.
        {"a\xB0", 2},
        {"a\r", 2},
        {"\rx", 1},
        // The pairs are counted from the first byte: the second byte of a character is skipped
        // even when it is a lead byte or a CR.
        {"\xB0\xB0\xA1", 2},
        {"\xB0\r\n", 2},
        // A zero byte counts one (only a Bytes value can hold one).
        {std::string("a\0b", 3), 3},
    };
    for (const Case& c : cases) {
        const Bytes bytes(c.bytes);
        EXPECT_EQ(charCount(bytes), c.expected) << bytes;
        if (c.bytes.find('\0') == std::string::npos) {
            EXPECT_EQ(charCount(Text(c.bytes)), c.expected) << Text(c.bytes);
        }
    }
}

// Offsets of the subject a run searched, mapped to positions of the editor whose text it was.
TEST(EditorPositionsTest, SubjectPositionsFollowTheEditorsUnits) {
    struct Case {
        std::u16string editorText;  // line breaks as LF
        std::vector<int> starts;    // per subject offset 0..size
        std::vector<int> ends;
    };
    const Case cases[] = {
        // a LF 中 LF LF b: subject a CR LF 中 CR LF CR LF b. Between CR and LF, a range begins at
        // the line break and ends after it.
        {u"a\n中\n\nb", {0, 1, 1, 2, 3, 3, 4, 4, 5, 6}, {0, 1, 2, 2, 3, 4, 4, 5, 5, 6}},
        // An emoji is two positions and one '?' of the subject; a combining mark and a character
        // the code page lacks are one of each.
        {u"😀 x", {0, 2, 3, 4}, {0, 2, 3, 4}},
        {u"😀😀a", {0, 2, 4, 5}, {0, 2, 4, 5}},
        {u"e\u0301국", {0, 1, 2, 3}, {0, 1, 2, 3}},
        // A lone CR is a line break too; CR LF in the editor's text stays two units.
        {u"\r😀\r\n", {0, 0, 1, 3, 4, 5}, {0, 1, 1, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        const std::u16string subject = utf16ThroughCodePage(c.editorText, true);
        ASSERT_EQ(subject.size() + 1, c.starts.size());
        // Read whole, and in two pieces split anywhere but inside a pair or a CR LF.
        for (std::size_t split = 0; split <= c.editorText.size(); ++split) {
            const std::u16string_view text = c.editorText;
            if (split > 0 && split < text.size() &&
                ((text[split - 1] >= 0xD800 && text[split - 1] <= 0xDBFF) ||
                 (text[split - 1] == u'\r' && text[split] == u'\n'))) {
                continue;
            }
            SubjectPositions positions(text.substr(0, split), SubjectPositions::Source::EditorText);
            positions.appendEditorText(text.substr(split));
            for (std::uint32_t offset = 0; offset <= subject.size(); ++offset) {
                EXPECT_EQ(positions.editorStart(offset), c.starts[offset])
                    << offset << " split " << split;
                EXPECT_EQ(positions.editorEnd(offset), c.ends[offset])
                    << offset << " split " << split;
            }
        }
    }
}

TEST(EditorPositionsTest, SubjectPositionsFromTheSubjectKnowItsLineBreaks) {
    const std::u16string subject = u"a\r\n中\r\n\r\nb";
    const SubjectPositions positions(subject, SubjectPositions::Source::Subject);
    const int starts[] = {0, 1, 1, 2, 3, 3, 4, 4, 5};
    for (std::uint32_t offset = 0; offset < 9; ++offset) {
        EXPECT_EQ(positions.editorStart(offset), starts[offset]) << offset;
    }
    // The positions agree with charCount of the same text's bytes before each offset.
    const Text bytes = utf16ToText(subject);
    EXPECT_EQ(positions.editorStart(8), charCount(leftText(bytes, textLength(bytes) - 1)));
}

}  // namespace

// The walker gives what the searches give, for offsets that grow, stay and go back.
TEST(EditorPositionsTest, WalkerAgreesWithTheSearches) {
    const std::u16string text = u"a\n\nb😀c\r\n中\n😀😀d\n";
    const SubjectPositions positions(text, SubjectPositions::Source::EditorText);
    SubjectPositions::Walker walker(positions);
    const std::uint32_t offsets[] = {0, 0, 1, 2, 3, 3, 4, 9, 10, 14, 2, 5, 6, 7, 8, 20, 1, 0, 17};
    for (const std::uint32_t offset : offsets) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(walker.editorStart(offset), positions.editorStart(offset));
        EXPECT_EQ(walker.editorEnd(offset), positions.editorEnd(offset));
    }
}
