#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "TextOps.h"

namespace {

using std::nullopt;

// Code page 936 bytes used below: 0xB0 0xA1 is one double-byte character; "\xB0" "A" is a
// double-byte character whose second byte is the letter A.
const char kQuoteMarker[] = "#\xD2\xFD\xBA\xC5";  // "#引号"

TEST(TextTest, ConstructionStopsAtFirstZeroByte) {
    EXPECT_EQ(Text(std::string_view("a\0b", 3)), Text("a"));
    EXPECT_EQ(Text(std::string("a\0b", 3)), Text("a"));
    EXPECT_TRUE(Text(static_cast<const char*>(nullptr)).empty());
}

TEST(TextOpsTest, CompareAndJoin) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        // Emptiness test, the main use.
        {"", "", 0},
        {"a", "", 1},
        {"", "a", -1},
        // A prefix sorts first; the first differing byte decides, read unsigned.
        {"ab", "abc", -1},
        {"b", "abc", 1},
        {"\x80", "a", 1},
        {"\xB0\xA1", "\xB0\xA2", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareText(c.a, c.b), c.expected)
            << '"' << Text(c.a) << "\" vs \"" << Text(c.b) << '"';
    }

    EXPECT_EQ(joinText("ab", "", "\xB0\xA1", "c"), Text("ab\xB0\xA1"
                                                        "c"));
    EXPECT_TRUE(joinText("", "").empty());
}

TEST(TextOpsTest, Cutting) {
    struct Case {
        Text actual;
        const char* expected;
    };
    const Text abcde("abcde");
    const Case cases[] = {
        // leftText: clipped at the end, empty for n <= 0.
        {leftText(abcde, 2), "ab"},
        {leftText(abcde, 9), "abcde"},
        {leftText(abcde, 0), ""},
        {leftText(abcde, -1), ""},
        // midText: start below 1 or beyond the end gives nothing (unlike bytesMid).
        {midText(abcde, 2, 3), "bcd"},
        {midText(abcde, 4, 10), "de"},
        {midText(abcde, 5, 1), "e"},
        {midText(abcde, 0, 2), ""},
        {midText(abcde, 6, 1), ""},
        {midText(abcde, 2, 0), ""},
        {midText(abcde, 2, -1), ""},
        // Both count bytes and may cut a double-byte character.
        {midText("\xB0\xA1"
                 "a",
                 2, 2),
         "\xA1"
         "a"},
        {leftText("\xB0\xA1", 1), "\xB0"},
        // blankText
        {blankText(3), "   "},
        {blankText(0), ""},
        {blankText(-2), ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].actual, Text(cases[i].expected)) << "case " << i;
    }
}

