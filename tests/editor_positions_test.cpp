#include <gtest/gtest.h>

#include <string>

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

TEST(EditorPositionsTest, LineBreakIndexCountsCrLfOnce) {
    // a CR LF 中 CR LF CR LF b, as UTF-16: offsets 0 1 2 3 4 5 6 7 8
    const std::u16string text = u"a\r\n中\r\n\r\nb";
    const LineBreakIndex index(text);
    const int expected[] = {0, 1, 2, 2, 3, 4, 4, 5, 5};
    for (std::uint32_t offset = 0; offset < 9; ++offset) {
        EXPECT_EQ(index.editorPosition(offset), expected[offset]) << offset;
    }
    // A lone CR or LF is one offset and one position.
    const LineBreakIndex lone(u"a\rb\nc");
    EXPECT_EQ(lone.editorPosition(4), 4);
    // The index agrees with charCount of the same text's bytes before each offset.
    const Text bytes = utf16ToText(text);
    EXPECT_EQ(index.editorPosition(8), charCount(leftText(bytes, textLength(bytes) - 1)));
}

}  // namespace