TEST(TextOpsTest, ByteCode) {
    struct Case {
        const char* text;
        std::optional<int> position;
        int expected;
    };
    const Case cases[] = {
        // Signed byte values.
        {"\xB0", nullopt, -80},
        {"\x80", nullopt, -128},
        {"\xFF", nullopt, -1},
        {"\x7F", nullopt, 127},
        {"abc", 2, 'b'},
        // Out of range.
        {"", nullopt, 0},
        {"abc", 0, 0},
        {"abc", 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(byteCode(c.text, c.position), c.expected)
            << '"' << Text(c.text) << "\" at " << c.position.value_or(1);
    }
}

struct FindCase {
    const char* text;
    const char* needle;
    std::optional<int> start;
    bool ignoreCase;
    int expected;
};

std::ostream& operator<<(std::ostream& os, const FindCase& c) {
    return os << '"' << Text(c.needle) << "\" in \"" << Text(c.text) << "\" from "
              << (c.start ? std::to_string(*c.start) : "(omitted)")
              << (c.ignoreCase ? " ignoring case" : "");
}

TEST(TextOpsTest, FindText) {
    const FindCase cases[] = {
        // The window starts at start; start <= 1 is the whole text, beyond the end is empty.
        {"abcabc", "bc", 1, false, 2},
        {"abcabc", "bc", 3, false, 5},
        {"abcabc", "bc", 0, false, 2},
        {"abcabc", "bc", -5, false, 2},
        {"abcabc", "bc", 6, false, -1},
        {"abcabc", "c", 6, false, 6},
        {"abcabc", "c", 7, false, -1},
        {"abcabc", "abcabc", 1, false, 1},
        {"abc", "abcd", 1, false, -1},
        {"abcabc", "x", 1, false, -1},
        // An empty needle gives 1, not start, whenever the window is not empty.
        {"abcabc", "", 1, false, 1},
        {"abcabc", "", 4, false, 1},
        {"abcabc", "", 6, false, 1},
        {"abcabc", "", 7, false, -1},
        {"", "", 1, false, -1},
        // Overlapping occurrences: the scan moves on by one character after a match.
        {"aaa", "aa", 1, false, 1},
        {"aaa", "aa", 2, false, 2},
        // The scan never begins a comparison on the second byte of a double-byte character...
        {"\xB0"
         "AA",
         "A", 1, false, 3},
        {"\xB0\xA1\xB0\xA1", "\xA1\xB0", 1, false, -1},
        {"\xB0\xB0\xA1", "\xB0\xA1", 1, false, -1},
        // ...counting characters from the window's first byte, whatever that byte is.
        {"\xB0"
         "AA",
         "A", 2, false, 2},
        {"\xB0\xA1\xB0\xA1", "\xA1\xB0", 2, false, 2},
        {"\xB0\xB0\xA1", "\xB0\xA1", 2, false, 2},
        // A lead byte that is the last byte is a character by itself.
        {"ab\xB0", "\xB0", 1, false, 3},
        {"\xD6\xD0\xCE\xC4", "\xCE\xC4", 1, false, 3},
        // Ignoring case folds A-Z only, on every byte.
        {"xabcx", "ABC", 1, true, 2},
        {"xabcx", "ABC", 1, false, -1},
        {"xABCx", "abc", 1, true, 2},
        {"\xB0"
         "A",
         "\xB0"
         "a",
         1, true, 1},
        {"\xB0"
         "A",
         "\xB0"
         "a",
         1, false, -1},
        {"@[\xC0", "`{\xE0", 1, true, -1},
        {"\xC0", "\xE0", 1, true, -1},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(findText(c.text, c.needle, c.start.value(), c.ignoreCase), c.expected) << c;
    }
}

TEST(TextOpsTest, FindTextBackward) {
    const FindCase cases[] = {
        // Omitted start: the whole text. Otherwise an occurrence must end before start.
        {"abcabc", "bc", nullopt, false, 5},
        {"abcabc", "bc", 7, false, 5},
        {"abcabc", "bc", 100, false, 5},
        {"abcabc", "bc", 6, false, 2},
        {"abcabc", "bc", 4, false, 2},
        {"abcabc", "bc", 3, false, -1},
        {"abcabc", "bc", 1, false, -1},
        {"abcabc", "bc", 0, false, -1},
        {"abcabc", "x", nullopt, false, -1},
        // Empty needle: 1 when the window is not empty.
        {"abcabc", "", nullopt, false, 1},
        {"abcabc", "", 2, false, 1},
        {"abcabc", "", 1, false, -1},
        {"", "", nullopt, false, -1},
        // Overlapping occurrences count.
        {"aaa", "aa", nullopt, false, 2},
        // Character stepping from the first byte; a window may end inside a character.
        {"\xB0"
         "AA",
         "A", nullopt, false, 3},
        {"\xB0"
         "AA",
         "A", 3, false, -1},
        {"\xB0\xA1\xB0\xA1", "\xA1\xB0", nullopt, false, -1},
        {"a\xB0\xA1", "\xB0", 3, false, 2},
        {"a\xB0\xA1\xB0", "\xB0", 3, false, 2},
        // Ignoring case.
        {"xABCxabc", "abc", 6, true, 2},
        {"xABCxabc", "abc", 6, false, -1},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(findTextBackward(c.text, c.needle, c.start, c.ignoreCase), c.expected) << c;
    }
}

TEST(TextOpsTest, ReplaceText) {
    struct Case {
        const char* text;
        const char* old;
        const char* replacement;
        int start;
        std::optional<int> count;
        bool caseSensitive;
        const char* expected;
    };
    const Case cases[] = {
        // Every occurrence by default.
        {"\"a\"b\"", "\"", kQuoteMarker, 1, nullopt, true,
         "#\xD2\xFD\xBA\xC5"
         "a#\xD2\xFD\xBA\xC5"
         "b#\xD2\xFD\xBA\xC5"},
        {"abcabc", "bc", "", 1, nullopt, true, "aa"},
        // Count: a positive count stops there, 0 replaces nothing, a negative one never stops.
        {"abcabc", "bc", "X", 1, 1, true, "aXabc"},
        {"abcabc", "bc", "X", 1, 0, true, "abcabc"},
        {"abcabc", "bc", "X", 1, -1, true, "aXaX"},
        // Bytes before start are copied even where they hold an occurrence.
        {"bcbc", "bc", "X", 2, nullopt, true, "bcX"},
        {"abcabc", "bc", "X", 0, nullopt, true, "aXaX"},
        {"abcabc", "bc", "X", 6, nullopt, true, "abcabc"},
        {"abcabc", "bc", "X", 7, nullopt, true, "abcabc"},
        // Nothing to do.
        {"abc", "", "X", 1, nullopt, true, "abc"},
        {"", "a", "X", 1, nullopt, true, ""},
        // One pass: inserted text is not searched again and occurrences do not overlap.
        {"aa", "a", "aa", 1, nullopt, true, "aaaa"},
        {"aaa", "aa", "b", 1, nullopt, true, "ba"},
        {"abab", "ab", "", 1, nullopt, true, ""},
        // Case-insensitive with false: the A-Z fold of findText.
        {"ABC", "abc", "x", 1, nullopt, false, "x"},
        {"ABC", "abc", "x", 1, nullopt, true, "ABC"},
        {"\xB0"
         "A",
         "\xB0"
         "a",
         "x", 1, nullopt, false, "x"},
        {"\xC0", "\xE0", "x", 1, nullopt, false, "\xC0"},
        // Character stepping, from start.
        {"\xB0"
         "AA",
         "A", "x", 1, nullopt, true,
         "\xB0"
         "Ax"},
        {"\xB0\xA1\xB0\xA1", "\xA1\xB0", "x", 1, nullopt, true, "\xB0\xA1\xB0\xA1"},
        {"\xB0\xA1\xB0\xA1", "\xA1\xB0", "x", 2, nullopt, true, "\xB0x\xA1"},
        {"ab\xB0", "\xB0", "x", 1, nullopt, true, "abx"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(replaceText(c.text, c.old, c.replacement, c.start, c.count, c.caseSensitive),
                  Text(c.expected))
            << "case " << i;
    }
    // An omitted case flag compares case-insensitively.
    EXPECT_EQ(replaceText("ABC", "abc"), Text());
    EXPECT_EQ(replaceText("xABCx", "abc", "y"), Text("xyx"));
}

TEST(TextOpsTest, TextToInt) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        // Leading white space, one sign, digits up to the first non-digit.
        {"   -42abc", -42},
        {"+7", 7},
        {"\t\n\v\f\r 8", 8},
        {"007", 7},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"- 5", 0},
        {"--5", 0},
        {"+-5", 0},
        {"5\xB0", 5},
        // Full-width forms fold to ASCII first: digits, signs, the ideographic space.
        {"\xA3\xB1\xA3\xB2", 12},
        {"\xA3\xAD\xA3\xB3", -3},
        {"\xA3\xAB"
         "4",
         4},
        {"\xA1\xA1"
         "7",
         7},
        {"1\xA3\xB2"
         "3",
         123},
        {"3\xA3\xAE"
         "5",
         3},
        {"\xA3\xB9\xA3", 9},
        // Folding steps by characters: here 0xA3 0xB1 is not a character.
        {"\xB0\xA3\xB1", 0},
        // Wraps modulo 2^32.
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MIN},
        {"4294967297", 1},
        {"-4294967295", 1},
        {"99999999999999999999", 1661992959},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textToInt(c.text), c.expected) << '"' << Text(c.text) << '"';
    }
}

TEST(TextOpsTest, NumberAndBooleanToText) {
    EXPECT_EQ(intToText(-5), Text("-5"));
    EXPECT_EQ(intToText(0), Text("0"));
    EXPECT_EQ(intToText(120), Text("120"));
    EXPECT_EQ(intToText(INT_MIN), Text("-2147483648"));
    EXPECT_EQ(boolToText(true), Text("\xD5\xE6"));   // 真
    EXPECT_EQ(boolToText(false), Text("\xBC\xD9"));  // 假
}

TEST(TextOpsTest, ByteBuffers) {
    const Bytes bytes(std::string_view("a\0bc", 4));
    struct Case {
        Bytes actual;
        std::string_view expected;
    };
    const Case cases[] = {
        // bytesLeft
        {bytesLeft(bytes, 2), std::string_view("a\0", 2)},
        {bytesLeft(bytes, 9), std::string_view("a\0bc", 4)},
        {bytesLeft(bytes, 0), ""},
        // bytesMid: a start below 1 counts as 1 (unlike midText).
        {bytesMid(bytes, 2, 2), std::string_view("\0b", 2)},
        {bytesMid(bytes, 0, 2), std::string_view("a\0", 2)},
        {bytesMid(bytes, -3, 1), "a"},
        {bytesMid(bytes, 4, 5), "c"},
        {bytesMid(bytes, 5, 1), ""},
        {bytesMid(bytes, 1, 0), ""},
        // blankBytes
        {blankBytes(3), std::string_view("\0\0\0", 3)},
        {blankBytes(0), ""},
        {blankBytes(-1), ""},
        // textToBytes adds no terminating zero byte.
        {textToBytes("a\xB0\xA1"), "a\xB0\xA1"},
        {textToBytes(""), ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].actual, Bytes(cases[i].expected)) << "case " << i;
    }
    EXPECT_EQ(bytesLength(bytes), 4);

    // bytesToText ends at the first zero byte.
    EXPECT_EQ(bytesToText(bytes), Text("a"));
    EXPECT_EQ(bytesToText(Bytes(std::string_view("\0a", 2))), Text());
    EXPECT_EQ(bytesToText(Bytes(std::string_view("a\xB0\xA1"))), Text("a\xB0\xA1"));
}

}  // namespace
